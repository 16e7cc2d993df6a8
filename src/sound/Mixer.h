#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

typedef struct _fluid_synth_t fluid_synth_t;

namespace sound {

class Source;
class SoundFont;

// Holds one sound source per alias and sums them into interleaved stereo float.
//
// Sources are a decoded wave file, a MIDI file played by FluidSynth, or a buffer of samples
// (used by the speech engine). A new source on an alias replaces the old one; sources on
// different aliases play together. Stopping, closing or replacing a sound that is playing fades
// it out over fadeMs() instead of cutting it (a cut wave clicks). Sources are summed at unity
// gain; a limiter acts only when the sum exceeds full scale: it lowers the gain at once to keep
// the peak below full scale, holds it while the loud part lasts and lets it back up slowly.
//
// Thread use: every function may be called from the user-interface thread while the audio
// output calls mix() from its own thread; the two meet only under one short lock.
//
// Playing a buffer (speech engine):
//   sound::Mixer &m = channels.mixer();                     // the board's mdlSndAPI
//   m.playBuffer(QStringLiteral("speech"), samples, 22050); // mono floats in [-1, 1]
//   m.isPlaying(QStringLiteral("speech"));                   // true until the last sample is out
//   m.waitUntilEnded(QStringLiteral("speech"));              // or wait, windows painting
//   m.stop(QStringLiteral("speech"));                        // silent from the next block on
class Mixer {
public:
    static constexpr int kChannels = 2;
    // Each source's share of full scale.
    static constexpr float sourceGain() { return 1.0f; }
    // Gain of the speech buffers: espeak-ng's voice, at a volume it does not clip at, is quieter
    // than a chime; this brings it to the same level (the limiter keeps its peaks in range).
    static constexpr float speechGain() { return 2.0f; }
    // Length of the fade when a playing sound is stopped, closed or replaced.
    static constexpr int fadeMs() { return 8; }
    // Highest peak the limiter lets through.
    static constexpr float ceiling() { return 0.999f; }

    // A mixer that nobody pulls until an AudioOutput does; tests and benchmarks call mix()
    // themselves.
    explicit Mixer(int sampleRate = 48000);
    ~Mixer();
    Mixer(const Mixer &) = delete;
    Mixer &operator=(const Mixer &) = delete;

    int sampleRate() const { return m_sampleRate; }
    // Runs open once, on the calling thread, before the first sound is made or a tap is set: the
    // output that pulls this mixer opens its device then and sets the device's rate with
    // setSampleRate, so a program that never sounds never opens one.
    void setBeforeFirstUse(std::function<void()> open) { m_beforeFirstUse = std::move(open); }
    // The rate the sounds are made at; only before the first sound.
    void setSampleRate(int sampleRate);

    // Loads a wave file (resampled once to sampleRate()) onto alias, replacing what was there.
    // The new source is stopped until play(). False, with the alias unchanged, if unreadable.
    bool openWave(const QString &alias, const QString &path);
    // Loads a Standard MIDI File onto alias, for the alias's own synthesiser. False, with the
    // alias unchanged, if the file is unreadable or no soundfont is available.
    bool openSequencer(const QString &alias, const QString &path);
    // Plays the alias's source from its start. False if the alias holds nothing.
    bool play(const QString &alias);
    // Fades the alias out (fadeMs()); play() starts it again from its start.
    bool stop(const QString &alias);
    // Stops (fading out) and removes the alias's source. False if the alias held nothing.
    bool close(const QString &alias);
    void closeAll();

    // Plays mono samples at sampleRate Hz on alias at once, scaled by gain, replacing what was
    // there.
    void playBuffer(const QString &alias, const std::vector<float> &samples, int sampleRate,
                    float gain = speechGain());

    bool isOpen(const QString &alias) const;
    // True from play() until the sound has been heard to its end (its last block has left the
    // output, see setOutputLatency) or has been stopped.
    bool isPlaying(const QString &alias) const;
    // Frames of the alias's sound mixed since its last play(), up to its end.
    quint64 framesPlayed(const QString &alias) const;
    // Returns when the alias's sound has been heard to its end, through
    // platform::clock().waitPaintingUntil: the windows keep painting, user input made meanwhile is
    // delivered afterwards. It ends no sooner than the sound's length after play(), even on an
    // output that pulls faster than real time, and gives up when the output stops pulling for a
    // second.
    void waitUntilEnded(const QString &alias);

    // Writes frames of interleaved stereo into out (2 * frames floats), overwriting it. With
    // nothing playing it only clears out.
    void mix(float *out, int frames);
    // True when nothing plays and no faded end is left to mix.
    bool idle() const { return m_active.load(std::memory_order_acquire) == 0; }
    // Frames written by mix() so far; a waiting caller watches it to notice a stalled output.
    quint64 framesMixed() const { return m_framesMixed.load(std::memory_order_relaxed); }
    // Frames the output holds between mix() and the loudspeaker; 0 for a mixer nobody pulls.
    void setOutputLatency(int frames) { m_latency.store(frames > 0 ? frames : 0); }

    // True when every playing wave file can give frames more now without waiting for its decoding.
    // A mixer pulled faster than real time waits for it before each block, so that a long file's
    // samples never come late.
    bool readyToMix(int frames) const;
    // Called at the end of every mix() with the block just written (on the pulling thread); a live
    // recording listens there. Set it while nobody pulls, or from the pulling thread.
    using Tap = std::function<void(const float *samples, int frames)>;
    void setTap(Tap tap);

    // True when the alias's wave file has been decoded to its end since its last play() (a long
    // file is decoded while it plays); true for any other source.
    bool decodedToEnd(const QString &alias) const;
    // Frames of the alias's wave file that can be mixed now without waiting for its decoding;
    // unlimited for any other source, 0 for an empty alias.
    quint64 framesReady(const QString &alias) const;

    // The soundfont used for MIDI, loaded on the first MIDI file and shared by all aliases.
    static QString soundFontPath();
    // The first of candidates that is a file (a link is followed), else the last one.
    static QString firstSoundFont(const QStringList &candidates);

private:
    struct Slot {
        std::unique_ptr<Source> source;
        bool playing = false;
        // Stream position (framesMixed) at which the last block of the ended sound is heard.
        quint64 heardUntil = 0;
        quint64 played = 0;
        // platform::clock().elapsedMs() at play().
        qint64 startedMs = 0;
    };

    // A faded-out end of a sound, mixed in after its source has gone.
    struct Tail {
        std::vector<float> samples;
        size_t position = 0;
    };

    // Returns the old source, to be destroyed outside the lock (a wave file's worker is joined).
    std::unique_ptr<Source> replace(const QString &alias, std::unique_ptr<Source> source, bool playing);
    // Renders the next fadeMs() of a playing slot, faded out, into a tail, and halts its source.
    void fadeOut(Slot &slot);
    void limit(float *samples, int frames);
    void countActive();
    void tapBlock(const float *out, int frames);

    void firstUse();

    std::function<void()> m_beforeFirstUse;
    int m_sampleRate;
    // Declared first so it goes last: the synthesisers and sources use its font.
    std::unique_ptr<SoundFont> m_soundFont;
    // One synthesiser per alias that ever held a MIDI file; used by the controlling thread only.
    std::map<QString, fluid_synth_t *> m_synths;
    mutable std::mutex m_lock;
    std::map<QString, Slot> m_slots;
    std::vector<Tail> m_tails;
    std::vector<float> m_scratch;
    // The limiter's gain, and frames left before it may rise again.
    float m_limitGain = 1.0f;
    int m_holdFrames = 0;
    bool m_resetLimiter = false;
    std::atomic<int> m_active{0};
    std::atomic<int> m_latency{0};
    std::atomic<quint64> m_framesMixed{0};
    std::mutex m_tapLock;
    Tap m_tap;
};

} // namespace sound
