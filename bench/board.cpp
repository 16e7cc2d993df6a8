// The board's timing goals: showing a stop (23 fare cells and an 8-character name), also on the
// board zoomed x4 up to the painted window, and the start-up from main to the first painted
// display panel, each on the offscreen platform.
//
// The start-up is measured in child processes of this program (run with --startup-probe), each
// timing itself from the start of main to the end of the display panel's first paint.

#include "control/Board.h"
#include "control/frmCtl.h"
#include "panel/Form1.h"
#include "widgets/M_Degit.h"
#include "route/RouteData.h"

#include "PaintCounter.h"
#include "PanelWidgets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

QString g_self;

// A route of 20 stops with 8-character names and fares in every cell.
void fillRoute(route::RouteState &routeState)
{
    DataIo::ClearRouteTable(routeState.table);
    const QString names[4] = {QStringLiteral("市民会館前停留所"), QStringLiteral("北町三丁目東口前"),
                              QStringLiteral("県立総合病院南口"), QStringLiteral("中央バスターミナ")};
    for (int e = 1; e <= 20; ++e) {
        route::StopRecord &stop = routeState.table[e];
        stop.StopName = names[e % 4];
        stop.TicketNumber = static_cast<qint16>(e);
        for (int k = 1; k <= route::kColumnCount; ++k)
            stop.Columns[k] = static_cast<qint16>(150 + 10 * ((e + k) % 40));
    }
    routeState.StopCount = 20;
    routeState.SectionNumber = 1;
    routeState.CurrentIndex = 0;
    routeState.RouteText = QStringLiteral("1");
}

void BM_DispData(benchmark::State &state)
{
    Board board;
    board.start();
    fillRoute(board.route());
    frmCtl &control = board.control();
    int n = 2;
    for (auto _ : state) {
        control.DispData(n);
        n = n == 20 ? 2 : n + 1;
    }
}
BENCHMARK(BM_DispData)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Paints whatever is left to paint on the shown board (after a stop: the cells and the name that
// changed, at their zoomed size).
void paintPending()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QCoreApplication::processEvents();
}

// A stop shown on the board at a zoom (the argument), up to the board painted on the screen's
// backing store: the 23 cells drawn at the zoomed size, the name's dots, and the paint itself.
void BM_DispDataZoomed(benchmark::State &state)
{
    Board board;
    board.start();
    fillRoute(board.route());
    Form1 &panel = board.panel();
    panel.setZoom(static_cast<int>(state.range(0)));
    paintPending();
    PaintCounter counter;
    testsupport::widgets(panel).Degit[5]->installEventFilter(&counter);
    frmCtl &control = board.control();
    int n = 2;
    for (auto _ : state) {
        control.DispData(n);
        paintPending();
        n = n == 20 ? 2 : n + 1;
    }
    if (counter.paints == 0)
        state.SkipWithError("the board was not painted");
    state.counters["cells_painted_per_stop"] =
        static_cast<double>(counter.paints) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DispDataZoomed)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The whole board painted at once at a zoom, as when it is first shown or uncovered.
void BM_PaintBoardZoomed(benchmark::State &state)
{
    Board board;
    board.start();
    Form1 &panel = board.panel();
    panel.setZoom(static_cast<int>(state.range(0)));
    paintPending();
    PaintCounter counter;
    panel.installEventFilter(&counter);
    for (auto _ : state) {
        panel.update();
        paintPending();
    }
    if (counter.paints == 0)
        state.SkipWithError("the board was not painted");
}
BENCHMARK(BM_PaintBoardZoomed)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_StartUpToFirstPaint(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        child.setProcessEnvironment(env);
        child.start(g_self, {QStringLiteral("--startup-probe")});
        if (!child.waitForFinished(30000) || child.exitCode() != 0) {
            state.SkipWithError("the start-up probe failed");
            return;
        }
        const double ms = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble();
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_StartUpToFirstPaint)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Ends the event loop right after the watched window's first paint has been carried out.
class FirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!painted && event->type() == QEvent::Paint) {
            painted = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        }
        return false;
    }
};

// The program's own start, timed from the top of main.
int startupProbe(int argc, char **argv, const QElapsedTimer &sinceMain)
{
    QApplication app(argc, argv);
    Board::prepareApplication(app);
    Board board;
    FirstPaint watcher;
    board.panel().installEventFilter(&watcher);
    board.start();
    app.exec();
    std::printf("%.3f\n", static_cast<double>(sinceMain.nsecsElapsed()) / 1e6);
    return watcher.painted ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (argc > 1 && std::strcmp(argv[1], "--startup-probe") == 0)
        return startupProbe(argc, argv, sinceMain);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    Board::prepareApplication(app);
    g_self = QCoreApplication::applicationFilePath();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
