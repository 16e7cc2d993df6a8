// Windows that stay on screen under a window manager. SmallScreen runs on its own 1024 x 768
// screen (ctest wm_small_screen): positions stored on a larger screen come back onto this one, and
// stay put over the next restart. PreviewOnScreen runs on both screens: ">>" at the control
// panel's first place shows the whole preview and closing it brings the panel back.

#include "TestSupport.h"
#include "WmSupport.h"

#include "control/Board.h"
#include "control/frmCtl.h"
#include "panel/Form1.h"
#include "FakeClock.h"
#include "MessageBoxRecorder.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Time.h"
#include "preview/SeirikenPicture.h"
#include "settingsfile/mdlIniIoEx.h"

#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

class ScreenPlaceTest : public wmtest::BoardInFolder<::testing::Test> {
protected:
    void SetUp() override
    {
        BoardInFolder::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        screen = QGuiApplication::primaryScreen()->geometry();
        area = QGuiApplication::primaryScreen()->availableGeometry();
    }

    // Changes the stored window positions (in pixels) in the settings file.
    void storePositions(QPoint control, QPoint panel)
    {
        mdlIniIoEx::SettingsRecords records;
        {
            QFile file(mdlIniIoEx::settingsPath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            mdlIniIoEx::readRecords(file, records);
        }
        records.ctrlDataInfo.CtlLeft = control.x() * 15;
        records.ctrlDataInfo.CtlTop = control.y() * 15;
        records.formInfo.PanelLeft = panel.x() * 15;
        records.formInfo.PanelTop = panel.y() * 15;
        QFile file(mdlIniIoEx::settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        mdlIniIoEx::writeRecords(file, records);
    }

    platform::FakeClock clock;
    platform::MessageBoxRecorder messages;
    QRect screen;
    QRect area;
};

using SmallScreen = ScreenPlaceTest;

TEST_F(SmallScreen, PositionsFromALargerScreenComeBackOntoThisOne)
{
    // The bottom-right corners of a 1920 x 1080 screen, beyond this one's right and bottom edges.
    const QPoint storedControl(std::max(1561, screen.right() + 200), std::max(881, screen.bottom() + 100));
    const QPoint storedPanel(std::max(1372, screen.right() + 50), std::max(794, screen.bottom() + 50));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(close());
    ASSERT_NO_FATAL_FAILURE(storePositions(storedControl, storedPanel));

    ASSERT_NO_FATAL_FAILURE(start());
    const QRect control = wmtest::serverFrame(&board->control());
    const QRect panel = wmtest::serverFrame(&board->panel());
    ASSERT_FALSE(control.isEmpty());
    EXPECT_TRUE(area.contains(control)) << "control panel at " << control.x() << "," << control.y() << " "
                                        << control.width() << "x" << control.height();
    EXPECT_EQ(control.bottomRight(), area.bottomRight()) << "as near as it can to where it was";
    EXPECT_TRUE(area.contains(panel)) << "display panel at " << panel.x() << "," << panel.y();
    EXPECT_EQ(panel.bottomRight(), area.bottomRight());
    EXPECT_GT(board->control().geometry().top(), control.top()) << "with its title bar";

    // From now on the position is a visible one, and it is kept to the pixel.
    ASSERT_NO_FATAL_FAILURE(close());
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(wmtest::serverFrame(&board->control()), control);
    EXPECT_EQ(wmtest::serverFrame(&board->panel()), panel);
    EXPECT_TRUE(messages.texts().filter(QStringLiteral("エラー")).isEmpty())
        << messages.texts().join(u'|').toStdString();
}

using PreviewOnScreen = ScreenPlaceTest;

TEST_F(PreviewOnScreen, OpensWholeAtTheFirstPlaceAndClosesBackThere)
{
    ASSERT_NO_FATAL_FAILURE(start());
    frmCtl &ctl = board->control();
    const QRect closed = wmtest::serverFrame(&ctl);
    ASSERT_EQ(closed.bottomRight(), screen.bottomRight()) << "the first place: the screen's corner";

    ctl.Check4->click();
    ASSERT_TRUE(wmtest::settle(&ctl));
    const QRect open = wmtest::serverFrame(&ctl);
    EXPECT_GT(open.width(), closed.width()) << "widened";
    EXPECT_TRUE(area.contains(open)) << "control panel at " << open.x() << "," << open.y() << " "
                                     << open.width() << "x" << open.height();
    EXPECT_EQ(open.right(), area.right()) << "moved left only as far as needed";
    EXPECT_EQ(open.top(), closed.top());
    const QRect picture(ctl.picSeirikenPrev->mapToGlobal(QPoint(0, 0)), ctl.picSeirikenPrev->size());
    const QRect companies(ctl.Combo1->mapToGlobal(QPoint(0, 0)), ctl.Combo1->size());
    EXPECT_TRUE(area.contains(picture)) << "the preview picture";
    EXPECT_TRUE(area.contains(companies)) << "the company list";

    ctl.Check4->click();
    ASSERT_TRUE(wmtest::settle(&ctl));
    EXPECT_EQ(wmtest::serverFrame(&ctl), closed) << "back at its place";
}

} // namespace
