// Rendering a run file to a video: seconds of video made per second of wall time, for the .mp4 at
// x1 and x3 and 60 fps, on the demo's route 57 (route setting, then a step and an announcement
// every 10 s: chimes, speech and the stop name drawn and scrolled). The counter "speed" is the
// figure; "cores" is how many processors the program may use (taskset -c 0,1 gives 2).
//
// The live recording goal (x3, 60 fps, 5 minutes without a late frame) is measured by
// BM_LiveRecording: the board shown on the offscreen platform, a step every 10 s, frames taken by
// the recorder's own timer; "late" is the count the recorder shows when it stops.

#include "control/Board.h"
#include "control/SettingsIo.h"
#include "control/frmCtl.h"
#include "panel/Form1.h"
#include "MessageBoxRecorder.h"
#include "platform/SafeWrite.h"
#include "record/Commands.h"
#include "record/LiveRecorder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <sched.h>

namespace {

QTemporaryDir *g_folder = nullptr;
QString g_settings;

int cores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return QThread::idealThreadCount();
    return CPU_COUNT(&set);
}

QString runOf(int seconds)
{
    QByteArray text = "0 R 5 7 Enter\n5 A\n";
    for (int t = 10; t < seconds; t += 10)
        text += QByteArray::number(t) + " Right A\n";
    text += QByteArray::number(seconds) + " end\n";
    const QString path = g_folder->filePath(QStringLiteral("run-%1.txt").arg(seconds));
    platform::writeDocument(path, text);
    return path;
}

void BM_RenderMp4(benchmark::State &state)
{
    const int zoom = int(state.range(0));
    const int seconds = int(state.range(1));
    record::RenderRequest request;
    request.run = runOf(seconds);
    request.output = g_folder->filePath(QStringLiteral("bench.mp4"));
    request.fps = 60;
    request.zoom = zoom;
    request.settings = g_settings;
    double wall = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (record::renderRun(request) != 0)
            state.SkipWithError("the render failed");
        wall += double(timer.nsecsElapsed()) / 1e9;
    }
    state.counters["speed"] = double(seconds) * double(state.iterations()) / wall;
    state.counters["cores"] = cores();
}
BENCHMARK(BM_RenderMp4)
    ->ArgNames({"zoom", "seconds"})
    ->Args({1, 60})
    ->Args({3, 60})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

void BM_LiveRecording(benchmark::State &state)
{
    const int seconds = int(state.range(0));
    for (auto _ : state) {
        Board board;
        board.LoadSettings = [](Board &b) { mdlIniIoEx::LoadSettingsFrom(b, g_settings); };
        board.start();
        board.panel().setZoom(3);
        record::LiveRecorder recorder(board);
        if (!recorder.startRecordingTo(g_folder->filePath(QStringLiteral("live.mp4")))) {
            state.SkipWithError("the recording did not start");
            return;
        }
        QElapsedTimer timer;
        timer.start();
        const auto press = [&board](int key) {
            QCoreApplication::postEvent(&board.control(),
                                        new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
            QCoreApplication::postEvent(&board.control(),
                                        new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
        };
        for (int key : {Qt::Key_R, Qt::Key_5, Qt::Key_7, Qt::Key_Return})
            press(key);
        qint64 nextStep = 10000;
        while (timer.elapsed() < qint64(seconds) * 1000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (timer.elapsed() >= nextStep) {
                press(Qt::Key_Right);
                press(Qt::Key_A);
                nextStep += 10000;
            }
        }
        // The count the recorder shows goes to the counters instead of a box.
        platform::MessageBoxRecorder messages;
        recorder.stopRecording();
        state.counters["late"] = double(recorder.framesLate());
        state.counters["held"] = double(recorder.framesHeld());
        state.counters["frames"] = double(recorder.framesRecorded());
        state.counters["cores"] = cores();
    }
}
BENCHMARK(BM_LiveRecording)->ArgName("seconds")->Arg(60)->Arg(300)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    Board::prepareApplication(app);
    QTemporaryDir folder;
    g_folder = &folder;
    g_settings = folder.filePath(QStringLiteral("demo.in4"));
    QProcess tool;
    tool.start(QStringLiteral(MIRATOS_BINARY_DIR "/bin/demo_settings"), {g_settings});
    tool.waitForFinished(30000);
    // The demo's routes, announcements and sounds are found from its folder.
    QDir::setCurrent(QStringLiteral(MIRATOS_BINARY_DIR "/demo"));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
