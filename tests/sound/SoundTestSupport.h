#pragma once

#include "WaveWriter.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace sound {
class Mixer;
}

namespace soundtest {

// Mono samples.
std::vector<float> tone(double hz, double seconds, int rate, float amplitude);
std::vector<float> constant(float value, double seconds, int rate);

// Writes interleaved float samples as a 32-bit float WAV (exact values); returns the path.
using testsupport::writeWave;
QString writeBytes(const QString &path, const QByteArray &bytes);

// A format 0 MIDI file at 480 ticks per quarter and 120 beats per minute: one program, then the
// notes one after the other, each lasting `beats`.
struct Note {
    int key;
    double beats;
};
QByteArray midiFile(const std::vector<Note> &notes, int program = 0);

// Mixes `frames` frames in blocks of 512 and returns them interleaved.
std::vector<float> render(sound::Mixer &mixer, int frames);
// Mixes until alias stops playing (or maxFrames) and returns what was mixed.
std::vector<float> renderUntilEnd(sound::Mixer &mixer, const QString &alias, int maxFrames);

// Like render(), but before each block waits (up to a few seconds) until the wave files' worker
// has decoded what the block needs, as an output pulling in real time would find it.
std::vector<float> renderPaced(sound::Mixer &mixer, const QString &alias, int frames);
// Waits until alias's wave file has been decoded to its end.
void waitDecoded(sound::Mixer &mixer, const QString &alias);

// Bytes allocated through operator new that are still held, and the most held since the last
// resetAllocationPeak(), counted over every thread of the test program.
qint64 liveAllocatedBytes();
qint64 peakAllocatedBytes();
void resetAllocationPeak();

// A canonical 44-byte PCM WAV header with the given fields, followed by dataBytes of a 16-bit
// tone; the header's data size is dataBytes.
QByteArray pcmWave(int rate, int channels, int bitsPerSample, int dataBytes);

// Largest |x[i+1] - x[i]| of the left channel over frames [from, to).
float largestStep(const std::vector<float> &interleaved, size_t from = 0, size_t to = size_t(-1));

// Least-squares fit of a sine at hz (and an offset) to the left channel over frames [from, to):
// the fitted amplitude, and the power of what is left over relative to the sine's, in dB
// (THD+N).
struct SineFit {
    double amplitude;
    double thdDb;
};
SineFit fitSine(const std::vector<float> &interleaved, double hz, int rate, size_t from, size_t to);

float peak(const std::vector<float> &samples, size_t from = 0, size_t to = size_t(-1));
// Index of the frame after the last one with a sample above threshold (0 if none).
size_t soundingFrames(const std::vector<float> &interleaved, float threshold = 1e-4f);

} // namespace soundtest
