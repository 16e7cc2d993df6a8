#include "sound/Sources.h"

#include "platform/Documents.h"
#include "sound/SoundLibraries.h"

#include <QFile>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace sound {

SampleSource::SampleSource(std::vector<float> stereo)
    : m_samples(std::move(stereo))
{
    // Clearing the lowest bit drops an unpaired last float, so 7 floats become 6 and the buffer
    // holds whole frames.
    m_samples.resize(m_samples.size() & ~size_t(1));
}

bool SampleSource::render(float *dst, int frames)
{
    const size_t wanted = static_cast<size_t>(frames) * 2;
    // The min keeps this unsigned subtraction from wrapping if the position is past the end.
    const size_t available = m_samples.size() - std::min(m_position, m_samples.size());
    const size_t n = std::min(wanted, available);
    std::memcpy(dst, m_samples.data() + m_position, n * sizeof(float));
    std::memset(dst + n, 0, (wanted - n) * sizeof(float));
    m_position += n;
    // The end is reported with the block that delivers the last samples: with 600 frames left and
    // blocks of 512, the first call returns true, the second gives 88 frames and silence and
    // returns false.
    return m_position < m_samples.size();
}

// Mono goes to both sides; of more than two channels only the first two are kept.
std::vector<float> toStereo(const float *interleaved, qsizetype frames, int channels)
{
    std::vector<float> stereo(static_cast<size_t>(frames) * 2);
    if (channels < 1)
        return {};
    // A damaged float file may hold NaN, infinities or huge values: they would pass NaN through
    // the resampler and the limiter to the output, and silence every other sound mixed with them.
    const auto sound = [](float v) {
        // The finite test has to come first, because clamping a NaN gives NaN back.
        return std::isfinite(v) ? std::clamp(v, -kSampleCeiling, kSampleCeiling) : 0.0f;
    };
    for (qsizetype f = 0; f < frames; ++f) {
        const float *in = interleaved + f * channels;
        stereo[size_t(f) * 2] = sound(in[0]);
        stereo[size_t(f) * 2 + 1] = sound(channels > 1 ? in[1] : in[0]);
    }
    return stereo;
}

std::vector<float> resampleStereo(std::vector<float> stereo, int fromRate, int toRate)
{
    if (fromRate == toRate || stereo.empty() || fromRate <= 0 || toRate <= 0)
        return stereo;
    const double ratio = double(toRate) / double(fromRate);
    const long inFrames = static_cast<long>(stereo.size() / 2);
    const long outFrames = static_cast<long>(double(inFrames) * ratio) + 16;
    std::vector<float> out(static_cast<size_t>(outFrames) * 2);
    SRC_DATA data{};
    data.data_in = stereo.data();
    data.input_frames = inFrames;
    data.data_out = out.data();
    data.output_frames = outFrames;
    data.src_ratio = ratio;
    // Each sound is converted once, so the best converter is affordable.
    if (!loadSamplerate() || libSamplerate().src_simple(&data, SRC_SINC_BEST_QUALITY, 2) != 0)
        return {};
    out.resize(static_cast<size_t>(data.output_frames_gen) * 2);
    return out;
}

namespace {

// Frames read from the file at a time, and frames produced per step of the worker: small enough
// that a step (the slowest being a large upward conversion) takes about a millisecond.
constexpr sf_count_t kReadFrames = 1024;
constexpr size_t kChunkFrames = 2048;

// Reads a wave file block by block as stereo at the mixer's rate.
class WaveDecoder {
public:
    static std::unique_ptr<WaveDecoder> open(const QString &path, int rate)
    {
        // Only a regular file is opened; libsndfile reads the descriptor, which the decoder keeps
        // while the file streams and closes after libsndfile has let go of it.
        // Without libsndfile (its message written once) no wave can be read.
        if (!loadSndfile())
            return nullptr;
        platform::DocumentFd fd = platform::openDocumentFd(path, platform::kNoCap);
        if (!fd.isOpen())
            return nullptr;
        SF_INFO info{};
        SNDFILE *file = libSndfile().sf_open_fd(fd.get(), SFM_READ, &info, SF_FALSE);
        if (!file)
            return nullptr;
        // A header's rate and channel count size every buffer and the conversion ratio: check
        // them before anything is allocated for them.
        if (info.samplerate < kMinWaveRate || info.samplerate > kMaxWaveRate || info.channels < 1 ||
            info.channels > kMaxWaveChannels || info.frames <= 0) {
            libSndfile().sf_close(file);
            return nullptr;
        }
        auto decoder = std::unique_ptr<WaveDecoder>(new WaveDecoder(std::move(fd), file, info, rate));
        if (decoder->m_ratio != 1.0 && !decoder->m_converter)
            return nullptr;
        return decoder;
    }
    ~WaveDecoder()
    {
        if (m_converter)
            libSamplerate().src_delete(m_converter);
        libSndfile().sf_close(m_file);
    }
    WaveDecoder(const WaveDecoder &) = delete;
    WaveDecoder &operator=(const WaveDecoder &) = delete;

    // Appends up to maxFrames stereo frames to out; returns how many. finished() tells the end.
    size_t decode(std::vector<float> &out, size_t maxFrames)
    {
        size_t produced = 0;
        while (produced < maxFrames && !m_finished) {
            if (m_inAt == m_inFrames && !m_endOfFile)
                readBlock();
            const size_t available = m_inFrames - m_inAt;
            const size_t room = maxFrames - produced;
            const size_t at = out.size();
            if (!m_converter) {
                const size_t n = std::min(available, room);
                out.insert(out.end(), m_in.begin() + ptrdiff_t(m_inAt * 2),
                           m_in.begin() + ptrdiff_t((m_inAt + n) * 2));
                m_inAt += n;
                produced += n;
                m_finished = m_endOfFile && m_inAt == m_inFrames;
                continue;
            }
            out.resize(at + room * 2);
            SRC_DATA data{};
            data.data_in = m_in.data() + m_inAt * 2;
            data.input_frames = long(available);
            data.data_out = out.data() + at;
            data.output_frames = long(room);
            data.end_of_input = m_endOfFile ? 1 : 0;
            data.src_ratio = m_ratio;
            const bool failed = libSamplerate().src_process(m_converter, &data) != 0;
            out.resize(at + size_t(data.output_frames_gen) * 2);
            m_inAt += size_t(data.input_frames_used);
            produced += size_t(data.output_frames_gen);
            // At the end of the file the converter is drained until it gives nothing more.
            if (failed || (m_endOfFile && m_inAt == m_inFrames && data.output_frames_gen == 0))
                m_finished = true;
        }
        return produced;
    }
    bool finished() const { return m_finished; }
    // Output frames the header promises, for sizing buffers (the reader does not rely on it).
    size_t expectedFrames() const { return size_t(std::ceil(double(m_info.frames) * m_ratio)) + 64; }

    void rewind()
    {
        libSndfile().sf_seek(m_file, 0, SEEK_SET);
        if (m_converter)
            libSamplerate().src_reset(m_converter);
        m_inAt = m_inFrames = 0;
        m_endOfFile = m_finished = false;
    }

private:
    WaveDecoder(platform::DocumentFd fd, SNDFILE *file, const SF_INFO &info, int rate)
        : m_fd(std::move(fd))
        , m_file(file)
        , m_info(info)
        , m_ratio(double(rate) / double(info.samplerate))
    {
        if (m_ratio != 1.0 && loadSamplerate()) {
            int error = 0;
            m_converter = libSamplerate().src_new(SRC_SINC_BEST_QUALITY, 2, &error);
        }
        m_read.resize(size_t(kReadFrames) * size_t(info.channels));
    }

    void readBlock()
    {
        const sf_count_t got = libSndfile().sf_readf_float(m_file, m_read.data(), kReadFrames);
        m_inAt = 0;
        m_inFrames = got > 0 ? size_t(got) : 0;
        m_in = toStereo(m_read.data(), qsizetype(m_inFrames), m_info.channels);
        // A read error ends the sound where it happened.
        if (got < kReadFrames || libSndfile().sf_error(m_file) != SF_ERR_NO_ERROR)
            m_endOfFile = true;
    }

    // Declared before the file: closed after it.
    platform::DocumentFd m_fd;
    SNDFILE *m_file;
    SF_INFO m_info;
    double m_ratio;
    SRC_STATE *m_converter = nullptr;
    std::vector<float> m_read;
    std::vector<float> m_in;
    size_t m_inAt = 0;
    size_t m_inFrames = 0;
    bool m_endOfFile = false;
    bool m_finished = false;
};

// Frames kept ready ahead of the mixer for a long file.
constexpr size_t kAheadSeconds = 4;

} // namespace

// Decodes a wave file after its first part on a worker thread into a ring of a few seconds,
// which the mixer empties from its own thread.
class WaveStream {
public:
    WaveStream(std::unique_ptr<WaveDecoder> decoder, size_t headFrames, int rate)
        : m_decoder(std::move(decoder))
        , m_headFrames(headFrames)
    {
        const size_t ahead = kAheadSeconds * size_t(rate);
        const size_t expected = m_decoder->expectedFrames();
        // A file shorter than the ring fits whole, with room for the worker's last step.
        const size_t rest = expected > headFrames ? expected - headFrames : 0;
        const size_t capacity = std::min(ahead, rest) + kChunkFrames;
        m_ring.resize(capacity * 2);
        m_worker = std::thread([this] { run(); });
    }
    ~WaveStream()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_worker.join();
    }
    WaveStream(const WaveStream &) = delete;
    WaveStream &operator=(const WaveStream &) = delete;

    // Copies up to frames ready frames into dst; returns how many.
    size_t read(float *dst, size_t frames)
    {
        std::lock_guard lock(m_mutex);
        const size_t capacity = m_ring.size() / 2;
        const size_t n = std::min(frames, m_count);
        const size_t first = std::min(n, capacity - m_readAt);
        std::memcpy(dst, m_ring.data() + m_readAt * 2, first * 2 * sizeof(float));
        std::memcpy(dst + first * 2, m_ring.data(), (n - first) * 2 * sizeof(float));
        m_readAt = (m_readAt + n) % capacity;
        m_count -= n;
        if (n > 0)
            m_wake.notify_one();
        return n;
    }
    // Everything decoded and read.
    bool exhausted() const
    {
        std::lock_guard lock(m_mutex);
        return m_done && m_count == 0;
    }
    bool decodedToEnd() const
    {
        std::lock_guard lock(m_mutex);
        return m_done;
    }
    size_t ready() const
    {
        std::lock_guard lock(m_mutex);
        return m_count;
    }
    // Empties the ring and decodes again from the end of the first part.
    void restart()
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_generation;
            m_rewind = true;
            m_done = false;
            m_count = 0;
            m_readAt = 0;
        }
        m_wake.notify_one();
    }

private:
    void run()
    {
        std::vector<float> chunk;
        chunk.reserve(kChunkFrames * 2);
        size_t skip = 0;
        for (;;) {
            quint64 generation = 0;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] {
                    return m_quit || m_rewind || (!m_done && m_ring.size() / 2 - m_count >= kChunkFrames);
                });
                if (m_quit)
                    return;
                if (m_rewind) {
                    m_rewind = false;
                    m_decoder->rewind();
                    skip = m_headFrames;
                }
                generation = m_generation;
            }
            chunk.clear();
            const size_t got = m_decoder->decode(chunk, kChunkFrames);
            const size_t dropped = std::min(skip, got);
            skip -= dropped;
            const bool finished = m_decoder->finished();
            std::lock_guard lock(m_mutex);
            if (generation != m_generation)
                continue;
            const size_t capacity = m_ring.size() / 2;
            for (size_t f = dropped; f < got; ++f) {
                const size_t at = (m_readAt + m_count) % capacity;
                m_ring[at * 2] = chunk[f * 2];
                m_ring[at * 2 + 1] = chunk[f * 2 + 1];
                ++m_count;
            }
            m_done = finished;
        }
    }

    std::unique_ptr<WaveDecoder> m_decoder;
    const size_t m_headFrames;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<float> m_ring;
    size_t m_readAt = 0;
    size_t m_count = 0;
    bool m_done = false;
    bool m_rewind = false;
    bool m_quit = false;
    quint64 m_generation = 0;
    std::thread m_worker;
};

std::unique_ptr<WaveSource> WaveSource::open(const QString &path, int rate)
{
    std::unique_ptr<WaveDecoder> decoder = WaveDecoder::open(path, rate);
    if (!decoder)
        return nullptr;
    // The first quarter second now, so that play() sounds at once.
    std::vector<float> head;
    const size_t headFrames = size_t(rate) / 4;
    head.reserve(std::min(headFrames, decoder->expectedFrames()) * 2);
    decoder->decode(head, headFrames);
    if (decoder->finished()) {
        if (head.empty())
            return nullptr;
        return std::unique_ptr<WaveSource>(new WaveSource(std::move(head), nullptr));
    }
    const size_t decoded = head.size() / 2;
    auto stream = std::make_unique<WaveStream>(std::move(decoder), decoded, rate);
    return std::unique_ptr<WaveSource>(new WaveSource(std::move(head), std::move(stream)));
}

WaveSource::WaveSource(std::vector<float> head, std::unique_ptr<WaveStream> stream)
    : m_head(std::move(head))
    , m_stream(std::move(stream))
{
}

WaveSource::~WaveSource() = default;

void WaveSource::start()
{
    // The stream still holds the file from the end of the first part unless some was played.
    if (m_stream && m_position > m_head.size() / 2)
        m_stream->restart();
    m_position = 0;
}

bool WaveSource::render(float *dst, int frames)
{
    const size_t wanted = size_t(frames);
    const size_t headFrames = m_head.size() / 2;
    size_t n = 0;
    if (m_position < headFrames) {
        n = std::min(wanted, headFrames - m_position);
        std::memcpy(dst, m_head.data() + m_position * 2, n * 2 * sizeof(float));
        m_position += n;
    }
    if (n < wanted && m_stream) {
        const size_t got = m_stream->read(dst + n * 2, wanted - n);
        n += got;
        m_position += got;
    }
    std::memset(dst + n * 2, 0, (wanted - n) * 2 * sizeof(float));
    return m_position < headFrames || (m_stream && !m_stream->exhausted());
}

quint64 WaveSource::framesReady() const
{
    const size_t headFrames = m_head.size() / 2;
    const size_t head = m_position < headFrames ? headFrames - m_position : 0;
    return quint64(head) + (m_stream ? quint64(m_stream->ready()) : 0);
}

bool WaveSource::decodedToEnd() const
{
    return !m_stream || m_stream->decodedToEnd();
}

namespace {
// The bytes 00 00 01 02 give 258. Each goes through quint8 first, because a plain char of 0x80 or
// more may be negative and would spread its sign over the higher bits. The caller makes sure four
// bytes are there.
quint32 be32(const QByteArray &b, qsizetype at)
{
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8 |
           quint32(quint8(b[at + 3]));
}
quint16 be16(const QByteArray &b, qsizetype at)
{
    return quint16(quint8(b[at]) << 8 | quint8(b[at + 1]));
}
} // namespace

// Checks the structure only: a plausible header, chunks that fit in the data and enough track
// chunks. The events inside the tracks are not looked at.
bool looksLikeMidi(const QByteArray &bytes)
{
    // 14 bytes are the 8 of a chunk's name and length plus the 6 of the header's three fields, so
    // the reads below stay inside.
    if (bytes.size() < 14 || !bytes.startsWith("MThd"))
        return false;
    const quint32 headerLength = be32(bytes, 4);
    if (headerLength < 6 || headerLength > quint32(bytes.size() - 8))
        return false;
    const quint16 format = be16(bytes, 8);
    const quint16 tracks = be16(bytes, 10);
    const quint16 division = be16(bytes, 12);
    if (format > 2 || tracks == 0 || division == 0)
        return false;
    // A header longer than 6 bytes is stepped over by its stated length; with the usual 6 the
    // first track starts at byte 14.
    qsizetype at = 8 + qsizetype(headerLength);
    int trackChunks = 0;
    while (at + 8 <= bytes.size()) {
        const quint32 length = be32(bytes, at + 4);
        // The length is compared with what remains instead of being added to the position, and the
        // loop condition keeps that remainder from being negative.
        if (length > quint32(bytes.size() - at - 8))
            return false;
        // Other chunks are skipped without being counted, and fewer than 8 bytes left at the end
        // are ignored.
        if (bytes.mid(at, 4) == "MTrk")
            ++trackChunks;
        at += 8 + qsizetype(length);
    }
    return trackChunks >= tracks;
}

SoundFont::SoundFont(int sampleRate)
    : m_sampleRate(sampleRate)
{
}

bool SoundFont::makeSettings()
{
    // Without FluidSynth (its message written once) no soundfont loads: MIDI files are silent.
    if (!loadFluidsynth())
        return false;
    // Errors are handled by the callers; FluidSynth's own messages would only reach stderr.
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
        libFluidsynth().fluid_set_log_function(level, nullptr, nullptr);
    m_settings = libFluidsynth().new_fluid_settings();
    if (!m_settings)
        return false;
    libFluidsynth().fluid_settings_setnum(m_settings, "synth.sample-rate", m_sampleRate);
    libFluidsynth().fluid_settings_setint(m_settings, "synth.reverb.active", 0);
    libFluidsynth().fluid_settings_setint(m_settings, "synth.chorus.active", 0);
    libFluidsynth().fluid_settings_setint(m_settings, "synth.polyphony", 64);
    libFluidsynth().fluid_settings_setint(m_settings, "synth.lock-memory", 0);
    libFluidsynth().fluid_settings_setnum(m_settings, "synth.gain", 2.0);
    libFluidsynth().fluid_settings_setstr(m_settings, "player.timing-source", "sample");
    return true;
}

SoundFont::~SoundFont()
{
    if (m_owner)
        libFluidsynth().delete_fluid_synth(m_owner);
    if (m_settings)
        libFluidsynth().delete_fluid_settings(m_settings);
}

namespace {
// FluidSynth decodes a soundfont's samples in an OpenMP team as wide as the machine. On a busy
// machine waiting for every member of that team costs far more than the work itself (90 ms
// against 15 ms for TimGM6mb), so the load runs on the calling thread alone.
class SerialOpenMp {
public:
    // The functions are looked up at run time, so nothing here links to OpenMP; if either is not
    // found, the class does nothing.
    SerialOpenMp()
        : m_set(reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
        , m_get(reinterpret_cast<GetThreads>(dlsym(RTLD_DEFAULT, "omp_get_max_threads")))
    {
        if (m_set && m_get) {
            m_previous = m_get();
            m_set(1);
        }
    }
    ~SerialOpenMp()
    {
        if (m_set && m_get)
            m_set(m_previous);
    }
    SerialOpenMp(const SerialOpenMp &) = delete;
    SerialOpenMp &operator=(const SerialOpenMp &) = delete;

private:
    using SetThreads = void (*)(int);
    using GetThreads = int (*)();
    SetThreads m_set;
    GetThreads m_get;
    int m_previous = 1;
};
} // namespace

bool SoundFont::load(const QString &path)
{
    if (m_font)
        return true;
    if (m_failed)
        return false;
    if (!m_settings && !makeSettings()) {
        m_failed = true;
        return false;
    }
    m_owner = libFluidsynth().new_fluid_synth(m_settings);
    if (!m_owner) {
        m_failed = true;
        return false;
    }
    int id = FLUID_FAILED;
    {
        SerialOpenMp serial;
        id = libFluidsynth().fluid_synth_sfload(m_owner, QFile::encodeName(path).constData(), 0);
    }
    m_font = id == FLUID_FAILED ? nullptr : libFluidsynth().fluid_synth_get_sfont_by_id(m_owner, id);
    if (!m_font) {
        libFluidsynth().delete_fluid_synth(m_owner);
        m_owner = nullptr;
        m_failed = true;
        return false;
    }
    return true;
}

fluid_synth_t *SoundFont::newSynth()
{
    if (!m_font)
        return nullptr;
    fluid_synth_t *synth = libFluidsynth().new_fluid_synth(m_settings);
    if (!synth)
        return nullptr;
    if (libFluidsynth().fluid_synth_add_sfont(synth, m_font) == FLUID_FAILED) {
        libFluidsynth().delete_fluid_synth(synth);
        return nullptr;
    }
    return synth;
}

void SoundFont::deleteSynth(fluid_synth_t *synth)
{
    if (!synth)
        return;
    // The font belongs to the owner; take it off this synthesiser's stack so it is not freed twice.
    libFluidsynth().fluid_synth_remove_sfont(synth, m_font);
    libFluidsynth().delete_fluid_synth(synth);
}

MidiSource::MidiSource(fluid_synth_t *synth, QByteArray smf, int sampleRate)
    : m_synth(synth)
    , m_smf(std::move(smf))
    , m_sampleRate(sampleRate)
{
}

MidiSource::~MidiSource()
{
    // This uses the synthesiser, which the source borrows and does not delete, so it must outlive
    // the source.
    halt();
}

void MidiSource::start()
{
    halt();
    libFluidsynth().fluid_synth_system_reset(m_synth);
    m_player = libFluidsynth().new_fluid_player(m_synth);
    if (m_player && (libFluidsynth().fluid_player_add_mem(m_player, m_smf.constData(),
                                                          size_t(m_smf.size())) != FLUID_OK ||
                     libFluidsynth().fluid_player_play(m_player) != FLUID_OK)) {
        libFluidsynth().delete_fluid_player(m_player);
        m_player = nullptr;
    }
    m_tailFrames = -1;
}

void MidiSource::halt()
{
    if (m_player) {
        libFluidsynth().delete_fluid_player(m_player);
        m_player = nullptr;
    }
    libFluidsynth().fluid_synth_all_sounds_off(m_synth, -1);
}

bool MidiSource::render(float *dst, int frames)
{
    if (!m_player) {
        std::memset(dst, 0, sizeof(float) * size_t(frames) * 2);
        return false;
    }
    libFluidsynth().fluid_synth_write_float(m_synth, frames, dst, 0, 2, dst, 1, 2);
    // The player's own "done" comes about two seconds after the last event, so watch the ticks.
    if (m_tailFrames < 0) {
        const bool past = libFluidsynth().fluid_player_get_status(m_player) == FLUID_PLAYER_DONE ||
                          libFluidsynth().fluid_player_get_current_tick(m_player) >=
                              libFluidsynth().fluid_player_get_total_ticks(m_player);
        if (past)
            m_tailFrames = 0;
    } else {
        m_tailFrames += frames;
    }
    if (m_tailFrames < 0)
        return true;
    // After the last event: done once the voices have died away or fallen below hearing.
    constexpr float kInaudible = 0.0005f;
    const float *const begin = dst;
    const float *const end = dst + size_t(frames) * 2;
    const bool audible = std::any_of(begin, end, [](float v) { return std::fabs(v) > kInaudible; });
    if (!audible || libFluidsynth().fluid_synth_get_active_voice_count(m_synth) == 0 ||
        m_tailFrames >= qint64(m_sampleRate)) {
        halt();
        return false;
    }
    return true;
}

} // namespace sound
