// The display panel's menu under a window manager: "常に手前に表示" makes the window manager keep
// the board above, and a zoom grows the frameless window on the screen in place.

#include "TestSupport.h"
#include "WmSupport.h"

#include "control/Board.h"
#include "panel/Form1.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Time.h"
#include "settingsfile/mdlIniIoEx.h"
#include "FakeClock.h"
#include "MessageBoxRecorder.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

class BoardViewWm : public wmtest::BoardInFolder<> {
protected:
    void SetUp() override
    {
        BoardInFolder::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(start());
    }

    // The window manager's state of the window.
    static QString netWmState(QWidget *window)
    {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                              QStringLiteral("_NET_WM_STATE")});
        xprop.waitForFinished(5000);
        return QString::fromLocal8Bit(xprop.readAllStandardOutput()).trimmed();
    }

    // Waits until the window manager's state of the window does (or does not) say "above".
    static bool above(QWidget *window, bool wanted)
    {
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            if (netWmState(window).contains(QLatin1String("_NET_WM_STATE_ABOVE")) == wanted)
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    platform::FakeClock clock;
    platform::MessageBoxRecorder messages;
};

} // namespace

TEST_F(BoardViewWm, AlwaysOnTopIsTheWindowManagersAboveState)
{
    Form1 &panel = board->panel();
    const QRect before = wmtest::serverFrame(&panel);
    panel.alwaysOnTopAction()->trigger();
    ASSERT_TRUE(wmtest::settle(&panel));
    EXPECT_TRUE(above(&panel, true)) << netWmState(&panel).toStdString();
    EXPECT_EQ(wmtest::serverFrame(&panel), before) << "the board stays where it was";

    panel.alwaysOnTopAction()->trigger();
    ASSERT_TRUE(wmtest::settle(&panel));
    EXPECT_TRUE(above(&panel, false)) << netWmState(&panel).toStdString();
}

TEST_F(BoardViewWm, ZoomGrowsTheWindowOnTheScreenInPlace)
{
    Form1 &panel = board->panel();
    const QRect before = wmtest::serverFrame(&panel);
    ASSERT_EQ(before.size(), QSize(548, 286));
    panel.zoomActions()[1]->trigger();
    ASSERT_TRUE(wmtest::settle(&panel));
    EXPECT_EQ(wmtest::serverFrame(&panel), QRect(before.topLeft(), QSize(548 * 2, 286 * 2)));
    panel.zoomActions()[0]->trigger();
    ASSERT_TRUE(wmtest::settle(&panel));
    EXPECT_EQ(wmtest::serverFrame(&panel), before);
}
