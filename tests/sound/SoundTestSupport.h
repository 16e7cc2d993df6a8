#pragma once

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
QString writeWave(const QString &path, const std::vector<float> &interleaved, int rate, int channels = 1);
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

float peak(const std::vector<float> &samples, size_t from = 0, size_t to = size_t(-1));
// Index of the frame after the last one with a sample above threshold (0 if none).
size_t soundingFrames(const std::vector<float> &interleaved, float threshold = 1e-4f);

} // namespace soundtest
