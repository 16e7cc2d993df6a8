#pragma once

class Board;

// The program's run and recording commands, dispatched from main():
//   miratos --render RUN -o OUT [--zoom 1..4] [--fps 30|60] [--settings FILE]
//   miratos --play RUN
// and the live recording of the display panel's context menu.
namespace record {

// True when the arguments hold --render or --play.
bool isRunCommand(int argc, char **argv);
// Runs the command (it makes its own QApplication); the program's exit status.
int runCommand(int argc, char **argv);

// Adds "録画開始…" and "録画停止" to the display panel's context menu. The recorder lives with the
// board's panel.
void installLiveRecording(Board &board);

} // namespace record
