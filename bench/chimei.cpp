// Timing of the stop-name display: an eight-character name with the glyph samples cached and
// without them, one cell, one scroll frame at x1 and x4, and (with --scroll-cpu[=SECONDS] and
// optionally --zoom=N) the processor share, the frame rate and the pixels a second of a long name
// scrolling at Speed 200 in a shown window.

#include "platform/Fonts.h"
#include "platform/ModalInput.h"
#include "widgets/ChimeiCtl_DX.h"

#include "PaintCounter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const QString kEight = QStringLiteral("市役所前駅東口行");

void BM_SetChimeiWarm(benchmark::State &state)
{
    ChimeiCtl_DX w;
    w.setTsugiwaMode(static_cast<qint16>(state.range(0)));
    w.SetChimei(kEight);
    for (auto _ : state)
        w.SetChimei(kEight);
}
BENCHMARK(BM_SetChimeiWarm)
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_SetChimeiCold(benchmark::State &state)
{
    ChimeiCtl_DX w;
    w.setTsugiwaMode(static_cast<qint16>(state.range(0)));
    w.SetChimei(kEight);
    for (auto _ : state) {
        state.PauseTiming();
        chimei::clearGlyphCache();
        state.ResumeTiming();
        w.SetChimei(kEight);
    }
}
BENCHMARK(BM_SetChimeiCold)
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_DrawDot54Warm(benchmark::State &state)
{
    ChimeiCtl_DX w;
    w.DrawDot54(0, 0, QStringLiteral("駅"));
    for (auto _ : state)
        w.DrawDot54(0, 0, QStringLiteral("駅"));
}
BENCHMARK(BM_DrawDot54Warm)->Unit(benchmark::kMicrosecond);

const QString kLong = QStringLiteral("次の停留所は市役所前、市民病院へおいでの方はこちらです");

// One frame of a long name scrolling at Speed 200 in a shown display at a zoom (the argument):
// the step, the canvas moved, and the display painted on the screen's backing store. The frame
// timer runs one such frame every 16 ms, so the processor share is this time / 16 ms.
void BM_ScrollFrameZoomed(benchmark::State &state)
{
    ChimeiCtl_DX w;
    w.readProperties({{QStringLiteral("ForeColor"), 8438015}});
    w.setZoom(static_cast<int>(state.range(0)));
    w.setSpeed(200);
    w.setScrollStartWait(0);
    w.show();
    w.SetChimei(kLong);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    PaintCounter counter;
    w.Picture1->installEventFilter(&counter);
    for (auto _ : state) {
        w.advanceScroll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
    }
    if (counter.paints == 0)
        state.SkipWithError("the display was not painted");
    state.counters["paints_per_frame"] =
        static_cast<double>(counter.paints) / static_cast<double>(state.iterations());
    w.SetChimei(QStringLiteral("駅"));
}
BENCHMARK(BM_ScrollFrameZoomed)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int scrollCpu(double seconds, int zoom)
{
    ChimeiCtl_DX w;
    w.readProperties({{QStringLiteral("ForeColor"), 8438015}});
    w.setZoom(zoom);
    w.setSpeed(200);
    w.setTsugiwaMode(1);
    w.show();
    w.SetChimei(kLong);
    if (!w.isScrolling()) {
        std::fprintf(stderr, "the name does not scroll\n");
        return 1;
    }
    QEventLoop loop;
    const double before = cpuSeconds();
    const quint64 stepsBefore = w.scrollSteps();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    const double used = cpuSeconds() - before;
    const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;
    const double steps = static_cast<double>(w.scrollSteps() - stepsBefore);
    std::printf("scroll at Speed 200, zoom x%d, for %.1f s: %.3f s of processor time, %.2f %% of one core"
                " (canvas now at x = %d of width %d)\n",
                zoom, seconds, used, 100.0 * used / seconds, w.Picture1->x(), w.Picture1->width());
    // One step per frame: the frame timer's rate and, at 2 pixels a step, the speed on screen.
    std::printf("frames taken: %.1f a second (a frame every %.1f ms), %.0f pixels a second\n",
                steps / elapsed, 1000.0 * elapsed / steps, 2.0 * steps / elapsed);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    double scrollSeconds = 0;
    int scrollZoom = 1;
    for (int i = 1; i < argc;) {
        if (std::strncmp(argv[i], "--scroll-cpu", 12) == 0)
            scrollSeconds = argv[i][12] == '=' ? std::atof(argv[i] + 13) : 10.0;
        else if (std::strncmp(argv[i], "--zoom=", 7) == 0)
            scrollZoom = std::atoi(argv[i] + 7);
        else {
            ++i;
            continue;
        }
        for (int k = i; k + 1 < argc; ++k)
            argv[k] = argv[k + 1];
        --argc;
    }
    QApplication app(argc, argv);
    platform::installFontSubstitutions();
    platform::installModalInput();
    if (scrollSeconds > 0)
        return scrollCpu(scrollSeconds, scrollZoom);
    {
        // The very first name of the process also loads the faces.
        ChimeiCtl_DX first;
        QElapsedTimer t;
        t.start();
        first.SetChimei(kEight);
        std::printf("first SetChimei of the process (faces loaded): %.3f ms\n", t.nsecsElapsed() / 1e6);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
