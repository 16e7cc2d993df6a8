// The backlight switch follows the selection of its three buttons, however it is made: mouse,
// the keys F5, F6 and F7, Shift+Space on a focused button, the accessibility toggle or a program.
// The board's picture switches exactly once per change and never when the selection stays. The
// arrow keys are the board's stepping keys, also on a focused backlight button.

#include "BoardFixture.h"

#include "TestSupport.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// What the operator does, with the board starting in mode `from` and the button of `focus` focused.
struct KeyCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits and underscores.
    const char *name;
    int from;
    // May differ from the selected button, which shows whether a key acts on the focus or on the
    // selection.
    int focus;
    // Runs once, after the starting mode is set and the focus has arrived.
    std::function<void(frmCtl &)> act;
    int expectedMode;
    // Number of backgroundPictureChanged signals during act; 0 where the mode stays as it was.
    int expectedSwitches;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << c.name;
}

// Indexed by mode. The three must differ, since the colour is all that tells shownMode() which
// picture is up.
const QRgb kModeColour[3] = {qRgb(10, 10, 10), qRgb(200, 0, 0), qRgb(0, 0, 200)};

// Goes through Qt's accessibility interface, as a screen reader would, with no mouse or key event.
// A failed ASSERT leaves only this function; the calling test carries on to its own checks.
void toggleAccessibly(QWidget *button)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->actionInterface(), nullptr);
    const QStringList actions = iface->actionInterface()->actionNames();
    ASSERT_TRUE(actions.contains(QAccessibleActionInterface::toggleAction()))
        << actions.join(u',').toStdString();
    iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
}

// Gives the board a plain one-colour picture per mode, so the mode in effect can be read from a
// pixel of the board and compared with the button that is selected.
class BacklightSelection : public BoardTest, public ::testing::WithParamInterface<KeyCase> {
protected:
    void SetUp() override
    {
        // First, because the board, its options and the temporary folder used below come from it.
        BoardTest::SetUp();
        // Each mode its own picture, so the board shows which mode it switched to.
        options().Option3[1]->setChecked(true);
        takeOptions();
        // For mode m, the Option3 button that is checked along with that mode's picture path: 6
        // for mode 0, 2 for mode 1, 5 for mode 2.
        static const int userOption[3] = {6, 2, 5};
        for (int m = 0; m < 3; ++m) {
            QImage picture(548, 286, QImage::Format_RGB32);
            picture.fill(kModeColour[m]);
            const QString path = QDir(folder).filePath(QStringLiteral("mode%1.bmp").arg(m));
            // BMP keeps the colours exact, which the comparison in shownMode() relies on. If
            // saving fails, SetUp() ends here and the test body does not run.
            ASSERT_TRUE(picture.save(path));
            options().Option3[static_cast<std::size_t>(userOption[m])]->setChecked(true);
            options().txtSelectPanel[static_cast<std::size_t>(m)]->setText(path);
            takeOptions();
        }
        // A widget gets the keyboard focus only in a shown, active window, and the test waits for
        // that focus.
        ctl().show();
        QApplication::setActiveWindow(&ctl());
    }

    // One pixel is enough, as each picture is a single colour: qRgb(200, 0, 0) gives mode 1. A
    // colour that belongs to no mode gives -1, which matches no expected mode.
    int shownMode() const
    {
        const QRgb pixel = board->panel().backgroundPicture().pixel(10, 10);
        for (int m = 0; m < 3; ++m) {
            if (pixel == kModeColour[m])
                return m;
        }
        return -1;
    }
};

// Sets the starting mode and the focus, performs the action, then checks that the selected button,
// the picture, the number of switches and the label colour all agree.
TEST_P(BacklightSelection, SwitchesOncePerChange)
{
    const KeyCase &c = GetParam();
    ctl().Option4[static_cast<std::size_t>(c.from)]->setChecked(true);
    // setChecked() emits nothing on a button that is already checked, so the handler is also
    // called directly to bring the board into the starting mode.
    ctl().Option4_Click(c.from);
    ASSERT_EQ(shownMode(), c.from);
    ctl().Option4[static_cast<std::size_t>(c.focus)]->setFocus();
    // Focus can arrive late through the event loop, so the test waits up to a second; keys sent
    // earlier might not start from the intended button.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ctl().Option4[static_cast<std::size_t>(c.focus)]->hasFocus(); }, 1000));

    // Created only now, so that the switches made while reaching the starting mode are not
    // counted.
    QSignalSpy switches(&board->panel(), &Form1::backgroundPictureChanged);
    c.act(ctl());

    EXPECT_EQ(ctl().selectedBacklight(), c.expectedMode) << "selected button";
    EXPECT_EQ(shownMode(), c.expectedMode) << "picture on the board";
    EXPECT_EQ(switches.count(), c.expectedSwitches);
    // Mode 0 has white labels; modes 1 and 2 share one light green.
    const quint32 colour = c.expectedMode == 0 ? 0x00FFFFFFu : 0x00C0FFC0u;
    EXPECT_EQ(board->panel().seiriNumForeColor(12), colour) << "labels in the mode's colour";
    EXPECT_TRUE(messages.entries().isEmpty());
}

// A case that ends in its starting mode expects 0 switches, even when a key or click selects that
// mode again. "F6ThenF7" goes from 0 to 1 to 2 and so expects 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, BacklightSelection,
    ::testing::Values(
        KeyCase{.name = "F6FromOff",
                .from = 0,
                .focus = 0,
                .act = [](frmCtl &w) { QTest::keyClick(w.Option4[0], Qt::Key_F6); },
                .expectedMode = 1,
                .expectedSwitches = 1},
        KeyCase{.name = "F6ThenF7",
                .from = 0,
                .focus = 0,
                .act =
                    [](frmCtl &w) {
                        QTest::keyClick(w.Option4[0], Qt::Key_F6);
                        // Sent to whichever widget has the focus after F6, since the first key may
                        // have moved it.
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
                    },
                .expectedMode = 2,
                .expectedSwitches = 2},
        KeyCase{.name = "F6FromOn2",
                .from = 2,
                .focus = 2,
                .act = [](frmCtl &w) { QTest::keyClick(w.Option4[2], Qt::Key_F6); },
                .expectedMode = 1,
                .expectedSwitches = 1},
        KeyCase{.name = "F7WithOn2Selected",
                .from = 2,
                .focus = 0,
                .act = [](frmCtl &w) { QTest::keyClick(w.Option4[0], Qt::Key_F7); },
                .expectedMode = 2,
                .expectedSwitches = 0},
        KeyCase{.name = "RightArrowOnOffIsNoSwitch",
                .from = 0,
                .focus = 0,
                .act = [](frmCtl &w) { QTest::keyClick(w.Option4[0], Qt::Key_Right); },
                .expectedMode = 0,
                .expectedSwitches = 0},
        KeyCase{.name = "LeftArrowOnOn2IsNoSwitch",
                .from = 2,
                .focus = 2,
                .act = [](frmCtl &w) { QTest::keyClick(w.Option4[2], Qt::Key_Left); },
                .expectedMode = 2,
                .expectedSwitches = 0},
        KeyCase{.name = "SpaceOnAnotherButtonIsNoSwitch",
                .from = 0,
                .focus = 2,
                .act = [](frmCtl &w) { QTest::keyClick(w.Option4[2], Qt::Key_Space); },
                .expectedMode = 0,
                .expectedSwitches = 0},
        KeyCase{.name = "ShiftSpaceOnAnotherButton",
                .from = 0,
                .focus = 2,
                .act = [](frmCtl &w) { QTest::keyClick(w.Option4[2], Qt::Key_Space, Qt::ShiftModifier); },
                .expectedMode = 2,
                .expectedSwitches = 1},
        KeyCase{.name = "AccessibleToggle",
                .from = 0,
                .focus = 0,
                .act = [](frmCtl &w) { toggleAccessibly(w.Option4[1]); },
                .expectedMode = 1,
                .expectedSwitches = 1},
        KeyCase{.name = "ProgramSelectsOn2",
                .from = 0,
                .focus = 0,
                .act = [](frmCtl &w) { w.Option4[2]->setChecked(true); },
                .expectedMode = 2,
                .expectedSwitches = 1},
        KeyCase{.name = "MouseClickOnOn1",
                .from = 0,
                .focus = 0,
                .act = [](frmCtl &w) { QTest::mouseClick(w.Option4[1], Qt::LeftButton); },
                .expectedMode = 1,
                .expectedSwitches = 1},
        KeyCase{.name = "MouseClickOnTheSelectedButton",
                .from = 1,
                .focus = 1,
                .act = [](frmCtl &w) { QTest::mouseClick(w.Option4[1], Qt::LeftButton); },
                .expectedMode = 1,
                .expectedSwitches = 0},
        KeyCase{.name = "ProgramSelectsTheSelectedButton",
                .from = 2,
                .focus = 2,
                .act = [](frmCtl &w) { w.Option4[2]->setChecked(true); },
                .expectedMode = 2,
                .expectedSwitches = 0}),
    [](const ::testing::TestParamInfo<KeyCase> &param) { return std::string(param.param.name); });

} // namespace
