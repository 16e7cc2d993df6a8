#pragma once

#include "control/Board.h"
#include "control/frmCtl.h"
#include "optionsdialog/frmOption.h"
#include "platform/Files.h"
#include "TestSupport.h"

#include <QRect>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include <sys/types.h>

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

// The real program copied into folder, with the demo's settings file beside it, where the copy
// keeps its settings; the copy's path, or empty with a failure recorded.
QString copyProgramWithDemoSettings(const QString &folder);

// The first visible window whose name matches the pattern (xdotool's id), empty while none.
QString visibleWindow(const QString &namePattern);

// A program started as a child of the test, killed and reaped at the end unless reaped before
// (pid set to -1).
struct ChildProgram {
    ChildProgram() = default;
    ChildProgram(const ChildProgram &) = delete;
    ChildProgram &operator=(const ChildProgram &) = delete;
    ~ChildProgram();
    // Starts program with the test's environment; false when it cannot be started.
    bool start(const QString &program);

    pid_t pid = -1;
};

// A case with a board of its own: a fresh program folder (where its settings file lives), the
// board started in it with start() and shut down with close(), as the operator does. Base is
// ::testing::Test or a ::testing::TestWithParam. A derived SetUp() calls this one first and
// returns when the case was skipped or failed.
template <class Base = ::testing::Test> class BoardInFolder : public Base {
protected:
    void SetUp() override
    {
        requireWindowManager();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        folder = testsupport::tempFolder();
        platform::setProgramPathOverride(folder + QStringLiteral("/miratos"));
    }
    void TearDown() override
    {
        board.reset();
        platform::setProgramPathOverride(QString());
    }

    void start()
    {
        board = startBoard();
        ASSERT_NE(board, nullptr);
    }
    // The operator closes the control panel and confirms: the settings file is written.
    void close()
    {
        ASSERT_TRUE(board->control().close());
        board.reset();
        QTest::qWait(20);
    }

    QString folder;
    // The dialog's controls into the board's options, as its "OK" copies them.
    void takeOptions() { board->optionsDialog().GetOptionInfo(board->optionValues()); }

    std::unique_ptr<Board> board;
};

} // namespace wmtest
