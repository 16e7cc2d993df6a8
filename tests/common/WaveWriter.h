#pragma once

// Writing WAV files for tests and benchmarks, through libsndfile.

#include <QString>

#include <vector>

struct sf_private_tag;

namespace testsupport {

enum class WaveFormat {
    Float32, // exact sample values
    Pcm16,
};

// A WAV file written in blocks of interleaved samples, for files too long to hold in memory.
class WaveWriter {
public:
    WaveWriter(const QString &path, int rate, int channels, WaveFormat format = WaveFormat::Float32);
    ~WaveWriter();
    WaveWriter(const WaveWriter &) = delete;
    WaveWriter &operator=(const WaveWriter &) = delete;

    bool isOpen() const { return m_file != nullptr; }
    // Appends frames frames of interleaved samples.
    void write(const float *interleaved, long long frames);
    // Finishes the file; the destructor does it too.
    void close();

private:
    sf_private_tag *m_file = nullptr;
};

// Writes interleaved samples as a whole file; returns the path, or an empty text when the file
// cannot be made.
QString writeWave(const QString &path, const std::vector<float> &interleaved, int rate, int channels = 1,
                  WaveFormat format = WaveFormat::Float32);

} // namespace testsupport
