/*
 * Holds one sound source per alias and sums the playing ones into interleaved stereo blocks.
 * Opening a wave, a MIDI file or a buffer builds the source first and then puts it in its slot
 * through replace; play and stop flip the slot's state, and mix, pulled by the output's audio
 * thread, renders and limits the sum. Slots and fade tails are shared between the controlling and
 * the audio thread under m_lock, while the atomic m_active lets mix skip an idle block without it.
 * The m_framesMixed counter serves as the clock that isPlaying and waitUntilEnded go by.
 */
#include "sound/Mixer.h"

#include "platform/Documents.h"
#include "platform/Time.h"
#include "sound/Sources.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <cmath>
#include <limits>
#include <utility>
#include <cstring>

namespace sound {

namespace {
// Largest MIDI file read; the demo melody is a few hundred bytes.
constexpr qint64 kMidiLimit = 16 * 1024 * 1024;
// A wait gives up when the output has not moved for this long (a device that stopped pulling).
constexpr qint64 kStallMs = 1000;

// The limiter holds its lowered gain this long after the last peak, then raises it back to
// unity over kReleaseMs.
constexpr int kHoldMs = 50;
constexpr int kReleaseMs = 200;
} // namespace

// The sound font is built from the corrected m_sampleRate, so that member has to be declared ahead
// of m_soundFont: members initialise in declaration order.
Mixer::Mixer(int sampleRate)
    : m_sampleRate(sampleRate > 0 ? sampleRate : 48000)
    , m_soundFont(std::make_unique<SoundFont>(m_sampleRate))
{
}

// AudioOutput calls this while opening the device, which firstUse triggers before a source is
// built; sources and synths are made for the rate in force at that moment and are not converted
// here.
void Mixer::setSampleRate(int sampleRate)
{
    if (sampleRate <= 0 || sampleRate == m_sampleRate)
        return;
    m_sampleRate = sampleRate;
    m_soundFont = std::make_unique<SoundFont>(m_sampleRate);
}

void Mixer::firstUse()
{
    // The hook is emptied before it runs, so it runs once, and a call back into firstUse from
    // inside it does nothing.
    if (m_beforeFirstUse)
        std::exchange(m_beforeFirstUse, {})();
}

// Teardown order matters: MIDI sources hold plain pointers to the synths, so the slots go first,
// then the synths, and the sound font that made them last, as a member.
Mixer::~Mixer()
{
    {
        std::lock_guard guard(m_lock);
        m_slots.clear();
    }
    for (auto &entry : m_synths)
        m_soundFont->deleteSynth(entry.second);
    m_synths.clear();
}

QString Mixer::soundFontPath()
{
    // Debian's link to the chosen General MIDI font first, then the font it usually points to.
    return firstSoundFont({QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2"),
                           QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2")});
}

// With no candidate present the last path is still returned, leaving the failure to whoever loads
// it; only an empty list gives an empty path.
QString Mixer::firstSoundFont(const QStringList &candidates)
{
    for (const QString &path : candidates) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return candidates.isEmpty() ? QString() : candidates.last();
}

// Ends a slot without a click: the source's next few milliseconds are rendered now, faded, and
// queued as a tail that mix plays out, so the source may be halted or destroyed at once. The
// caller holds m_lock and calls countActive afterwards.
void Mixer::fadeOut(Slot &slot)
{
    if (slot.playing && slot.source) {
        const int frames = fadeMs() * m_sampleRate / 1000;
        Tail tail;
        tail.samples.resize(size_t(frames) * kChannels);
        slot.source->render(tail.samples.data(), frames);
        // Half a cosine from one to zero: its steepest slope is pi / 2 over the fade's length.
        for (int f = 0; f < frames; ++f) {
            // With 4 frames the weights are about 0.85, 0.5, 0.15 and 0; the f + 1 makes the last
            // frame reach zero.
            const float w = 0.5f * (1.0f + std::cos(float(M_PI) * float(f + 1) / float(frames)));
            tail.samples[size_t(f) * 2] *= w;
            tail.samples[size_t(f) * 2 + 1] *= w;
        }
        m_tails.push_back(std::move(tail));
    }
    if (slot.source)
        slot.source->halt();
    slot.playing = false;
    // Zero makes isPlaying false immediately, although the tail is still to be heard.
    slot.heardUntil = 0;
}

// Hands the old source back so that it is destroyed in the caller, after m_lock is released, and
// the audio thread does not wait for that. A new alias gets its slot here, filled under the same
// lock, which is why play can use the source unchecked.
std::unique_ptr<Source> Mixer::replace(const QString &alias, std::unique_ptr<Source> source, bool playing)
{
    std::lock_guard guard(m_lock);
    Slot &slot = m_slots[alias];
    fadeOut(slot);
    std::unique_ptr<Source> old = std::move(slot.source);
    slot.source = std::move(source);
    slot.playing = false;
    slot.heardUntil = 0;
    slot.played = 0;
    slot.startedMs = platform::clock().elapsedMs();
    if (playing) {
        slot.source->start();
        slot.playing = true;
    }
    countActive();
    return old;
}

// Call with m_lock held after each change to a playing flag or to the tails: at zero mix takes its
// idle path and would leave a started sound unheard. Two playing slots and one tail give 3.
void Mixer::countActive()
{
    int active = int(m_tails.size());
    for (const auto &entry : m_slots)
        active += entry.second.playing ? 1 : 0;
    m_active.store(active, std::memory_order_release);
}

bool Mixer::openWave(const QString &alias, const QString &path)
{
    firstUse();
    std::unique_ptr<WaveSource> wave = WaveSource::open(path, m_sampleRate);
    if (!wave)
        return false;
    replace(alias, std::move(wave), false);
    return true;
}

// Frames a wave has decoded ahead; other sources have nothing to wait for and report the maximum,
// an unknown alias 0.
quint64 Mixer::framesReady(const QString &alias) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_slots.find(alias);
    if (it == m_slots.end())
        return 0;
    const auto *wave = dynamic_cast<const WaveSource *>(it->second.source.get());
    return wave ? wave->framesReady() : std::numeric_limits<quint64>::max();
}

// False while a playing wave is short of the block: 300 frames ready for a block of 512 is too
// few, unless decoding has reached the end and no more will come.
bool Mixer::readyToMix(int frames) const
{
    std::lock_guard guard(m_lock);
    for (const auto &entry : m_slots) {
        const auto *wave = dynamic_cast<const WaveSource *>(entry.second.source.get());
        if (wave && entry.second.playing && !wave->decodedToEnd() && wave->framesReady() < quint64(frames))
            return false;
    }
    return true;
}

void Mixer::setTap(Tap tap)
{
    // A tap wants the mix pulled, sounding or not.
    if (tap)
        firstUse();
    std::lock_guard guard(m_tapLock);
    m_tap = std::move(tap);
}

bool Mixer::decodedToEnd(const QString &alias) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_slots.find(alias);
    if (it == m_slots.end())
        return false;
    const auto *wave = dynamic_cast<const WaveSource *>(it->second.source.get());
    return !wave || wave->decodedToEnd();
}

bool Mixer::openSequencer(const QString &alias, const QString &path)
{
    firstUse();
    platform::DocumentBytes document = platform::readDocument(path, kMidiLimit);
    if (!document.ok())
        return false;
    QByteArray smf = std::move(document.bytes);
    if (!looksLikeMidi(smf) || !m_soundFont->load(soundFontPath()))
        return false;
    // Synths are kept per alias and reused by later opens, even after close; the destructor
    // deletes them. The reference points into the map, so a failed creation must erase the null
    // entry it left.
    fluid_synth_t *&synth = m_synths[alias];
    if (!synth)
        synth = m_soundFont->newSynth();
    if (!synth) {
        m_synths.erase(alias);
        return false;
    }
    // Replacing comes last, so a failed open leaves the alias with the sound it had.
    replace(alias, std::make_unique<MidiSource>(synth, std::move(smf), m_sampleRate), false);
    return true;
}

void Mixer::playBuffer(const QString &alias, const std::vector<float> &samples, int sampleRate, float gain)
{
    // Has to precede the resampling, since opening the device may change m_sampleRate.
    firstUse();
    std::vector<float> stereo =
        resampleStereo(toStereo(samples.data(), qsizetype(samples.size()), 1), sampleRate, m_sampleRate);
    for (float &v : stereo)
        v *= gain;
    replace(alias, std::make_unique<SampleSource>(std::move(stereo)), true);
}

bool Mixer::play(const QString &alias)
{
    std::lock_guard guard(m_lock);
    const auto it = m_slots.find(alias);
    if (it == m_slots.end())
        return false;
    it->second.source->start();
    it->second.playing = true;
    it->second.heardUntil = 0;
    it->second.played = 0;
    it->second.startedMs = platform::clock().elapsedMs();
    countActive();
    return true;
}

bool Mixer::stop(const QString &alias)
{
    std::lock_guard guard(m_lock);
    const auto it = m_slots.find(alias);
    if (it == m_slots.end())
        return false;
    fadeOut(it->second);
    countActive();
    return true;
}

bool Mixer::close(const QString &alias)
{
    // Declared outside the locked block so that the source is destroyed after the lock is
    // released.
    std::unique_ptr<Source> old;
    {
        std::lock_guard guard(m_lock);
        const auto it = m_slots.find(alias);
        if (it == m_slots.end())
            return false;
        fadeOut(it->second);
        old = std::move(it->second.source);
        m_slots.erase(it);
        countActive();
    }
    return true;
}

// Unlike close, this cuts the sound off: no fade is made and pending tails are dropped.
void Mixer::closeAll()
{
    std::map<QString, Slot> old;
    {
        std::lock_guard guard(m_lock);
        old.swap(m_slots);
        m_tails.clear();
        // Only a request: mix changes the limiter's state without the lock on its idle path, so
        // the reset is left to mix.
        m_resetLimiter = true;
        countActive();
    }
}

bool Mixer::isOpen(const QString &alias) const
{
    std::lock_guard guard(m_lock);
    return m_slots.count(alias) > 0;
}

bool Mixer::isPlaying(const QString &alias) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_slots.find(alias);
    if (it == m_slots.end())
        return false;
    // A source that ended still counts as playing until the output's latency has passed: one
    // ending in a block that closes at frame 1024 with a latency of 512 plays until framesMixed
    // reaches 1536.
    return it->second.playing || framesMixed() < it->second.heardUntil;
}

quint64 Mixer::framesPlayed(const QString &alias) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_slots.find(alias);
    return it == m_slots.end() ? 0 : it->second.played;
}

// An unknown alias returns at once, having no frames played. The condition holds no lock between
// its queries, so mix can go on while this waits.
void Mixer::waitUntilEnded(const QString &alias)
{
    platform::Clock &clock = platform::clock();
    qint64 started = clock.elapsedMs();
    {
        std::lock_guard guard(m_lock);
        const auto it = m_slots.find(alias);
        if (it != m_slots.end())
            started = it->second.startedMs;
    }
    quint64 lastFrames = framesMixed();
    qint64 lastMoved = clock.elapsedMs();
    clock.waitPaintingUntil(
        [&] {
            const qint64 now = clock.elapsedMs();
            // Ended in the mixer, and heard for as long as it lasted: an output that pulls
            // faster than real time (SDL's dummy driver) does not cut the wait short.
            if (!isPlaying(alias))
                return (now - started) * sampleRate() >= qint64(framesPlayed(alias)) * 1000;
            const quint64 frames = framesMixed();
            if (frames != lastFrames) {
                lastFrames = frames;
                lastMoved = now;
            }
            return now - lastMoved > kStallMs;
        },
        -1, platform::yieldpoint::Sound);
}

// One gain serves both channels, which keeps the stereo balance, and it carries over between
// blocks in m_limitGain. At 48000 Hz the hold is 2400 frames and the release adds 1/9600 per
// frame, so a gain of 0.5 needs 4800 frames, 100 ms, to return to unity.
void Mixer::limit(float *samples, int frames)
{
    const int hold = kHoldMs * m_sampleRate / 1000;
    const float release = 1000.0f / float(kReleaseMs * m_sampleRate);
    float gain = m_limitGain;
    for (int f = 0; f < frames; ++f) {
        float *frame = samples + size_t(f) * kChannels;
        const float peak = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
        if (gain < 1.0f) {
            if (m_holdFrames > 0)
                --m_holdFrames;
            else
                gain = std::min(1.0f, gain + release);
        }
        // Only a frame that would exceed full scale lowers the gain, at once and just enough; the
        // gain stays down while the sum goes on exceeding full scale.
        if (peak > 1.0f)
            m_holdFrames = hold;
        if (peak * gain > 1.0f)
            gain = ceiling() / peak;
        frame[0] *= gain;
        frame[1] *= gain;
    }
    m_limitGain = gain;
}

void Mixer::mix(float *out, int frames)
{
    if (frames <= 0)
        return;
    // The tap hears the block once it is whole, after the lock below is released.
    struct TapAtEnd {
        Mixer &mixer;
        const float *out;
        int frames;
        // Being declared before the lock guard, this is destroyed after it; the idle return passes
        // through it too, so the tap also receives silent blocks.
        ~TapAtEnd() { mixer.tapBlock(out, frames); }
    } tapAtEnd{*this, out, frames};
    const size_t count = size_t(frames) * kChannels;
    std::memset(out, 0, count * sizeof(float));
    // Idle: nothing to render, no lock taken; the limiter starts afresh with the next sound.
    if (m_active.load(std::memory_order_acquire) == 0) {
        m_limitGain = 1.0f;
        m_holdFrames = 0;
        // Time must advance in idle blocks as well, or isPlaying would never see heardUntil pass.
        m_framesMixed.fetch_add(quint64(frames), std::memory_order_relaxed);
        return;
    }
    std::lock_guard guard(m_lock);
    if (m_resetLimiter) {
        m_resetLimiter = false;
        m_limitGain = 1.0f;
        m_holdFrames = 0;
    }
    if (m_scratch.size() < count)
        m_scratch.resize(count);
    float *scratch = m_scratch.data();
    const quint64 blockEnd = framesMixed() + quint64(frames);
    for (auto &entry : m_slots) {
        Slot &slot = entry.second;
        if (!slot.playing)
            continue;
        slot.playing = slot.source->render(scratch, frames);
        // Counts whole blocks, so a source ending partway through one is credited with all of it.
        slot.played += quint64(frames);
        if (!slot.playing)
            slot.heardUntil = blockEnd + quint64(m_latency.load(std::memory_order_relaxed));
        constexpr float gain = sourceGain();
        for (size_t i = 0; i < count; ++i)
            out[i] += gain * scratch[i];
    }
    for (Tail &tail : m_tails) {
        // A tail may span several blocks: 1920 samples against a count of 1024 give 1024 now and
        // 896 in the next block.
        const size_t n = std::min(count, tail.samples.size() - tail.position);
        for (size_t i = 0; i < n; ++i)
            out[i] += tail.samples[tail.position + i];
        tail.position += n;
    }
    m_tails.erase(std::remove_if(m_tails.begin(), m_tails.end(),
                                 [](const Tail &t) { return t.position >= t.samples.size(); }),
                  m_tails.end());
    limit(out, frames);
    // Sources that ended and tails used up in this block leave the count here, which lets the next
    // call go idle.
    countActive();
    m_framesMixed.store(blockEnd, std::memory_order_relaxed);
}

void Mixer::tapBlock(const float *out, int frames)
{
    std::lock_guard guard(m_tapLock);
    if (m_tap)
        m_tap(out, frames);
}

} // namespace sound
