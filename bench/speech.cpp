// Speech timings: starting the engine (dictionary and voice loaded once), and the time from a
// speak request to the moment its first samples are handed to the mixer.
#include "speech/JapaneseSpeech.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

SpeechOutput countingOutput(std::atomic<int> *played)
{
    return {[played](std::vector<float>, int) { ++*played; }, [] {}};
}

// The first engine of a process pays for espeak-ng's start; later ones reuse it. Each
// iteration here is a cold MeCab dictionary load plus the (shared) voice.
void BM_InitSpeech(benchmark::State &state)
{
    std::atomic<int> played{0};
    for (auto _ : state) {
        auto engine = JapaneseSpeech::create(countingOutput(&played));
        benchmark::DoNotOptimize(engine.get());
        if (!engine)
            state.SkipWithError("speech engine unavailable");
    }
}

// From Speak() to the first audio handed to the mixer, 30 characters with kanji.
void BM_SpeakToFirstSample(benchmark::State &state)
{
    std::atomic<int> played{0};
    auto engine = JapaneseSpeech::create(countingOutput(&played));
    if (!engine) {
        state.SkipWithError("speech engine unavailable");
        return;
    }
    const QString sentence =
        QStringLiteral("次は、県立総合医療センター前です。お降りの方はお知らせください。");
    for (auto _ : state) {
        const int before = played.load();
        engine->Speak(sentence);
        while (played.load() == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    state.counters["chars"] = static_cast<double>(sentence.size());
}

// A line of about `length` characters made of the demo route's sentences, kanji and kana mixed.
QString lineOf(int length)
{
    static const QString parts[] = {
        QStringLiteral("次は、市役所前です。"),
        QStringLiteral("お降りの方は、お近くのボタンでお知らせください。"),
        QStringLiteral("このバスは、市民病院前経由、若葉台車庫行きです。"),
        QStringLiteral("次は、本町三丁目です。"),
        QStringLiteral("陸上競技場、市民プールへは、こちらでお降りください。"),
    };
    QString line;
    for (int i = 0; line.size() < length; ++i)
        line += parts[i % 5];
    return line.left(length);
}

// From Speak() to the first audio handed to the mixer for a long line, by its length.
void BM_SpeakLongLineToFirstSample(benchmark::State &state)
{
    std::atomic<int> played{0};
    auto engine = JapaneseSpeech::create(countingOutput(&played));
    if (!engine) {
        state.SkipWithError("speech engine unavailable");
        return;
    }
    const QString line = lineOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const int before = played.load();
        engine->Speak(line);
        while (played.load() == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    engine->Stop();
    state.counters["chars"] = static_cast<double>(line.size());
}

// Synthesising a whole line, by its length: the time grows in proportion to the length.
void BM_SynthesizeWholeLine(benchmark::State &state)
{
    std::atomic<int> played{0};
    auto engine = JapaneseSpeech::create(countingOutput(&played));
    if (!engine) {
        state.SkipWithError("speech engine unavailable");
        return;
    }
    const QString line = lineOf(static_cast<int>(state.range(0)));
    size_t samples = 0;
    for (auto _ : state)
        samples = engine->synthesizeNow(line).size();
    state.counters["chars"] = static_cast<double>(line.size());
    state.counters["audio_s"] = static_cast<double>(samples) / engine->sampleRate();
}

// The reading front end alone on stop names as an imported route speaks them: feed readings in
// kana and kanji names, each in the next-stop sentence.
void BM_ReadingOfStopNames(benchmark::State &state)
{
    auto engine = JapaneseSpeech::create(SpeechOutput{});
    if (!engine) {
        state.SkipWithError("speech engine unavailable");
        return;
    }
    const QStringList names = {
        QStringLiteral("はちのへ"),         QStringLiteral("クマモトエキマエ"),
        QStringLiteral("コウツウセンター"), QStringLiteral("ちゅうおうえき"),
        QStringLiteral("六本木一丁目"),     QStringLiteral("県立盲学校前"),
        QStringLiteral("市役所前（熊本）"), QStringLiteral("上塚原"),
        QStringLiteral("中央小前"),         QStringLiteral("会社下"),
        QStringLiteral("水前寺公園前"),     QStringLiteral("しらはま"),
    };
    qsizetype kana = 0;
    for (auto _ : state)
        for (const QString &name : names)
            kana += engine->reading(QStringLiteral("次は、%1です。").arg(name)).size();
    benchmark::DoNotOptimize(kana);
    state.SetItemsProcessed(state.iterations() * names.size());
}

} // namespace

BENCHMARK(BM_ReadingOfStopNames)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_SpeakLongLineToFirstSample)
    ->Arg(100)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SynthesizeWholeLine)
    ->Arg(100)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_InitSpeech)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SpeakToFirstSample)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The very first start, espeak-ng included, measured once.
    {
        std::atomic<int> played{0};
        QElapsedTimer t;
        t.start();
        auto engine = JapaneseSpeech::create(countingOutput(&played));
        std::printf("first InitSpeech in the process (espeak-ng start included): %.1f ms\n",
                    static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
