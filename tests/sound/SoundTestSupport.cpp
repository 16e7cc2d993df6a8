#include "SoundTestSupport.h"

#include "sound/Mixer.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace soundtest {

std::vector<float> tone(double hz, double seconds, int rate, float amplitude)
{
    std::vector<float> s(size_t(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * float(std::sin(2.0 * M_PI * hz * double(i) / rate));
    return s;
}

std::vector<float> constant(float value, double seconds, int rate)
{
    return std::vector<float>(size_t(seconds * rate), value);
}

QString writeWave(const QString &path, const std::vector<float> &interleaved, int rate, int channels)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return {};
    sf_writef_float(file, interleaved.data(), sf_count_t(interleaved.size() / size_t(channels)));
    sf_close(file);
    return path;
}

QString writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(bytes);
    return path;
}

namespace {
void varLen(QByteArray &out, quint32 v)
{
    QByteArray bytes;
    bytes.prepend(char(v & 0x7F));
    while (v >>= 7)
        bytes.prepend(char((v & 0x7F) | 0x80));
    out += bytes;
}
void be(QByteArray &out, quint32 v, int n)
{
    for (int i = n - 1; i >= 0; --i)
        out += char((v >> (8 * i)) & 0xFF);
}
} // namespace

QByteArray midiFile(const std::vector<Note> &notes, int program)
{
    QByteArray track;
    track += QByteArray::fromHex("00FF510307A120"); // 500000 us per quarter
    track += char(0);
    track += char(0xC0);
    track += char(program);
    for (const Note &n : notes) {
        varLen(track, 0);
        track += char(0x90);
        track += char(n.key);
        track += char(100);
        varLen(track, quint32(n.beats * 480));
        track += char(0x80);
        track += char(n.key);
        track += char(64);
    }
    track += QByteArray::fromHex("00FF2F00");
    QByteArray smf("MThd");
    be(smf, 6, 4);
    be(smf, 0, 2);
    be(smf, 1, 2);
    be(smf, 480, 2);
    smf += "MTrk";
    be(smf, quint32(track.size()), 4);
    smf += track;
    return smf;
}

std::vector<float> render(sound::Mixer &mixer, int frames)
{
    std::vector<float> out(size_t(frames) * 2);
    for (int done = 0; done < frames; done += 512)
        mixer.mix(out.data() + size_t(done) * 2, std::min(512, frames - done));
    return out;
}

std::vector<float> renderUntilEnd(sound::Mixer &mixer, const QString &alias, int maxFrames)
{
    std::vector<float> out;
    float block[1024];
    for (int done = 0; done < maxFrames && mixer.isPlaying(alias); done += 512) {
        mixer.mix(block, 512);
        out.insert(out.end(), block, block + 1024);
    }
    return out;
}

float peak(const std::vector<float> &samples, size_t from, size_t to)
{
    float p = 0.0f;
    for (size_t i = from; i < std::min(to, samples.size()); ++i)
        p = std::max(p, std::fabs(samples[i]));
    return p;
}

size_t soundingFrames(const std::vector<float> &interleaved, float threshold)
{
    for (size_t i = interleaved.size(); i > 0; --i) {
        if (std::fabs(interleaved[i - 1]) > threshold)
            return (i - 1) / 2 + 1;
    }
    return 0;
}

} // namespace soundtest
