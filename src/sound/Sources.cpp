/*
 * Turns sample buffers, wave files and MIDI data into interleaved stereo floats at the mixer's
 * rate. decodeWave() reads a whole file, then passes it through toStereo() and resampleStereo().
 * For MIDI, SoundFont loads one font into an owner synthesiser and lends it to those made by
 * newSynth(), so load() must succeed first. A MidiSource drives such a synthesiser with a player
 * that lives from start() to halt(). The render() functions fill the whole block, with silence
 * where there is no sound, and return false once the sound has ended.
 */
#include "sound/Sources.h"

#include "platform/Documents.h"

#include <QFile>

#include <samplerate.h>
#include <sndfile.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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

// Returns the input as it is when there is nothing to convert or a rate is not positive, and an
// empty vector when the converter fails.
std::vector<float> resampleStereo(std::vector<float> stereo, int fromRate, int toRate)
{
    if (fromRate == toRate || stereo.empty() || fromRate <= 0 || toRate <= 0)
        return stereo;
    const double ratio = double(toRate) / double(fromRate);
    const long inFrames = static_cast<long>(stereo.size() / 2);
    // The 16 extra frames leave room for rounding: 22050 frames from 22050 to 48000 Hz get space
    // for about 48016. The surplus is cut off below by the count really produced.
    const long outFrames = static_cast<long>(double(inFrames) * ratio) + 16;
    std::vector<float> out(static_cast<size_t>(outFrames) * 2);
    SRC_DATA data{};
    data.data_in = stereo.data();
    data.input_frames = inFrames;
    data.data_out = out.data();
    data.output_frames = outFrames;
    data.src_ratio = ratio;
    if (src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 2) != 0)
        return {};
    out.resize(static_cast<size_t>(data.output_frames_gen) * 2);
    return out;
}

bool decodeWave(const QString &path, int rate, std::vector<float> &stereo)
{
    // Only a regular file is opened; libsndfile reads the descriptor, which closes when fd goes.
    const platform::DocumentFd fd = platform::openDocumentFd(path, platform::kNoCap);
    if (!fd.isOpen())
        return false;
    SF_INFO info{};
    // SF_FALSE leaves the descriptor with fd, so sf_close() does not close it a second time.
    SNDFILE *file = sf_open_fd(fd.get(), SFM_READ, &info, SF_FALSE);
    if (!file)
        return false;
    std::vector<float> samples;
    bool ok = info.channels > 0 && info.samplerate > 0;
    if (ok) {
        // Read in blocks rather than trusting the frame count of the header.
        constexpr sf_count_t kBlock = 16384;
        // One block of a stereo file is 16384 frames, or 32768 floats. The channel count was
        // checked above, so the size is not zero.
        std::vector<float> block(static_cast<size_t>(kBlock * info.channels));
        for (;;) {
            const sf_count_t got = sf_readf_float(file, block.data(), kBlock);
            if (got <= 0)
                break;
            samples.insert(samples.end(), block.begin(), block.begin() + got * info.channels);
        }
        // The error has to be read before sf_close() frees the handle. A read error part way
        // rejects the whole file, including what was already decoded.
        ok = sf_error(file) == SF_ERR_NO_ERROR && !samples.empty();
    }
    sf_close(file);
    if (!ok)
        return false;
    const qsizetype frames = static_cast<qsizetype>(samples.size() / size_t(info.channels));
    stereo = resampleStereo(toStereo(samples.data(), frames, info.channels), info.samplerate, rate);
    return !stereo.empty();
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
{
    // Errors are handled by the callers; FluidSynth's own messages would only reach stderr.
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
        fluid_set_log_function(level, nullptr, nullptr);
    // The settings are filled in before a synthesiser is made from them, since FluidSynth reads
    // values such as the sample rate at creation.
    m_settings = new_fluid_settings();
    fluid_settings_setnum(m_settings, "synth.sample-rate", sampleRate);
    fluid_settings_setint(m_settings, "synth.reverb.active", 0);
    fluid_settings_setint(m_settings, "synth.chorus.active", 0);
    fluid_settings_setint(m_settings, "synth.polyphony", 64);
    fluid_settings_setint(m_settings, "synth.lock-memory", 0);
    fluid_settings_setnum(m_settings, "synth.gain", 2.0);
    // The player advances with the samples rendered, not with the system clock, so the melody
    // keeps its tempo however fast or unevenly blocks are asked for.
    fluid_settings_setstr(m_settings, "player.timing-source", "sample");
}

// Synthesisers from newSynth() must have gone through deleteSynth() by now, because deleting the
// owner frees the font they borrow. The settings go last, as the owner was built on them.
SoundFont::~SoundFont()
{
    if (m_owner)
        delete_fluid_synth(m_owner);
    delete_fluid_settings(m_settings);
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

// Only the first attempt counts: once a font is loaded later paths are ignored, and after a
// failure further calls return false without trying again.
bool SoundFont::load(const QString &path)
{
    if (m_font)
        return true;
    if (m_failed || !m_settings)
        return false;
    m_owner = new_fluid_synth(m_settings);
    if (!m_owner) {
        m_failed = true;
        return false;
    }
    int id = FLUID_FAILED;
    {
        // Lives just for this block, so the previous thread count is back as soon as the load is
        // done.
        SerialOpenMp serial;
        id = fluid_synth_sfload(m_owner, QFile::encodeName(path).constData(), 0);
    }
    m_font = id == FLUID_FAILED ? nullptr : fluid_synth_get_sfont_by_id(m_owner, id);
    if (!m_font) {
        delete_fluid_synth(m_owner);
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
    fluid_synth_t *synth = new_fluid_synth(m_settings);
    if (!synth)
        return nullptr;
    // The font is added by pointer, so a further alias costs a synthesiser but no second copy of
    // the samples.
    if (fluid_synth_add_sfont(synth, m_font) == FLUID_FAILED) {
        delete_fluid_synth(synth);
        return nullptr;
    }
    return synth;
}

void SoundFont::deleteSynth(fluid_synth_t *synth)
{
    if (!synth)
        return;
    // The font belongs to the owner; take it off this synthesiser's stack so it is not freed twice.
    fluid_synth_remove_sfont(synth, m_font);
    delete_fluid_synth(synth);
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
    // The previous player is removed first, and the reset clears the instruments and controllers
    // its run left behind, so each start sounds the same.
    halt();
    fluid_synth_system_reset(m_synth);
    m_player = new_fluid_player(m_synth);
    // If the player cannot be set up m_player stays null, and the first render() gives silence and
    // reports the end.
    if (m_player && (fluid_player_add_mem(m_player, m_smf.constData(), size_t(m_smf.size())) != FLUID_OK ||
                     fluid_player_play(m_player) != FLUID_OK)) {
        delete_fluid_player(m_player);
        m_player = nullptr;
    }
    // Negative means the last event has not been reached; from then on it counts the frames
    // rendered after it.
    m_tailFrames = -1;
}

void MidiSource::halt()
{
    if (m_player) {
        delete_fluid_player(m_player);
        m_player = nullptr;
    }
    // Channel -1 means all channels. Without this, notes still sounding would be heard when the
    // synthesiser is next rendered.
    fluid_synth_all_sounds_off(m_synth, -1);
}

bool MidiSource::render(float *dst, int frames)
{
    if (!m_player) {
        std::memset(dst, 0, sizeof(float) * size_t(frames) * 2);
        return false;
    }
    // Both channels write into dst, left from index 0 and right from index 1, each in steps of 2,
    // which gives interleaved frames.
    fluid_synth_write_float(m_synth, frames, dst, 0, 2, dst, 1, 2);
    // The player's own "done" comes about two seconds after the last event, so watch the ticks.
    if (m_tailFrames < 0) {
        const bool past = fluid_player_get_status(m_player) == FLUID_PLAYER_DONE ||
                          fluid_player_get_current_tick(m_player) >= fluid_player_get_total_ticks(m_player);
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
    // The one second limit ends notes that never fade: at 48000 Hz with blocks of 512 it is
    // reached 94 blocks after the last event, at 48128 frames. Quiet passages before that event do
    // not get here.
    if (!audible || fluid_synth_get_active_voice_count(m_synth) == 0 ||
        m_tailFrames >= qint64(m_sampleRate)) {
        // dst is already filled, so this last block is still heard.
        halt();
        return false;
    }
    return true;
}

} // namespace sound
