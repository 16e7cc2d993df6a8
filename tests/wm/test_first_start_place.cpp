// The demo's settings, written by demo_settings without any display (as ./run.sh may run it), leave
// the windows' places to the first start: on this screen the control panel stands at the bottom-right
// corner of the screen the board starts on, and the next start finds it where the first one left it.

#include "TestSupport.h"
#include "WmSupport.h"

#include "control/Board.h"
#include "control/frmCtl.h"
#include "FakeClock.h"
#include "MessageBoxRecorder.h"
#include "settingsfile/mdlIniIoEx.h"

#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>

namespace {

class FirstStartPlace : public wmtest::BoardInFolder<> {
protected:
    platform::FakeClock clock;
    platform::MessageBoxRecorder messages;
};

TEST_F(FirstStartPlace, TheControlPanelGoesToTheCornerOfTheScreenItStartsOn)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(var));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(MIRATOS_BINARY_DIR_TESTS "/bin/demo_settings"), {mdlIniIoEx::settingsPath()});
    ASSERT_TRUE(tool.waitForFinished(20000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    ASSERT_NO_FATAL_FAILURE(start());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = wmtest::serverFrame(&board->control());
    EXPECT_EQ(frame.bottomRight(), screen.bottomRight())
        << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
        << " on " << screen.width() << "x" << screen.height();

    // Saved where it stands, and found there again.
    const QPoint first = board->control().frameGeometry().topLeft();
    ASSERT_NO_FATAL_FAILURE(close());
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(board->control().frameGeometry().topLeft(), first);
}

} // namespace
