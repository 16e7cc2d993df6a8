// Mixer costs: one 512-frame callback with two MIDI and two WAV sources, the first MIDI play with
// the soundfont load, mixing with nothing playing, and opening a 30-minute wave file.
#include "sound/AudioOutput.h"
#include "sound/Mixer.h"
#include "WaveWriter.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kFrames = 512;

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString writeTone(const QString &name, double hz, double seconds)
{
    std::vector<float> s(size_t(seconds * 44100) * 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.5f * float(std::sin(2.0 * M_PI * hz * double(i / 2) / 44100.0));
    return testsupport::writeWave(folder().filePath(name), s, 44100, 2, testsupport::WaveFormat::Pcm16);
}

void be(QByteArray &out, quint32 v, int n)
{
    for (int i = n - 1; i >= 0; --i)
        out += char((v >> (8 * i)) & 0xFF);
}

// A minute of three-note chords, a quarter note each, at 120 beats per minute.
QString writeChords(const QString &name, int program)
{
    QByteArray track = QByteArray::fromHex("00FF510307A120");
    track += char(0);
    track += char(0xC0);
    track += char(program);
    const int roots[] = {60, 65, 67, 62};
    for (int beat = 0; beat < 120; ++beat) {
        const int root = roots[beat % 4];
        for (int k : {0, 4, 7}) {
            track += char(0);
            track += char(0x90);
            track += char(root + k);
            track += char(100);
        }
        // 480 ticks as a variable-length quantity, then the note-offs.
        track += QByteArray::fromHex("8360");
        for (int k : {0, 4, 7}) {
            if (k)
                track += char(0);
            track += char(0x80);
            track += char(root + k);
            track += char(64);
        }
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
    const QString path = folder().filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(smf);
    return path;
}

void BM_MixTwoMidiTwoWave(benchmark::State &state)
{
    sound::Mixer mixer(kRate);
    mixer.openSequencer(QStringLiteral("S1"), writeChords(QStringLiteral("a.mid"), 0));
    mixer.openSequencer(QStringLiteral("S2"), writeChords(QStringLiteral("b.mid"), 11));
    mixer.openWave(QStringLiteral("S3"), writeTone(QStringLiteral("c.wav"), 440, 60));
    mixer.openWave(QStringLiteral("S4"), writeTone(QStringLiteral("d.wav"), 660, 60));
    for (const char *alias : {"S1", "S2", "S3", "S4"})
        mixer.play(QLatin1String(alias));
    std::vector<float> out(kFrames * 2);
    // The wave files are decoded on a worker thread; this loop mixes far faster than real time, so
    // it waits, untimed, whenever their next block is not decoded yet.
    const auto ready = [&] {
        return mixer.framesReady(QStringLiteral("S3")) >= quint64(kFrames) &&
               mixer.framesReady(QStringLiteral("S4")) >= quint64(kFrames);
    };
    for (auto _ : state) {
        if (!ready()) {
            state.PauseTiming();
            while (!ready())
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            state.ResumeTiming();
        }
        mixer.mix(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    const bool allPlaying = mixer.isPlaying(QStringLiteral("S1")) && mixer.isPlaying(QStringLiteral("S2")) &&
                            mixer.isPlaying(QStringLiteral("S3")) && mixer.isPlaying(QStringLiteral("S4"));
    if (!allPlaying)
        state.SkipWithError("a source ended during the run");
    state.counters["period_ms"] = 1000.0 * kFrames / kRate;
}
BENCHMARK(BM_MixTwoMidiTwoWave)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// A fresh mixer each time: soundfont load, synthesiser, file, player and the first block.
void BM_FirstMidiPlay(benchmark::State &state)
{
    const QString path = writeChords(QStringLiteral("first.mid"), 0);
    std::vector<float> out(kFrames * 2);
    for (auto _ : state) {
        state.PauseTiming();
        auto mixer = std::make_unique<sound::Mixer>(kRate);
        state.ResumeTiming();
        mixer->openSequencer(QStringLiteral("S2"), path);
        mixer->play(QStringLiteral("S2"));
        mixer->mix(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
        state.PauseTiming();
        mixer.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstMidiPlay)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// The font already loaded for S1: the first MIDI on S3 only makes its synthesiser.
void BM_FirstMidiPlayOnAnotherAlias(benchmark::State &state)
{
    const QString path = writeChords(QStringLiteral("second.mid"), 0);
    std::vector<float> out(kFrames * 2);
    for (auto _ : state) {
        state.PauseTiming();
        auto mixer = std::make_unique<sound::Mixer>(kRate);
        mixer->openSequencer(QStringLiteral("S1"), path);
        state.ResumeTiming();
        mixer->openSequencer(QStringLiteral("S3"), path);
        mixer->play(QStringLiteral("S3"));
        mixer->mix(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
        state.PauseTiming();
        mixer.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstMidiPlayOnAnotherAlias)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// A 30-minute 44.1 kHz stereo 16-bit file (318 MB), written once in blocks.
QString writeLongWave()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    path = folder().filePath(QStringLiteral("long.wav"));
    testsupport::WaveWriter writer(path, 44100, 2, testsupport::WaveFormat::Pcm16);
    std::vector<float> block(44100 * 2);
    for (int second = 0; second < 30 * 60; ++second) {
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = 0.5f * float(std::sin(2.0 * M_PI * 440.0 * double(i / 2) / 44100.0));
        writer.write(block.data(), 44100);
    }
    return path;
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// What the user-interface thread spends on "open ... wait" and "play ... from 0" of a 30-minute
// file, up to the first block mixed; the process's peak memory afterwards, with ten seconds of
// it mixed.
void BM_OpenLongWave(benchmark::State &state)
{
    const QString path = writeLongWave();
    std::vector<float> out(kFrames * 2);
    double rss = 0;
    for (auto _ : state) {
        sound::Mixer mixer(kRate);
        mixer.openWave(QStringLiteral("S1"), path);
        mixer.play(QStringLiteral("S1"));
        mixer.mix(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
        state.PauseTiming();
        for (int i = 0; i < 10 * kRate / kFrames; ++i) {
            mixer.mix(out.data(), kFrames);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!mixer.isPlaying(QStringLiteral("S1")))
            state.SkipWithError("the long file did not play");
        rss = peakRssMb();
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = rss;
}
BENCHMARK(BM_OpenLongWave)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_IdleMix(benchmark::State &state)
{
    sound::Mixer mixer(kRate);
    mixer.openWave(QStringLiteral("S1"), writeTone(QStringLiteral("idle.wav"), 440, 0.1));
    std::vector<float> out(kFrames * 2);
    for (auto _ : state) {
        mixer.mix(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_IdleMix)->Repetitions(5)->ReportAggregatesOnly(true);

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return 1e3 * double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-3 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// The process's processor time per second while an audio output runs with nothing playing.
void BM_IdleOutputCpu(benchmark::State &state)
{
    const sound::AudioOutput output;
    double used = 0;
    for (auto _ : state) {
        const double before = cpuMs();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        used = cpuMs() - before;
    }
    state.counters["cpu_ms_per_s"] = used;
    state.SetLabel(output.driver().toStdString());
}
BENCHMARK(BM_IdleOutputCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
