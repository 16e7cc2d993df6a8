// Window positions over restarts with the real settings file, under a window manager that frames
// the control panel: what is stored at the close is what the next start restores, to the pixel.

#include "TestSupport.h"
#include "WmSupport.h"

#include "control/Board.h"
#include "control/frmCtl.h"
#include "panel/Form1.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Time.h"
#include "settingsfile/mdlIniIoEx.h"
#include "FakeClock.h"
#include "MessageBoxRecorder.h"

#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// The two positions are independent: MovedControlPanel moves one window and leaves the other at
// its start-up place.
struct PositionCase {
    const char *name;
    // Frame positions to move the windows to before the first close; none keeps the start-up places.
    std::optional<QPoint> control;
    std::optional<QPoint> panel;
    // Ticks Check4 before the moves; each restart must then come up with the same state.
    bool previewOpen;
};

void PrintTo(const PositionCase &c, std::ostream *os)
{
    *os << c.name;
}

class WindowPositions : public wmtest::BoardInFolder<::testing::TestWithParam<PositionCase>> {
protected:
    void SetUp() override
    {
        BoardInFolder::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Set before the test body calls start(), so the first start already sees this time.
        clock.setNow(QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    }

    // Call it after close(), since the comparison is with what closing wrote. It returns a value,
    // so gtest's ASSERT macros cannot be used here and a failed open is reported by EXPECT.
    mdlIniIoEx::SettingsRecords storedRecords() const
    {
        QFile file(mdlIniIoEx::settingsPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << mdlIniIoEx::settingsPath().toStdString();
        mdlIniIoEx::SettingsRecords records;
        mdlIniIoEx::readRecords(file, records);
        return records;
    }

    platform::FakeClock clock;
    platform::MessageBoxRecorder messages;
};

TEST_P(WindowPositions, TenRestartsLeaveBothWindowsWhereTheyWere)
{
    const PositionCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start());
    // The preview comes before the moves because opening it changes the control panel's size and
    // can shift it; the later move then decides the final place.
    if (c.previewOpen) {
        board->control().Check4->setChecked(true);
        ASSERT_TRUE(wmtest::settle(&board->control()));
    }
    if (c.control)
        board->control().move(*c.control);
    if (c.panel)
        board->panel().move(*c.panel);
    // Moves under a window manager are asynchronous. Both windows must have come to rest before
    // their frames are taken as the reference for the whole test.
    ASSERT_TRUE(wmtest::settle(&board->control()));
    ASSERT_TRUE(wmtest::settle(&board->panel()));

    const QRect control = wmtest::serverFrame(&board->control());
    const QRect panel = wmtest::serverFrame(&board->panel());
    ASSERT_FALSE(control.isEmpty());
    // geometry() leaves out the frame, so its top lies below the frame's top only if there is a
    // title bar. Without one, frame and client positions would be equal and confusing the two
    // would go unnoticed.
    ASSERT_GT(board->control().geometry().top(), control.top()) << "the control panel has a title bar";
    if (c.control) {
        // move() places the frame, not the client area, so the frame's corner is what must match.
        // If the window manager had adjusted it, the case would test another position than the one
        // it names.
        ASSERT_EQ(control.topLeft(), *c.control) << "the window manager took the move";
    }
    if (c.panel) {
        ASSERT_EQ(panel.topLeft(), *c.panel);
    }
    // Only FirstStartCorners gets here, and it moves neither window, so the panel's default place
    // can be checked along with the control panel's.
    if (!c.control) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        EXPECT_EQ(control.bottomRight(), screen.bottomRight()) << "first start: bottom-right corner";
        EXPECT_EQ(panel.topLeft(), QPoint(0, 0)) << "first start: top-left corner";
    }

    ASSERT_NO_FATAL_FAILURE(close());
    const mdlIniIoEx::SettingsRecords first = storedRecords();
    // The file holds pixels times 15: the panel at 37, 611 is stored as 555, 9165.
    EXPECT_EQ(first.ctrlDataInfo.CtlLeft, control.left() * 15);
    EXPECT_EQ(first.ctrlDataInfo.CtlTop, control.top() * 15);
    EXPECT_EQ(first.formInfo.PanelLeft, panel.left() * 15);
    EXPECT_EQ(first.formInfo.PanelTop, panel.top() * 15);

    // Each restart is compared with the frames and records from before the loop, not with the
    // previous round, so an error of one pixel per restart cannot creep by.
    for (int restart = 1; restart <= 10; ++restart) {
        SCOPED_TRACE(::testing::Message() << "restart " << restart);
        ASSERT_NO_FATAL_FAILURE(start());
        EXPECT_EQ(wmtest::serverFrame(&board->control()), control);
        EXPECT_EQ(wmtest::serverFrame(&board->panel()), panel);
        // Qt's own idea of the frame must agree with the server's as well.
        EXPECT_EQ(board->control().frameGeometry(), control);
        EXPECT_EQ(board->control().Check4->isChecked(), c.previewOpen);
        ASSERT_NO_FATAL_FAILURE(close());
        const mdlIniIoEx::SettingsRecords stored = storedRecords();
        EXPECT_EQ(stored.ctrlDataInfo.CtlLeft, first.ctrlDataInfo.CtlLeft);
        EXPECT_EQ(stored.ctrlDataInfo.CtlTop, first.ctrlDataInfo.CtlTop);
        EXPECT_EQ(stored.formInfo.PanelLeft, first.formInfo.PanelLeft);
        EXPECT_EQ(stored.formInfo.PanelTop, first.formInfo.PanelTop);
        // The EXPECTs above do not end the loop, and one wrong restart would repeat its failures
        // in the following ones.
        if (HasFailure())
            break;
    }
    // Only messages containing "エラー" count as failures here; others may appear.
    EXPECT_TRUE(messages.texts().filter(QStringLiteral("エラー")).isEmpty())
        << messages.texts().join(u'|').toStdString();
}

// 926, 607 is 13890, 9105 in the settings file.
INSTANTIATE_TEST_SUITE_P(Cases, WindowPositions,
                         ::testing::Values(PositionCase{.name = "FirstStartCorners",
                                                        .control = std::nullopt,
                                                        .panel = std::nullopt,
                                                        .previewOpen = false},
                                           PositionCase{.name = "MovedControlPanel",
                                                        .control = QPoint(926, 607),
                                                        .panel = std::nullopt,
                                                        .previewOpen = false},
                                           PositionCase{.name = "BothAtTheOrigin",
                                                        .control = QPoint(0, 0),
                                                        .panel = QPoint(0, 0),
                                                        .previewOpen = false},
                                           PositionCase{.name = "PreviewOpenBothMoved",
                                                        .control = QPoint(500, 400),
                                                        .panel = QPoint(37, 611),
                                                        .previewOpen = true}),
                         [](const ::testing::TestParamInfo<PositionCase> &param) {
                             // gtest accepts only letters, digits and underscores in these names,
                             // and they must be unique within the suite.
                             return std::string(param.param.name);
                         });

} // namespace
