#pragma once

#include <QImage>
#include <QString>

#include <functional>

class Board;
class QCommandLineParser;

// The program's run and recording commands, dispatched from main():
//   miratos --render RUN -o OUT [--zoom 1..4] [--fps 30|60] [--settings FILE]
//   miratos --play RUN
// and the live recording of the display panel's context menu.
namespace record {

// True when the arguments hold --render or --play.
bool isRunCommand(int argc, char **argv);
// Runs the command (it makes its own QApplication); the program's exit status.
int runCommand(int argc, char **argv);
// Adds the commands' options to a parser, for the program's --help. The short "-o" is left out
// when withShortOutput is false (the parser has one already, for --speak).
void addRunOptions(QCommandLineParser &parser, bool withShortOutput);

class VirtualRun;

// A render as `miratos --render` asks for it.
struct RenderRequest {
    QString run;
    QString output;
    int fps = 60;
    int zoom = 0;     // 0: the settings' own
    QString settings; // empty: the board's own settings file
    // Called with each frame as it is captured, and at the end with the board as the run left it
    // (tests compare the board with what was written).
    std::function<void(Board &, qint64 index, const QImage &frame)> onFrame;
    std::function<void(Board &, VirtualRun &)> onFinished;
};
// Renders in this process, on the offscreen board of a QApplication that exists; messages go to
// standard error. The exit status: 0 done, 1 failed (nothing left behind), 2 a bad request or run
// file, 130 interrupted.
int renderRun(const RenderRequest &request);

// Adds "録画開始…" and "録画停止" to the display panel's context menu. The recorder lives with the
// board's panel.
void installLiveRecording(Board &board);

} // namespace record
