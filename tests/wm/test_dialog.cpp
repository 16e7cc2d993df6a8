// The modal options dialog under a window manager: it offers no minimise or maximise, it is the
// control panel's transient, and one that was minimised anyway comes back when the operator
// activates the control panel or clicks either window or the control panel's title bar, instead of
// leaving every window disabled.

#include "TestSupport.h"
#include "WmSupport.h"

#include "control/Board.h"
#include "control/frmCtl.h"
#include "panel/Form1.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Time.h"
#include "optionsdialog/frmOption.h"
#include "settingsfile/mdlIniIoEx.h"
#include "FakeClock.h"
#include "MessageBoxRecorder.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// Drives the options dialog through a real window manager and X server and checks that it cannot
// leave the application stuck behind it. OptionsDialog::whileOpen opens the dialog, which holds
// the caller in its modal event loop, while a zero timer queued beforehand runs the test's body
// inside that loop and then closes the dialog. One test reads the dialog's flags and X properties;
// the parameterised one minimises the dialog, activates one of the two other windows as its
// DialogCase says and waits for the dialog to return. The window manager answers requests later,
// so window states are polled rather than read once.
enum class Minimise { ByQt, ByWindowManager };
// The first two ask for activation outright, one from outside through xdotool and one by Qt calls
// in this process. The three clicks only press a mouse button at a place on the screen and request
// nothing.
enum class Activate {
    ControlPanelByWindowManager,
    ControlPanelByQt,
    // Real clicks from the X server (xdotool): inside a window, or on the control panel's title bar.
    ClickControlPanel,
    ClickControlPanelTitleBar,
    ClickDisplayPanel,
};

// One way of minimising paired with one way of coming back. The name becomes the test's suffix, so
// it has to be unique and made of letters, digits and underscores only.
struct DialogCase {
    const char *name;
    Minimise minimise;
    Activate activate;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DialogCase; without it a failing case would be printed as raw bytes.
void PrintTo(const DialogCase &c, std::ostream *os)
{
    *os << c.name;
}

class OptionsDialog : public wmtest::BoardInFolder<> {
protected:
    void SetUp() override
    {
        BoardInFolder::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it is
        // checked here before start() is tried.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(start());
    }

    // Opens the dialog with "設定..." and runs body while it is shown; then presses "OK", or
    // hides it if body left it in a state where "OK" cannot be reached. True when the dialog
    // closed and the two windows were enabled again.
    bool whileOpen(const std::function<void(frmOption &)> &body)
    {
        frmOption &dialog = board->optionsDialog();
        bool ran = false;
        // Has to be queued before the click below: that call does not return until the dialog
        // closes, so only the dialog's own event loop can fire the timer. Capturing the locals by
        // reference works because this frame is still waiting in that call.
        QTimer::singleShot(0, [&] {
            ran = true;
            // A dialog that never settles is recorded as a failure without leaving the lambda, so
            // the closing steps below still run and the modal loop ends. A failed ASSERT inside
            // body likewise returns only from body.
            if (wmtest::settle(&dialog))
                body(dialog);
            else
                ADD_FAILURE() << "the dialog did not appear: visible " << dialog.isVisible() << ", exposed "
                              << (dialog.windowHandle() != nullptr && dialog.windowHandle()->isExposed())
                              << ", frame " << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y()
                              << ", client " << dialog.geometry().x() << "," << dialog.geometry().y()
                              << ", on the server " << wmtest::serverFrame(&dialog).x() << ","
                              << wmtest::serverFrame(&dialog).y() << " "
                              << wmtest::serverFrame(&dialog).width() << "x"
                              << wmtest::serverFrame(&dialog).height();
            // "OK" is pressed only on an active dialog; one that is still minimised or behind
            // another window is closed by done() below, since otherwise the modal loop would hold
            // the test forever.
            if (dialog.isVisible() && dialog.isActiveWindow())
                QTest::mouseClick(dialog.Command4, Qt::LeftButton);
            if (dialog.isVisible())
                dialog.done(0);
        });
        board->control().Command4_Click();
        // ran guards against a click that returned without ever entering an event loop: the timer
        // would not have fired and body would not have been run.
        return ran && !dialog.isVisible() && board->control().isEnabled() && board->panel().isEnabled();
    }

    // The client window's place on the screen, from the X server.
    static QRect serverClient(QWidget *window)
    {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"),
                      {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                       QString::number(window->winId())});
        xdotool.waitForFinished(5000);
        int x = 0, y = 0, width = 0, height = 0;
        // The --shell output is one KEY=value pair per line, so "X=120" gives 120. Lines with
        // other keys are parsed too but match no branch, and if the tool prints nothing the result
        // is an empty rectangle at 0,0.
        for (const QString &line : QString::fromLocal8Bit(xdotool.readAllStandardOutput()).split(u'\n')) {
            const int value = line.section(u'=', 1).toInt();
            if (line.startsWith(QLatin1String("X=")))
                x = value;
            else if (line.startsWith(QLatin1String("Y=")))
                y = value;
            else if (line.startsWith(QLatin1String("WIDTH=")))
                width = value;
            else if (line.startsWith(QLatin1String("HEIGHT=")))
                height = value;
        }
        return QRect(x, y, width, height);
    }

    // Returns xprop's whole line, name included, for the caller to take apart. The trimming
    // matters: without it the line break at the end would defeat the endsWith() check on the
    // owner's id.
    QString property(QWidget *window, const char *name)
    {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), QString::number(window->winId()), QString::fromLatin1(name)});
        xprop.waitForFinished(5000);
        return QString::fromLocal8Bit(xprop.readAllStandardOutput()).trimmed();
    }

    // Both exist before SetUp calls start() and are destroyed only after TearDown, so they span
    // the whole life of the board.
    platform::FakeClock clock;
    platform::MessageBoxRecorder messages;
};

TEST_F(OptionsDialog, OffersNoMinimiseOrMaximiseAndBelongsToTheControlPanel)
{
    EXPECT_TRUE(whileOpen([&](frmOption &dialog) {
        EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(dialog.windowHandle()->transientParent(), board->control().windowHandle());
        // What the window manager reads: the owner, and the functions offered (Motif hints:
        // flags, functions, decorations, ...; minimise 0x8 and maximise 0x10 among functions).
        EXPECT_TRUE(property(&dialog, "WM_TRANSIENT_FOR")
                        .endsWith(QStringLiteral("0x%1").arg(board->control().winId(), 0, 16)))
            << property(&dialog, "WM_TRANSIENT_FOR").toStdString();
        // The line has the form "name = 0x3, 0x24, ...", so the text after "=" is split at the
        // commas. A property that is not set has no "=" in its line and yields a single empty
        // value, which the size check below turns into a failure.
        const QString motif = property(&dialog, "_MOTIF_WM_HINTS");
        const QStringList values = motif.section(QLatin1Char('='), 1).split(QLatin1Char(','));
        ASSERT_GE(values.size(), 3) << motif.toStdString();
        bool ok = false;
        const uint flags = values[0].trimmed().toUInt(&ok, 16);
        ASSERT_TRUE(ok) << motif.toStdString();
        const uint functions = values[1].trimmed().toUInt(&ok, 16);
        ASSERT_TRUE(ok) << motif.toStdString();
        EXPECT_TRUE(flags & 0x1) << "the functions are given";
        // This bit reverses the meaning of the others: when it is set, the listed functions are
        // the ones taken away. Only with it clear do the next two checks mean "not offered". A
        // value of 0x24, for example, is 0x20 + 0x4 and passes all three.
        EXPECT_FALSE(functions & 0x1) << "not all functions";
        EXPECT_FALSE(functions & 0x8) << "no minimise";
        EXPECT_FALSE(functions & 0x10) << "no maximise";
        EXPECT_FALSE(board->control().isEnabled());
        EXPECT_FALSE(board->panel().isEnabled());
    }));
}

// The parameter comes in through WithParamInterface, so that OptionsDialog itself stays a plain
// fixture for TEST_F and both tests share whileOpen.
class MinimisedOptionsDialog : public OptionsDialog, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(MinimisedOptionsDialog, ComesBackWhenItsOwnerIsActivated)
{
    const DialogCase &c = GetParam();
    EXPECT_TRUE(whileOpen([&](frmOption &dialog) {
        if (c.minimise == Minimise::ByQt)
            dialog.showMinimized();
        else
            EXPECT_EQ(wmtest::run(QStringLiteral("xdotool"),
                                  {QStringLiteral("windowminimize"), QString::number(dialog.winId())}),
                      0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isMinimized(); }, 8000))
            << "the dialog was minimised";
        // isMinimized() alone is not enough, as showMinimized() sets Qt's own state before the
        // window manager has acted. Waiting for the window to be unexposed makes sure that the
        // recovery below starts from a dialog that is really gone from the screen.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.windowHandle()->isExposed(); }, 8000));
        // Nothing else is usable meanwhile.
        EXPECT_FALSE(board->control().isEnabled());
        EXPECT_FALSE(board->panel().isEnabled());

        switch (c.activate) {
        case Activate::ControlPanelByWindowManager:
            EXPECT_EQ(wmtest::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"),
                                                              QString::number(board->control().winId())}),
                      0);
            break;
        case Activate::ControlPanelByQt:
            board->control().showNormal();
            board->control().raise();
            board->control().activateWindow();
            break;
        case Activate::ClickControlPanel:
        case Activate::ClickControlPanelTitleBar:
        case Activate::ClickDisplayPanel: {
            QWidget *window = c.activate == Activate::ClickDisplayPanel
                                  ? static_cast<QWidget *>(&board->panel())
                                  : &board->control();
            // Both places as the X server has them (Qt may not have heard of the last move yet).
            QRect frame, client;
            // A title bar is taken to be there once the frame starts more than 4 pixels above the
            // client area: tops of 100 and 124 pass, 100 and 104 do not. The frameless display
            // panel passes at once. On success frame and client hold the very values that passed,
            // and the click is worked out from them; with 100 and 124 the title bar is hit at y =
            // 112.
            const bool framed = QTest::qWaitFor(
                [&] {
                    frame = wmtest::serverFrame(window);
                    client = serverClient(window);
                    return c.activate == Activate::ClickDisplayPanel || frame.top() < client.top() - 4;
                },
                3000);
            ASSERT_TRUE(framed) << "the control panel has a title bar: frame top " << frame.top()
                                << ", client top " << client.top();
            // The middle of the client area, or of the strip above it that the frame draws.
            const QPoint at = c.activate == Activate::ClickControlPanelTitleBar
                                  ? QPoint(frame.center().x(), (frame.top() + client.top()) / 2)
                                  : client.center();
            // One xdotool command moves and clicks, and --sync holds the click back until the
            // pointer has moved.
            EXPECT_EQ(
                wmtest::run(QStringLiteral("xdotool"),
                            {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                             QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}),
                0);
            break;
        }
        }
        // All three have to hold at the same moment: a dialog that is restored but covered, or
        // shown without the focus, would still keep the operator from going on.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !dialog.isMinimized() && dialog.windowHandle()->isExposed() && dialog.isActiveWindow();
            },
            8000))
            << "minimised " << dialog.isMinimized() << ", exposed " << dialog.windowHandle()->isExposed()
            << ", active " << dialog.isActiveWindow();
        EXPECT_TRUE(dialog.isVisible());
    })) << "the dialog closed with OK and both windows work again";
}

// Seven of the ten possible pairs: each way of activating is tried at least once, and activation
// by the window manager and the click on the control panel are tried after both ways of
// minimising.
INSTANTIATE_TEST_SUITE_P(
    Cases, MinimisedOptionsDialog,
    ::testing::Values(DialogCase{.name = "QtMinimisesWindowManagerActivatesControlPanel",
                                 .minimise = Minimise::ByQt,
                                 .activate = Activate::ControlPanelByWindowManager},
                      DialogCase{.name = "WindowManagerMinimisesAndActivatesControlPanel",
                                 .minimise = Minimise::ByWindowManager,
                                 .activate = Activate::ControlPanelByWindowManager},
                      DialogCase{.name = "QtMinimisesAndActivatesControlPanel",
                                 .minimise = Minimise::ByQt,
                                 .activate = Activate::ControlPanelByQt},
                      DialogCase{.name = "WindowManagerMinimisesClickOnControlPanel",
                                 .minimise = Minimise::ByWindowManager,
                                 .activate = Activate::ClickControlPanel},
                      DialogCase{.name = "WindowManagerMinimisesClickOnTitleBar",
                                 .minimise = Minimise::ByWindowManager,
                                 .activate = Activate::ClickControlPanelTitleBar},
                      DialogCase{.name = "WindowManagerMinimisesClickOnDisplayPanel",
                                 .minimise = Minimise::ByWindowManager,
                                 .activate = Activate::ClickDisplayPanel},
                      DialogCase{.name = "QtMinimisesClickOnControlPanel",
                                 .minimise = Minimise::ByQt,
                                 .activate = Activate::ClickControlPanel}),
    [](const ::testing::TestParamInfo<DialogCase> &param) { return std::string(param.param.name); });

} // namespace
