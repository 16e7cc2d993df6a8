// The display panel's start-up pieces, on the offscreen platform: its constructor (every cell,
// label and the stop-name display, the built-in picture already at hand), the built-in picture as
// the program gets it, and the same picture painted from the layout at each zoom. With --first it
// times only the first panel of the process (fonts and picture not yet loaded), as at start.

#include "panel/Form1.h"
#include "panel/PanelPicture.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>

#include <benchmark/benchmark.h>

namespace {

void BM_PanelConstructor(benchmark::State &state)
{
    (void)panelpicture::builtInPicture();
    for (auto _ : state) {
        Form1 panel;
        benchmark::DoNotOptimize(&panel);
    }
}
BENCHMARK(BM_PanelConstructor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// What the first panel of a process pays for its picture.
void BM_BuiltInPictureAtStart(benchmark::State &state)
{
    for (auto _ : state) {
        QImage picture = panelpicture::loadBuiltInPicture();
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_BuiltInPictureAtStart)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_PaintBuiltInPicture(benchmark::State &state)
{
    const auto scale = static_cast<qreal>(state.range(0));
    for (auto _ : state) {
        QImage picture = panelpicture::paintBuiltInPicture(scale);
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_PaintBuiltInPicture)
    ->DenseRange(1, 4)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::installFontSubstitutions();
    // --first: the first panel of a fresh process, picture and fonts not yet loaded, as at start.
    if (argc > 1 && std::strcmp(argv[1], "--first") == 0) {
        QElapsedTimer timer;
        timer.start();
        Form1 panel;
        std::printf("first panel constructor: %.2f ms\n", static_cast<double>(timer.nsecsElapsed()) / 1e6);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
