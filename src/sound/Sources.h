#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

#include <fluidsynth.h>

namespace sound {

// A stereo sound the mixer renders block by block. Only the mixer calls these, under its lock.
class Source {
public:
    virtual ~Source() = default;
    // Goes back to the start.
    virtual void start() = 0;
    // Silences at once.
    virtual void halt() = 0;
    // Writes frames stereo frames into dst, zeros after the end; false once the sound has ended.
    virtual bool render(float *dst, int frames) = 0;
};

// Interleaved stereo samples already at the mixer's rate.
class SampleSource : public Source {
public:
    explicit SampleSource(std::vector<float> stereo);
    void start() override { m_position = 0; }
    void halt() override {}
    bool render(float *dst, int frames) override;
    qsizetype frames() const { return static_cast<qsizetype>(m_samples.size() / 2); }

private:
    std::vector<float> m_samples;
    size_t m_position = 0;
};

// The largest sample magnitude a source keeps; float files may go past full scale (1) a little.
constexpr float kSampleCeiling = 4.0f;
// Interleaved samples of any channel count to stereo: mono is doubled, extra channels dropped.
// Samples that are not finite become 0, the others are held within +-kSampleCeiling.
std::vector<float> toStereo(const float *interleaved, qsizetype frames, int channels);
// Stereo samples from one rate to another (libsamplerate); unchanged when the rates agree.
std::vector<float> resampleStereo(std::vector<float> stereo, int fromRate, int toRate);

// Wave files played: rates and channel counts outside these are refused before anything is
// allocated for them.
constexpr int kMinWaveRate = 4000;
constexpr int kMaxWaveRate = 384000;
constexpr int kMaxWaveChannels = 16;

class WaveStream;

// A wave file decoded and resampled to the mixer's rate. Its first quarter second is decoded when
// it is opened; the rest is decoded on a worker thread while it plays, a few seconds ahead of the
// mixer, so a long file neither holds the caller up nor fills the memory. Playing again from the
// start keeps the first part and decodes the rest anew. If the worker falls behind, the missing
// samples come late rather than never.
class WaveSource : public Source {
public:
    // nullptr if libsndfile cannot read the file, its rate or channel count is out of bounds, or
    // it holds no samples.
    static std::unique_ptr<WaveSource> open(const QString &path, int rate);
    ~WaveSource() override;
    WaveSource(const WaveSource &) = delete;
    WaveSource &operator=(const WaveSource &) = delete;

    void start() override;
    void halt() override {}
    bool render(float *dst, int frames) override;
    // True once the worker has decoded the whole file since the last start() (always for a file
    // that fits in its first part). Tests wait for it.
    bool decodedToEnd() const;
    // Frames that render() can give now.
    quint64 framesReady() const;

private:
    WaveSource(std::vector<float> head, std::unique_ptr<WaveStream> stream);

    std::vector<float> m_head;
    size_t m_position = 0;
    std::unique_ptr<WaveStream> m_stream;
};
// True for bytes that look like a Standard MIDI File: a header chunk and well-formed track
// chunks inside the data.
bool looksLikeMidi(const QByteArray &bytes);

// The FluidSynth settings and the one soundfont shared by every alias's synthesiser. FluidSynth
// and the font are loaded on first need, once; a synthesiser created here adds the loaded font to
// its own stack.
class SoundFont {
public:
    explicit SoundFont(int sampleRate);
    ~SoundFont();
    SoundFont(const SoundFont &) = delete;
    SoundFont &operator=(const SoundFont &) = delete;

    // Loads the font if not yet loaded; false if it cannot be read.
    bool load(const QString &path);
    bool isLoaded() const { return m_font != nullptr; }

    // A synthesiser using the loaded font, or nullptr. Free it with deleteSynth().
    fluid_synth_t *newSynth();
    void deleteSynth(fluid_synth_t *synth);

private:
    bool makeSettings();

    int m_sampleRate;
    fluid_settings_t *m_settings = nullptr;
    // Holds the font: it frees it when it goes, after every other synthesiser is gone.
    fluid_synth_t *m_owner = nullptr;
    fluid_sfont_t *m_font = nullptr;
    bool m_failed = false;
};

// A MIDI file played on one alias's synthesiser; the player is driven by the rendered samples.
// The end is detected here: the last event is past and the voices have died away or become
// inaudible (at most a second of release after the last event).
class MidiSource : public Source {
public:
    MidiSource(fluid_synth_t *synth, QByteArray smf, int sampleRate);
    ~MidiSource() override;
    MidiSource(const MidiSource &) = delete;
    MidiSource &operator=(const MidiSource &) = delete;

    void start() override;
    void halt() override;
    bool render(float *dst, int frames) override;

private:
    fluid_synth_t *m_synth;
    QByteArray m_smf;
    int m_sampleRate;
    fluid_player_t *m_player = nullptr;
    bool m_rendered = false;
    qint64 m_tailFrames = -1;
};

} // namespace sound
