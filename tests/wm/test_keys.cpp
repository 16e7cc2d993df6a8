// The board driven from the keyboard alone, with real key presses from the X server (xdotool)
// into whichever window the window manager has activated: a route is set and stepped, the display
// cleared and the backlight switched, from the control panel and from the display panel.

#include "TestSupport.h"
#include "WmSupport.h"

#include "control/Board.h"
#include "control/frmCtl.h"
#include "panel/Form1.h"
#include "FakeClock.h"
#include "MessageBoxRecorder.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Time.h"
#include "route/RouteData.h"
#include "optionsdialog/frmOption.h"
#include "settingsfile/mdlIniIoEx.h"
#include "widgets/ChimeiCtl_DX.h"
#include "PanelWidgets.h"

#include <QDataStream>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

// Route 12: stops "停留所1".."停留所5", stop s with column k = 10 * s + k.
void writeRoute(const QString &folder)
{
    // The layout is a 16-bit stop count, then for each stop the name's length in bytes, the name,
    // one number and 150 columns. "停留所1" takes 7 bytes in CP932, so a stop takes 2 + 7 + 2 + 300 =
    // 311 bytes and the file 2 + 5 * 311 = 1557.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise.
    out.setByteOrder(QDataStream::LittleEndian);
    constexpr int kStops = 5;
    out << qint16(kStops);
    for (int s = 1; s <= kStops; ++s) {
        const QByteArray name = platform::toCp932(QStringLiteral("停留所%1").arg(s));
        out << quint16(name.size());
        // Written raw because streaming a QByteArray would put a 32-bit length of its own in front
        // of the name.
        out.writeRawData(name.constData(), static_cast<int>(name.size()));
        out << qint16(100 + s);
        for (int k = 1; k <= 150; ++k)
            out << qint16(10 * s + k);
    }
    // The name carries the route number that the cases type. The file is flushed and closed when
    // this function returns, before SetUp starts the board.
    QFile file(folder + QStringLiteral("/12.hy3"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

enum class Window { Control, Panel };

// What to type into which window, and the state expected afterwards. position counts from 0, so 2
// means the third stop; backlight is compared with the control panel's selected index.
struct TypedCase {
    const char *name;
    Window window;
    QStringList keys; // xdotool key names, typed one after the other
    int position;
    bool cleared;
    int backlight;
};

void PrintTo(const TypedCase &c, std::ostream *os)
{
    *os << c.name;
}

// The parameterised GoogleTest base is handed to BoardInFolder as its template argument, which is
// what makes GetParam() available here.
class TypedKeys : public wmtest::BoardInFolder<::testing::TestWithParam<TypedCase>> {
protected:
    void SetUp() override
    {
        BoardInFolder::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The base SetUp has to come first, as folder is used here, and the folder has to be in
        // the dialog's field before takeOptions().
        ASSERT_NO_FATAL_FAILURE(writeRoute(folder));
        ASSERT_NO_FATAL_FAILURE(start());
        board->optionsDialog().Text2[0]->setText(folder);
        takeOptions();
    }

    platform::FakeClock clock;
    platform::MessageBoxRecorder messages;
};

TEST_P(TypedKeys, DriveTheBoard)
{
    const TypedCase &c = GetParam();
    // The cast gives both branches the type QWidget *; pointers to two different window classes
    // have no common type of their own.
    QWidget *window =
        c.window == Window::Control ? static_cast<QWidget *>(&board->control()) : &board->panel();
    ASSERT_EQ(
        wmtest::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                                QString::number(window->winId())}),
        0);
    // The keys below are sent without a window id and go to whichever window has the focus, so
    // none may be typed before Qt too sees this window as active.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isActiveWindow(); }, 3000)) << "the window is active";

    for (const QString &key : c.keys) {
        ASSERT_EQ(wmtest::run(QStringLiteral("xdotool"), {QStringLiteral("key"), key}), 0)
            << key.toStdString();
        // Until the key has arrived and done its work.
        QTest::qWait(120);
    }
    frmCtl &ctl = board->control();
    // A reference to the live state, so the wait below sees each change as it happens.
    const route::RouteState &state = board->route();
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.CurrentIndex == c.position; }, 2000))
        << "position " << state.CurrentIndex;
    EXPECT_EQ(state.StopCount, 5) << "the route was set";
    EXPECT_EQ(ctl.Check1->isChecked(), c.cleared);
    // The name shown is checked only while the display is not cleared. Position 2, for example,
    // has to show "停留所3".
    if (!c.cleared) {
        EXPECT_EQ(testsupport::widgets(board->panel()).ChimeiCtl->accessibleName(),
                  QStringLiteral("停留所%1").arg(c.position + 1));
    }
    EXPECT_EQ(ctl.selectedBacklight(), c.backlight);
    EXPECT_TRUE(messages.entries().isEmpty()) << messages.texts().join(u'|').toStdString();
}

// Route 12, whose file writeRoute makes, and its first stop, which is position 0.
const QStringList kSetRoute = {QStringLiteral("r"), QStringLiteral("1"), QStringLiteral("2"),
                               QStringLiteral("s"), QStringLiteral("1"), QStringLiteral("Return")};

// The positions follow from the keys. In the first case 0 goes up by Right, space and Right to 3
// and back by Left to 2. The keypad case picks stop 2, position 1, and one Right makes it 2. In
// the third, "c" comes after the step, so the position stays 1 with the display cleared. In the
// last, the second Delete undoes the first, so the display is not cleared.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedKeys,
    ::testing::Values(
        TypedCase{.name = "SetAndSteppedOnTheControlPanel",
                  .window = Window::Control,
                  .keys = kSetRoute + QStringList{QStringLiteral("Right"), QStringLiteral("space"),
                                                  QStringLiteral("Right"), QStringLiteral("Left")},
                  .position = 2,
                  .cleared = false,
                  .backlight = 0},
        TypedCase{.name = "NumericKeypadOnTheDisplayPanel",
                  .window = Window::Panel,
                  .keys = {QStringLiteral("KP_Divide"), QStringLiteral("KP_1"), QStringLiteral("KP_2"),
                           QStringLiteral("KP_Multiply"), QStringLiteral("KP_2"), QStringLiteral("KP_Enter"),
                           QStringLiteral("Right")},
                  .position = 2,
                  .cleared = false,
                  .backlight = 0},
        TypedCase{.name = "ClearAndBacklightOnTheDisplayPanel",
                  .window = Window::Panel,
                  .keys = kSetRoute +
                          QStringList{QStringLiteral("F7"), QStringLiteral("Right"), QStringLiteral("c")},
                  .position = 1,
                  .cleared = true,
                  .backlight = 2},
        TypedCase{.name = "DeleteTwiceAndF6OnTheControlPanel",
                  .window = Window::Control,
                  .keys = kSetRoute + QStringList{QStringLiteral("Delete"), QStringLiteral("Delete"),
                                                  QStringLiteral("F6"), QStringLiteral("Right")},
                  .position = 1,
                  .cleared = false,
                  .backlight = 1}),
    [](const ::testing::TestParamInfo<TypedCase> &param) { return std::string(param.param.name); });

} // namespace
