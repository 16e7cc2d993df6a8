#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

// The files a run is rendered or recorded to, chosen by the output's name (docs/run.md):
// ".mp4" H.264 + AAC, ".mov" ProRes 4444 with alpha + PCM, a name with "%d" a PNG sequence and a
// WAV file beside it, ".wav" the sound alone. Every file is written beside its target through the
// project's safe writer and appears only when finish() succeeds; discard() (or destruction without
// finish()) leaves nothing.
namespace record {

inline constexpr int kSampleRate = 48000;
inline constexpr int kChannels = 2;

enum class OutputKind { Mp4, Mov, PngSequence, Wav };

// The kind of an output name, none when the name is none of them (*message says why).
bool outputKindOf(const QString &path, OutputKind *kind, QString *message);
// The WAV file beside a PNG sequence: the pattern with its "%d" (any width) replaced by "sound"
// and its extension by ".wav".
QString soundFileOfSequence(const QString &pattern);
// The file of frame index of a PNG sequence.
QString frameFileOfSequence(const QString &pattern, qint64 index);

class Output {
public:
    virtual ~Output() = default;
    // False when the kind has no picture (".wav").
    virtual bool hasVideo() const = 0;
    // Starts the files. frameSize is the size of every frame (even for ".mp4").
    virtual bool open(QSize frameSize, int fps) = 0;
    // Frame index (its time is index / fps), Format_ARGB32 with alpha 0 outside the board. Indices
    // rise; one left out (a live recording's late frame) leaves the frame before it shown longer.
    virtual bool writeFrame(const QImage &frame, qint64 index) = 0;
    // The next frames of sound, interleaved stereo float at kSampleRate.
    virtual bool writeSound(const float *samples, int frames) = 0;
    // Ends the files and puts them in place.
    virtual bool finish() = 0;
    // Drops everything written so far.
    virtual void discard() = 0;
    // Why the last call failed.
    virtual QString error() const = 0;
};

std::unique_ptr<Output> makeOutput(const QString &path, OutputKind kind);

} // namespace record
