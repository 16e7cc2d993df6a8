// The backlight switch by real key events from the X server: the control panel is activated by
// the window manager and the keys are typed with xdotool into the focused button. F5, F6 and F7
// choose the mode and Shift+Space presses the focused button; the arrow keys and Space are the
// board's stepping keys, so on a backlight button they switch nothing.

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
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// One row of the table below. from and focus both index Option4: the mode chosen before typing,
// and the button that holds the focus while the keys arrive. They differ where a key must act on a
// button that is not selected.
struct KeyCase {
    const char *name;
    int from;
    int focus;
    QStringList keys; // xdotool key names, typed one after the other
    int expectedMode;
    // Counts the background changes after the starting mode is in place, so a mode that is set
    // twice fails even though the final picture is right.
    int expectedSwitches;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase.
void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << c.name;
}

// One distinct solid colour per mode, so a single pixel tells which picture is shown. The
// comparison is exact, which works because the pictures are saved as BMP, without lossy
// compression.
const QRgb kModeColour[3] = {qRgb(10, 10, 10), qRgb(200, 0, 0), qRgb(0, 0, 200)};

class BacklightKeys : public wmtest::BoardInFolder<::testing::TestWithParam<KeyCase>> {
protected:
    void SetUp() override
    {
        BoardInFolder::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A failed assertion inside start() leaves only start(); this wrapper ends SetUp() too,
        // before the null board is used.
        ASSERT_NO_FATAL_FAILURE(start());
        frmOption &o = board->optionsDialog();
        o.Option3[1]->setChecked(true);
        // The Option3 button to check for each mode: mode 0 uses button 6, mode 1 button 2 and
        // mode 2 button 5. The text fields are indexed by the mode itself.
        static const int userOption[3] = {6, 2, 5};
        for (int m = 0; m < 3; ++m) {
            QImage picture(548, 286, QImage::Format_RGB32);
            picture.fill(kModeColour[m]);
            const QString path = QDir(folder).filePath(QStringLiteral("mode%1.bmp").arg(m));
            ASSERT_TRUE(picture.save(path));
            o.Option3[static_cast<std::size_t>(userOption[m])]->setChecked(true);
            o.txtSelectPanel[static_cast<std::size_t>(m)]->setText(path);
        }
        // Has to follow the loop: up to here the choices and paths exist only in the dialog's
        // controls, and this copies them into the board's options.
        takeOptions();
    }

    // Tells the mode from the picture itself, independently of the selected button. Any colour
    // other than the three gives -1, so a foreign picture cannot pass for a mode.
    int shownMode() const
    {
        const QRgb pixel = board->panel().backgroundPicture().pixel(10, 10);
        for (int m = 0; m < 3; ++m) {
            if (pixel == kModeColour[m])
                return m;
        }
        return -1;
    }

    // As members these two exist before SetUp() starts the board and outlive it, since TearDown()
    // destroys the board first.
    platform::FakeClock clock;
    platform::MessageBoxRecorder messages;
};

TEST_P(BacklightKeys, SwitchOncePerChange)
{
    const KeyCase &c = GetParam();
    frmCtl &ctl = board->control();
    ctl.Option4[static_cast<std::size_t>(c.from)]->setChecked(true);
    // setChecked() does not emit clicked(), so the handler is called directly to bring up the
    // starting picture.
    ctl.Option4_Click(c.from);
    ASSERT_EQ(shownMode(), c.from);

    // run() blocks without running the event loop, so the widget learns of its activation only in
    // the qWaitFor() below. The key command names no window, so the keys go to whichever window
    // has the X focus; hence the activation first.
    ASSERT_EQ(
        wmtest::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                                QString::number(ctl.winId())}),
        0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctl.isActiveWindow(); }, 3000)) << "the control panel is active";
    QWidget *focus = ctl.Option4[static_cast<std::size_t>(c.focus)];
    // hasFocus() can become true only in an active window, so this follows the activation.
    focus->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focus->hasFocus(); }, 3000));

    // Created after the starting mode was set, so that change is not counted.
    QSignalSpy switches(&board->panel(), &Form1::backgroundPictureChanged);
    for (const QString &key : c.keys) {
        // An exit status of 0 says only that xdotool sent the key, not that the panel has handled
        // it.
        ASSERT_EQ(wmtest::run(QStringLiteral("xdotool"), {QStringLiteral("key"), key}), 0);
        // Until the key has arrived and moved the focus or the selection.
        QTest::qWait(150);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return ctl.selectedBacklight() == c.expectedMode; }, 2000))
        << "selected " << ctl.selectedBacklight();
    // Where no switch is expected, the wait above succeeds at once. This pause gives an unwanted
    // or second switch time to reach the picture and the counter.
    QTest::qWait(100);
    EXPECT_EQ(shownMode(), c.expectedMode) << "picture on the board";
    EXPECT_EQ(switches.count(), c.expectedSwitches);
    EXPECT_TRUE(messages.entries().isEmpty());
}

// F6 then F7 from mode 0 goes 0, 1, 2 and so counts two switches. Right and plain Space would move
// or set the selection in an ordinary Qt radio group, so those rows expect mode 0 and no switch.
// Shift+Space on button 2 switches once, while on the already selected button 1 it must not load
// the picture again.
INSTANTIATE_TEST_SUITE_P(Cases, BacklightKeys,
                         ::testing::Values(KeyCase{.name = "F6FromOff",
                                                   .from = 0,
                                                   .focus = 0,
                                                   .keys = {QStringLiteral("F6")},
                                                   .expectedMode = 1,
                                                   .expectedSwitches = 1},
                                           KeyCase{.name = "F6F7FromOff",
                                                   .from = 0,
                                                   .focus = 0,
                                                   .keys = {QStringLiteral("F6"), QStringLiteral("F7")},
                                                   .expectedMode = 2,
                                                   .expectedSwitches = 2},
                                           KeyCase{.name = "F6FromOn2",
                                                   .from = 2,
                                                   .focus = 2,
                                                   .keys = {QStringLiteral("F6")},
                                                   .expectedMode = 1,
                                                   .expectedSwitches = 1},
                                           KeyCase{.name = "RightOnOffIsNoSwitch",
                                                   .from = 0,
                                                   .focus = 0,
                                                   .keys = {QStringLiteral("Right")},
                                                   .expectedMode = 0,
                                                   .expectedSwitches = 0},
                                           KeyCase{.name = "SpaceOnOn2IsNoSwitch",
                                                   .from = 0,
                                                   .focus = 2,
                                                   .keys = {QStringLiteral("space")},
                                                   .expectedMode = 0,
                                                   .expectedSwitches = 0},
                                           KeyCase{.name = "ShiftSpaceOnOn2",
                                                   .from = 0,
                                                   .focus = 2,
                                                   .keys = {QStringLiteral("shift+space")},
                                                   .expectedMode = 2,
                                                   .expectedSwitches = 1},
                                           KeyCase{.name = "ShiftSpaceOnTheSelectedButton",
                                                   .from = 1,
                                                   .focus = 1,
                                                   .keys = {QStringLiteral("shift+space")},
                                                   .expectedMode = 1,
                                                   .expectedSwitches = 0}),
                         [](const ::testing::TestParamInfo<KeyCase> &param) {
                             // The name becomes part of the test's name, as in
                             // Cases/BacklightKeys.SwitchOncePerChange/F6FromOff, so it must be
                             // unique and hold only letters, digits and underscores.
                             return std::string(param.param.name);
                         });

} // namespace
