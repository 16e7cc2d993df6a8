#pragma once

#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

class Board;
class QWidget;

namespace wmtest {

// Skips the test when no window manager could be started (the reason comes from
// scripts/with-openbox.sh); fails it when the suite was started without one on another platform.
void requireWindowManager();

// Waits until the window is shown, exposed, framed by the window manager (unless it is
// frameless) and its place has not changed for a while. False on timeout.
bool settle(QWidget *window);

// The program's start: fresh records, the settings file read, both windows placed and settled;
// closing the control panel does not end the test program. Empty, with a failure recorded, when a
// window never settles.
std::unique_ptr<Board> startBoard();

// The window's frame on the screen as the X server has it, from the window manager's frame
// window (the client window for a frameless one).
QRect serverFrame(QWidget *window);

// Runs a command line and returns its exit status; -1 when it cannot be started.
int run(const QString &program, const QStringList &arguments);

} // namespace wmtest
