#include "sound/Mixer.h"

#include "platform/Documents.h"
#include "platform/Time.h"
#include "sound/AudioOutput.h"
#include "sound/Sources.h"

#include <QFile>

#include <cmath>
#include <cstring>

namespace sound {

namespace {
// Largest MIDI file read; the demo melody is a few hundred bytes.
constexpr qint64 kMidiLimit = 16 * 1024 * 1024;
// A wait gives up when the output has not moved for this long (a device that stopped pulling).
constexpr qint64 kStallMs = 1000;

// Linear up to the knee, then bends smoothly towards full scale: the sum of four full-scale
// sources at sourceGain() stays below 1.
void limit(float *samples, size_t count)
{
    constexpr float knee = 0.75f;
    constexpr float room = 1.0f - knee;
    for (size_t i = 0; i < count; ++i) {
        const float x = samples[i];
        const float a = std::fabs(x);
        if (a > knee)
            samples[i] = std::copysign(knee + room * std::tanh((a - knee) / room), x);
    }
}
} // namespace

Mixer::Mixer(int sampleRate)
    : m_sampleRate(sampleRate > 0 ? sampleRate : 48000)
    , m_soundFont(std::make_unique<SoundFont>(m_sampleRate))
{
}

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

Mixer &Mixer::instance()
{
    return AudioOutput::instance().mixer();
}

QString Mixer::soundFontPath()
{
    return QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");
}

void Mixer::replace(const QString &alias, std::unique_ptr<Source> source, bool playing)
{
    std::lock_guard guard(m_lock);
    Slot &slot = m_slots[alias];
    // The old source goes here, under the lock: a MIDI source stops its player on the synthesiser.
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
}

void Mixer::countActive()
{
    int active = 0;
    for (const auto &entry : m_slots)
        active += entry.second.playing ? 1 : 0;
    m_active.store(active, std::memory_order_release);
}

bool Mixer::openWave(const QString &alias, const QString &path)
{
    std::vector<float> stereo;
    if (!decodeWave(path, m_sampleRate, stereo))
        return false;
    replace(alias, std::make_unique<SampleSource>(std::move(stereo)), false);
    return true;
}

bool Mixer::openSequencer(const QString &alias, const QString &path)
{
    platform::DocumentBytes document = platform::readDocument(path, kMidiLimit);
    if (!document.ok())
        return false;
    QByteArray smf = std::move(document.bytes);
    if (!looksLikeMidi(smf) || !m_soundFont->load(soundFontPath()))
        return false;
    fluid_synth_t *&synth = m_synths[alias];
    if (!synth)
        synth = m_soundFont->newSynth();
    if (!synth) {
        m_synths.erase(alias);
        return false;
    }
    replace(alias, std::make_unique<MidiSource>(synth, std::move(smf), m_sampleRate), false);
    return true;
}

void Mixer::playBuffer(const QString &alias, const std::vector<float> &samples, int sampleRate)
{
    std::vector<float> stereo =
        resampleStereo(toStereo(samples.data(), qsizetype(samples.size()), 1), sampleRate, m_sampleRate);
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
    it->second.source->halt();
    it->second.playing = false;
    it->second.heardUntil = 0;
    countActive();
    return true;
}

bool Mixer::close(const QString &alias)
{
    std::lock_guard guard(m_lock);
    const bool found = m_slots.erase(alias) > 0;
    countActive();
    return found;
}

void Mixer::closeAll()
{
    std::lock_guard guard(m_lock);
    m_slots.clear();
    countActive();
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
    return it->second.playing || framesMixed() < it->second.heardUntil;
}

quint64 Mixer::framesPlayed(const QString &alias) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_slots.find(alias);
    return it == m_slots.end() ? 0 : it->second.played;
}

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

void Mixer::mix(float *out, int frames)
{
    if (frames <= 0)
        return;
    const size_t count = size_t(frames) * kChannels;
    std::memset(out, 0, count * sizeof(float));
    // Idle: nothing to render, no lock taken.
    if (m_active.load(std::memory_order_acquire) == 0) {
        m_framesMixed.fetch_add(quint64(frames), std::memory_order_relaxed);
        return;
    }
    std::lock_guard guard(m_lock);
    if (m_scratch.size() < count)
        m_scratch.resize(count);
    float *scratch = m_scratch.data();
    const quint64 blockEnd = framesMixed() + quint64(frames);
    bool rendered = false;
    for (auto &entry : m_slots) {
        Slot &slot = entry.second;
        if (!slot.playing)
            continue;
        slot.playing = slot.source->render(scratch, frames);
        slot.played += quint64(frames);
        if (!slot.playing)
            slot.heardUntil = blockEnd + quint64(m_latency.load(std::memory_order_relaxed));
        constexpr float gain = sourceGain();
        for (size_t i = 0; i < count; ++i)
            out[i] += gain * scratch[i];
        rendered = true;
    }
    if (rendered)
        limit(out, count);
    countActive();
    m_framesMixed.store(blockEnd, std::memory_order_relaxed);
}

} // namespace sound
