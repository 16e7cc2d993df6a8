/*
 * Wraps a libsndfile handle that is null while no file is open, so after a failed open writing and
 * closing do nothing, and closing twice is harmless. writeWave uses it for one whole buffer and
 * leaves finishing the file to the destructor.
 */
#include "WaveWriter.h"

#include <QFile>

#include <sndfile.h>

namespace testsupport {

WaveWriter::WaveWriter(const QString &path, int rate, int channels, WaveFormat format)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | (format == WaveFormat::Float32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);
    m_file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
}

WaveWriter::~WaveWriter()
{
    close();
}

void WaveWriter::write(const float *interleaved, long long frames)
{
    if (m_file != nullptr)
        sf_writef_float(m_file, interleaved, static_cast<sf_count_t>(frames));
}

void WaveWriter::close()
{
    if (m_file != nullptr)
        sf_close(m_file);
    m_file = nullptr;
}

QString writeWave(const QString &path, const std::vector<float> &interleaved, int rate, int channels,
                  WaveFormat format)
{
    WaveWriter writer(path, rate, channels, format);
    if (!writer.isOpen())
        return {};
    // libsndfile counts frames here, not samples: 7 values in 2 channels give 3 frames, and the
    // odd value is left out.
    writer.write(interleaved.data(),
                 static_cast<long long>(interleaved.size() / static_cast<size_t>(channels)));
    return path;
}

} // namespace testsupport
