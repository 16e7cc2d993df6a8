#pragma once

#include <QByteArray>

#include <vector>

// Spoken samples as the bytes of a WAV file (mono, 16-bit PCM), encoded by libsndfile in memory so
// that the file itself is written through the safe writer. Empty when encoding fails.
QByteArray encodeSpeechWave(const std::vector<float> &samples, int sampleRate);
