/*
 * Turns mono float samples into a 16-bit WAV held in memory. libsndfile does the encoding and
 * calls back into the five functions here, which act on one Buffer passed as the user pointer, as
 * if it were a file.
 */
#include "speech/SpeechWave.h"

#include <algorithm>
#include <cstring>

#include "speech/SpeechCalls.h"

namespace {

// libsndfile's virtual I/O over a growing byte array.
struct Buffer {
    QByteArray bytes;
    sf_count_t position = 0;
};

sf_count_t length(void *user)
{
    return static_cast<Buffer *>(user)->bytes.size();
}

sf_count_t seek(sf_count_t offset, int whence, void *user)
{
    auto *b = static_cast<Buffer *>(user);
    const sf_count_t base = whence == SEEK_CUR ? b->position : whence == SEEK_END ? b->bytes.size() : 0;
    // Clamped at zero only; a position past the end is allowed and dealt with by read and write.
    b->position = std::max<sf_count_t>(0, base + offset);
    return b->position;
}

sf_count_t read(void *out, sf_count_t count, void *user)
{
    auto *b = static_cast<Buffer *>(user);
    // A position past the end makes the difference negative, which the clamp turns into 0 bytes
    // read.
    const sf_count_t n = std::clamp<sf_count_t>(b->bytes.size() - b->position, 0, count);
    if (n > 0)
        std::memcpy(out, b->bytes.constData() + b->position, static_cast<size_t>(n));
    b->position += n;
    return n;
}

sf_count_t write(const void *in, sf_count_t count, void *user)
{
    auto *b = static_cast<Buffer *>(user);
    const sf_count_t end = b->position + count;
    // Grows only when needed: 4 bytes written at position 40 of 1000 overwrite in place and the
    // size stays 1000, so a header can be rewritten after the samples.
    if (end > b->bytes.size())
        b->bytes.resize(static_cast<qsizetype>(end));
    std::memcpy(b->bytes.data() + b->position, in, static_cast<size_t>(count));
    b->position = end;
    return count;
}

sf_count_t tell(void *user)
{
    return static_cast<Buffer *>(user)->position;
}

} // namespace

QByteArray encodeSpeechWave(const std::vector<float> &samples, int sampleRate)
{
    // Without libsndfile (its message written once) no wave is made.
    if (!sound::loadSndfile())
        return {};
    // The order is fixed by SF_VIRTUAL_IO: length, seek, read, write, tell.
    SF_VIRTUAL_IO io{length, seek, read, write, tell};
    Buffer buffer;
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open_virtual(&io, SFM_WRITE, &info, &buffer);
    if (!file)
        return {};
    // Louder-than-full samples (a volume above 100 %) are clipped, not wrapped.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const auto frames = static_cast<sf_count_t>(samples.size());
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    // sf_close stands first so that the handle is released even after a short write. It also
    // completes the header, so the bytes are taken only afterwards.
    if (sf_close(file) != 0 || !written)
        return {};
    return buffer.bytes;
}
