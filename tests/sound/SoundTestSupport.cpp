/*
 * Supplies the sound tests with input files, ways to pull audio out of a mixer, and measurements
 * on the result. Samples are generated in memory and written as files, the render functions call
 * Mixer::mix in blocks of up to 512 stereo frames, and the analysis functions work on the
 * interleaved output. The global operator new and delete are replaced as well, so allocations on
 * any thread go through two shared atomic counters.
 */
#include "SoundTestSupport.h"

#include "sound/Mixer.h"

#include <QFile>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>

namespace {
std::atomic<qint64> g_live{0};
std::atomic<qint64> g_peak{0};

void *allocate(std::size_t size)
{
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    void *p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    // Counts the usable size of the block and not the requested size, because release gets only
    // the pointer and must subtract the same amount.
    const qint64 live = g_live.fetch_add(qint64(malloc_usable_size(p))) + qint64(malloc_usable_size(p));
    qint64 peak = g_peak.load();
    // A failed exchange reloads peak, so the loop ends once this value is stored or another thread
    // has stored one at least as high.
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void release(void *p) noexcept
{
    if (!p)
        return;
    // The size has to be read before free, after which the block may no longer be touched.
    g_live.fetch_sub(qint64(malloc_usable_size(p)));
    std::free(p);
}
} // namespace

// Counted allocation for the whole test program: the memory tests read the peak.
void *operator new(std::size_t size)
{
    return allocate(size);
}
void *operator new[](std::size_t size)
{
    return allocate(size);
}
void operator delete(void *p) noexcept
{
    release(p);
}
void operator delete[](void *p) noexcept
{
    release(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    release(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    release(p);
}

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

QString writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(bytes);
    return path;
}

namespace {
// Appends a MIDI variable-length number: seven bits per byte, highest group first, with the top
// bit set on all but the last byte. For 480 the low group is 0x60 and the rest is 3, giving 83 60;
// zero gives a single 00.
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
        // The note-off comes this many ticks after the note-on: half a beat is 240 ticks, or 0.25
        // s at this tempo.
        varLen(track, quint32(n.beats * 480));
        track += char(0x80);
        track += char(n.key);
        track += char(64);
    }
    track += QByteArray::fromHex("00FF2F00");
    // The track is complete by now, which it must be, since its chunk header states its length
    // before the data.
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
    // Whole blocks are mixed, so the result can run past the end of the sound and past maxFrames:
    // a limit of 600 can return 1024 frames.
    for (int done = 0; done < maxFrames && mixer.isPlaying(alias); done += 512) {
        mixer.mix(block, 512);
        out.insert(out.end(), block, block + 1024);
    }
    return out;
}

std::vector<float> renderPaced(sound::Mixer &mixer, const QString &alias, int frames)
{
    std::vector<float> out(size_t(frames) * 2);
    for (int done = 0; done < frames; done += 512) {
        const int n = std::min(512, frames - done);
        const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // A file's last frames may never fill a block, so reaching its end also stops the wait.
        // After five seconds the block is mixed with whatever is there.
        while (mixer.framesReady(alias) < quint64(n) && !mixer.decodedToEnd(alias) &&
               std::chrono::steady_clock::now() < give)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        mixer.mix(out.data() + size_t(done) * 2, n);
    }
    return out;
}

void waitDecoded(sound::Mixer &mixer, const QString &alias)
{
    // Gives up silently after ten seconds, so a caller that depends on the decoding must check for
    // it.
    const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!mixer.decodedToEnd(alias) && std::chrono::steady_clock::now() < give)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

qint64 liveAllocatedBytes()
{
    return g_live.load();
}

qint64 peakAllocatedBytes()
{
    return g_peak.load();
}

void resetAllocationPeak()
{
    g_peak.store(g_live.load());
}

QByteArray pcmWave(int rate, int channels, int bitsPerSample, int dataBytes)
{
    auto le = [](QByteArray &b, quint32 v, int n) {
        for (int i = 0; i < n; ++i)
            b += char((v >> (8 * i)) & 0xFF);
    };
    const int blockAlign = channels * bitsPerSample / 8;
    QByteArray b("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 + dataBytes.
    le(b, quint32(36 + dataBytes), 4);
    b += "WAVEfmt ";
    le(b, 16, 4);
    le(b, 1, 2); // PCM
    le(b, quint32(channels), 2);
    le(b, quint32(rate), 4);
    le(b, quint32(rate) * quint32(blockAlign), 4);
    le(b, quint32(blockAlign), 2);
    le(b, quint32(bitsPerSample), 2);
    b += "data";
    le(b, quint32(dataBytes), 4);
    // The data is 16-bit whatever bitsPerSample says, and an odd dataBytes is filled up with one
    // zero byte, so the length always matches the header.
    for (int i = 0; i < dataBytes / 2; ++i)
        le(b, quint32(qint16(8000.0 * std::sin(0.05 * i))) & 0xFFFF, 2);
    if (dataBytes % 2)
        b += char(0);
    return b;
}

float largestStep(const std::vector<float> &interleaved, size_t from, size_t to)
{
    float step = 0.0f;
    const size_t frames = interleaved.size() / 2;
    for (size_t f = from; f + 1 < std::min(to, frames); ++f)
        step = std::max(step, std::fabs(interleaved[(f + 1) * 2] - interleaved[f * 2]));
    return step;
}

// The range is not cut to the samples present, so to must not exceed the frame count, and the
// range must be long enough for sine, cosine and offset to be told apart.
SineFit fitSine(const std::vector<float> &interleaved, double hz, int rate, size_t from, size_t to)
{
    // Normal equations for x ~ a sin + b cos + c.
    double m[3][3] = {}, v[3] = {};
    for (size_t f = from; f < to; ++f) {
        const double w = 2.0 * M_PI * hz * double(f) / rate;
        const double basis[3] = {std::sin(w), std::cos(w), 1.0};
        for (int i = 0; i < 3; ++i) {
            v[i] += basis[i] * double(interleaved[f * 2]);
            for (int j = 0; j < 3; ++j)
                m[i][j] += basis[i] * basis[j];
        }
    }
    // Gaussian elimination on the 3 x 3 system.
    for (int i = 0; i < 3; ++i) {
        for (int k = i + 1; k < 3; ++k) {
            const double r = m[k][i] / m[i][i];
            for (int j = i; j < 3; ++j)
                m[k][j] -= r * m[i][j];
            v[k] -= r * v[i];
        }
    }
    double x[3];
    for (int i = 2; i >= 0; --i) {
        double sum = v[i];
        for (int j = i + 1; j < 3; ++j)
            sum -= m[i][j] * x[j];
        x[i] = sum / m[i][i];
    }
    double residual = 0.0;
    for (size_t f = from; f < to; ++f) {
        const double w = 2.0 * M_PI * hz * double(f) / rate;
        const double e = double(interleaved[f * 2]) - (x[0] * std::sin(w) + x[1] * std::cos(w) + x[2]);
        residual += e * e;
    }
    // a sin w + b cos w is a sine of amplitude hypot(a, b), whose power is half the square. With
    // amplitude 0.5 that is 0.125, so a leftover power of 0.00000125 reads as -50 dB.
    const double amplitude = std::hypot(x[0], x[1]);
    const double sinePower = amplitude * amplitude / 2.0;
    const double noisePower = residual / double(to - from);
    return {amplitude, 10.0 * std::log10(std::max(noisePower, 1e-30) / sinePower)};
}

// Unlike in the functions above, from and to count single samples: in stereo, frame 100 starts at
// index 200.
float peak(const std::vector<float> &samples, size_t from, size_t to)
{
    float p = 0.0f;
    for (size_t i = from; i < std::min(to, samples.size()); ++i)
        p = std::max(p, std::fabs(samples[i]));
    return p;
}

size_t soundingFrames(const std::vector<float> &interleaved, float threshold)
{
    // Searches from the end, so the first hit decides. A last loud sample at index 7 lies in frame
    // 3, and the result is 4.
    for (size_t i = interleaved.size(); i > 0; --i) {
        if (std::fabs(interleaved[i - 1]) > threshold)
            return (i - 1) / 2 + 1;
    }
    return 0;
}

} // namespace soundtest
