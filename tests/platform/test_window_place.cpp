// Windows that stay on screen: where a stored position is restored for the screens there are now,
// and where a window that grows to the right stands.

#include "platform/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using platform::ScreenArea;

// Screen layouts, in window-position coordinates: {whole screen, work area}.
const QList<ScreenArea> kSmall = {{{0, 0, 1024, 768}, {0, 0, 1024, 768}}};
// The work area ends 40 rows above the bottom of the screen, so a frame can lie wholly on the
// screen and still reach past the area.
const QList<ScreenArea> kTaskbarBelow = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}};
// The area starts at row 28 and still ends with the screen at 1024 (28 + 996), so a frame whose
// top is in rows 0 to 27 is on the screen but above the area.
const QList<ScreenArea> kPanelAbove = {{{0, 0, 1280, 1024}, {0, 28, 1280, 996}}};
// A 1920 x 1080 screen at a scale factor of 2.
const QList<ScreenArea> kScaledTwice = {{{0, 0, 960, 540}, {0, 0, 960, 540}}};
// A second, smaller screen to the right of the first.
const QList<ScreenArea> kTwoSideBySide = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
                                          {{1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}}};
// A second screen to the left of the first, lower down, at negative coordinates.
const QList<ScreenArea> kOneToTheLeft = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
                                         {{-1280, 200, 1280, 1024}, {-1280, 200, 1280, 1024}}};
// Narrower than the control panel's frame (320 against 359) but taller (240 against 199), so here
// the height can be fitted and the width cannot.
const QList<ScreenArea> kTiny = {{{0, 0, 320, 240}, {0, 0, 320, 240}}};
// A window system that reports no work area.
const QList<ScreenArea> kNoWorkArea = {{{0, 0, 1024, 768}, {}}};

// The control panel's frame (353 x 173 inside a 3-pixel border and a 23-pixel title bar) and the
// frameless display panel.
constexpr QSize kControl{359, 199};
// The title bar replaces the border at the top: 23 + 173 + 3 gives the frame height of 199, and 3
// + 353 + 3 its width of 359.
constexpr int kControlTitle = 23;
// With no border or title bar, the frame and the window inside it have the same size, and the
// restore cases that use it pass a title bar of 0.
constexpr QSize kPanel{548, 286};

// One restore: a frame of the given size, stored at one top-left corner, has to come back at
// another. Both points are corners of the outer frame, not of the contents, and share the
// coordinates of the screen lists, so they may be negative.
struct RestoreCase {
    const char *name;
    QList<ScreenArea> screens;
    QSize frame;
    // Rows the title bar takes at the top of the frame, 0 for a frameless window. It raises the
    // visible height the test asks for only when it is above 50.
    int titleBar;
    QPoint stored;
    QPoint expected;
};

// GoogleTest finds this through the namespace of its argument, so it has to stay beside
// RestoreCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const RestoreCase &c, std::ostream *os)
{
    *os << c.name;
}

class RestoredPosition : public ::testing::TestWithParam<RestoreCase> {};

// Each case is checked twice: against its exact expected corner, then against the general rule of
// reachability. The second check also tests the table itself, since an expected corner that breaks
// the rule fails even when the function returns it.
TEST_P(RestoredPosition, IsReachableAndKeptWhenItWasAlready)
{
    const RestoreCase &c = GetParam();
    const QPoint restored = platform::reachablePosition(QRect(c.stored, c.frame), c.titleBar, c.screens);
    EXPECT_EQ(restored, c.expected) << "restored at " << restored.x() << "," << restored.y();

    // Wherever it lands, the title bar and 100 x 50 pixels lie in one work area, and a second
    // restore keeps the place.
    if (!c.screens.isEmpty()) {
        // The checks run on the frame where it landed, not where it was stored. With no screens
        // there is no area to measure against, which is why that case stops at the comparison
        // above.
        const QRect frame(restored, c.frame);
        bool reachable = false;
        // One area has to meet all the conditions by itself; parts shown on two screens are not
        // added up. A frame at x = 1800 on the side-by-side screens passes because the first shows
        // 120 of its columns, and the second shows the other 239.
        for (const ScreenArea &s : c.screens) {
            // A screen without a work area counts with its whole geometry; otherwise the empty
            // rectangle would make every position on it unreachable.
            const QRect area = s.available.isEmpty() ? s.geometry : s.available;
            // For rectangles that don't meet, the intersection is empty with zero width and
            // height, so a distant screen fails the size test without a special case.
            const QRect shown = frame.intersected(area);
            // The limits are inclusive: on a 1024 x 768 area x = 924 leaves exactly 100 columns, x
            // = -259 also leaves 100 (359 - 259), and y = 718 leaves exactly 50 rows. The top is
            // compared separately because a frame that starts above the area may show enough rows
            // while its title bar is out of reach.
            reachable = reachable || (frame.top() >= area.top() && shown.width() >= 100 &&
                                      shown.height() >= std::max(50, c.titleBar));
        }
        EXPECT_TRUE(reachable);
        // The restored corner goes in as the stored one. A result that was itself judged
        // unreachable would make the window wander a little further at each restore.
        EXPECT_EQ(platform::reachablePosition(frame, c.titleBar, c.screens), restored) << "stable";
    }
}

// A position that has to move is limited on each axis to the area's far edge minus the frame: 1024
// - 359 = 665 and 768 - 199 = 569. An axis that already fits keeps its value, so (974, 100)
// becomes (665, 100). Under the taskbar, y = 1010 shows only 30 of the 1040 rows and becomes 1040
// - 199 = 841. On the tiny screen the width cannot fit, so x is the left edge, 0, while y is 240 -
// 199 = 41.
INSTANTIATE_TEST_SUITE_P(Cases, RestoredPosition,
                         ::testing::Values(
                             // Reachable positions stay to the pixel.
                             RestoreCase{.name = "InsideKept",
                                         .screens = kSmall,
                                         .frame = kControl,
                                         .titleBar = kControlTitle,
                                         .stored = {300, 200},
                                         .expected = {300, 200}},
                             RestoreCase{.name = "BottomRightCornerKept",
                                         .screens = kSmall,
                                         .frame = kControl,
                                         .titleBar = kControlTitle,
                                         .stored = {665, 569},
                                         .expected = {665, 569}},
                             RestoreCase{.name = "WholeScreenCornerOverTheTaskbarKept",
                                         .screens = kTaskbarBelow,
                                         .frame = kControl,
                                         .titleBar = kControlTitle,
                                         .stored = {1561, 881},
                                         .expected = {1561, 881}},
                             RestoreCase{.name = "HundredColumnsAtTheRightKept",
                                         .screens = kSmall,
                                         .frame = kControl,
                                         .titleBar = kControlTitle,
                                         .stored = {924, 100},
                                         .expected = {924, 100}},
                             RestoreCase{.name = "HundredColumnsAtTheLeftKept",
                                         .screens = kSmall,
                                         .frame = kControl,
                                         .titleBar = kControlTitle,
                                         .stored = {-259, 100},
                                         .expected = {-259, 100}},
                             RestoreCase{.name = "FiftyRowsAtTheBottomKept",
                                         .screens = kSmall,
                                         .frame = kControl,
                                         .titleBar = kControlTitle,
                                         .stored = {300, 718},
                                         .expected = {300, 718}},
                             RestoreCase{.name = "OriginKept",
                                         .screens = kSmall,
                                         .frame = kPanel,
                                         .titleBar = 0,
                                         .stored = {0, 0},
                                         .expected = {0, 0}},
                             RestoreCase{.name = "OnTheSecondScreenKept",
                                         .screens = kTwoSideBySide,
                                         .frame = kControl,
                                         .titleBar = kControlTitle,
                                         .stored = {2500, 500},
                                         .expected = {2500, 500}},
                             RestoreCase{.name = "AcrossTwoScreensKept",
                                         .screens = kTwoSideBySide,
                                         .frame = kControl,
                                         .titleBar = kControlTitle,
                                         .stored = {1800, 500},
                                         .expected = {1800, 500}},
                             RestoreCase{.name = "OnALeftScreenKept",
                                         .screens = kOneToTheLeft,
                                         .frame = kControl,
                                         .titleBar = kControlTitle,
                                         .stored = {-1000, 300},
                                         .expected = {-1000, 300}},
                             // Unreachable positions come wholly into the work area, as near as they can.
                             RestoreCase{.name = "BiggerScreensCornerOnASmallScreen",
                                         .screens = kSmall,
                                         .frame = kControl,
                                         .titleBar = kControlTitle,
                                         .stored = {1561, 881},
                                         .expected = {665, 569}},
                             RestoreCase{.name = "AtScaleFactorTwo",
                                         .screens = kScaledTwice,
                                         .frame = kControl,
                                         .titleBar = kControlTitle,
                                         .stored = {1561, 881},
                                         .expected = {601, 341}},
                             RestoreCase{.name = "FarOffAboveTheLeft",
                                         .screens = kSmall,
                                         .frame = kControl,
                                         .titleBar = kControlTitle,
                                         .stored = {-5000, -3000},
                                         .expected = {0, 0}},
                             RestoreCase{.name = "TitleBarAboveTheScreen",
                                         .screens = kSmall,
                                         .frame = kControl,
                                         .titleBar = kControlTitle,
                                         .stored = {300, -10},
                                         .expected = {300, 0}},
                             RestoreCase{.name = "TitleBarUnderAPanelAtTheTop",
                                         .screens = kPanelAbove,
                                         .frame = kControl,
                                         .titleBar = kControlTitle,
                                         .stored = {300, 10},
                                         .expected = {300, 28}},
                             RestoreCase{.name = "OnlyFiftyColumnsShown",
                                         .screens = kSmall,
                                         .frame = kControl,
                                         .titleBar = kControlTitle,
                                         .stored = {974, 100},
                                         .expected = {665, 100}},
                             RestoreCase{.name = "TooFewRowsShown",
                                         .screens = kSmall,
                                         .frame = kControl,
                                         .titleBar = kControlTitle,
                                         .stored = {300, 740},
                                         .expected = {300, 569}},
                             RestoreCase{.name = "UnderTheTaskbar",
                                         .screens = kTaskbarBelow,
                                         .frame = kControl,
                                         .titleBar = kControlTitle,
                                         .stored = {800, 1010},
                                         .expected = {800, 841}},
                             RestoreCase{.name = "FramelessPanelBelowTheScreen",
                                         .screens = kSmall,
                                         .frame = kPanel,
                                         .titleBar = 0,
                                         .stored = {100, 750},
                                         .expected = {100, 482}},
                             RestoreCase{.name = "BelowTheSmallerScreenGoesToTheNearest",
                                         .screens = kTwoSideBySide,
                                         .frame = kControl,
                                         .titleBar = kControlTitle,
                                         .stored = {2500, 1030},
                                         .expected = {2500, 825}},
                             RestoreCase{.name = "FarLeftGoesToTheLeftScreen",
                                         .screens = kOneToTheLeft,
                                         .frame = kControl,
                                         .titleBar = kControlTitle,
                                         .stored = {-3000, 300},
                                         .expected = {-1280, 300}},
                             RestoreCase{.name = "LargerThanTheScreen",
                                         .screens = kTiny,
                                         .frame = kControl,
                                         .titleBar = kControlTitle,
                                         .stored = {500, 500},
                                         .expected = {0, 41}},
                             RestoreCase{.name = "WithoutAWorkAreaTheWholeScreen",
                                         .screens = kNoWorkArea,
                                         .frame = kControl,
                                         .titleBar = kControlTitle,
                                         .stored = {2000, 2000},
                                         .expected = {665, 569}},
                             RestoreCase{.name = "WithoutScreensUnchanged",
                                         .screens = {},
                                         .frame = kControl,
                                         .titleBar = kControlTitle,
                                         .stored = {5000, -5000},
                                         .expected = {5000, -5000}}),
                         [](const ::testing::TestParamInfo<RestoreCase> &param) {
                             // GoogleTest builds the test's name from this, so each case name must
                             // be unique and hold only letters, digits and underscores; spaces as
                             // in the tables further down would be rejected.
                             return std::string(param.param.name);
                         });

// The result is an index into the screen list. Overlap decides first: at x = 1800 the frame has
// 120 columns on the first screen and 239 on the second, while at x = 1700 it has 220 and 139.
// Distance counts only without overlap: the frame at (2500, 1030) is just below the second screen
// but 580 columns to the right of the first. An empty frame has no overlap to compare, so its
// corner decides.
TEST(ScreenOf, MostOverlapElseNearest)
{
    struct Case {
        const char *name;
        QRect frame;
        int expected;
    } cases[] = {
        {.name = "wholly on the first", .frame = {100, 100, 359, 199}, .expected = 0},
        {.name = "more on the second", .frame = {1800, 100, 359, 199}, .expected = 1},
        {.name = "more on the first", .frame = {1700, 100, 359, 199}, .expected = 0},
        {.name = "below the second, nearest to it", .frame = {2500, 1030, 359, 199}, .expected = 1},
        {.name = "far left, nearest to the first", .frame = {-900, 100, 359, 199}, .expected = 0},
        {.name = "an empty frame by its corner", .frame = {2000, 10, 0, 0}, .expected = 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::screenOf(c.frame, kTwoSideBySide), c.expected) << c.name;
    // Without screens there is no index to return, so a caller has to test for -1 before it looks
    // up the list.
    EXPECT_EQ(platform::screenOf({0, 0, 10, 10}, {}), -1);
}

// Only x may change; every case expects y as it was given. A frame 600 wide at x = 665 would end
// at 1265, so it moves to 1024 - 600 = 424. A frame whose right side fits is left alone even when
// its left side is at -50. When the frame is wider than the area, 500 - 600 would give -100, and
// the area's left edge is used instead. An empty area leaves the position unchanged.
TEST(KeptInArea, MovesLeftOnlyAsFarAsNeeded)
{
    const QRect screen(0, 0, 1024, 768);
    struct Case {
        const char *name;
        QRect frame;
        QRect area;
        // Only a corner is compared, as the function returns a point and leaves the size to its
        // caller.
        QPoint expected;
    } cases[] = {
        {.name = "the widened control panel at the default corner",
         .frame = {665, 569, 600, 199},
         .area = screen,
         .expected = {424, 569}},
        {.name = "room enough", .frame = {100, 100, 600, 199}, .area = screen, .expected = {100, 100}},
        {.name = "exactly at the edge",
         .frame = {424, 100, 600, 199},
         .area = screen,
         .expected = {424, 100}},
        {.name = "partly off the left stays",
         .frame = {-50, 100, 600, 199},
         .area = screen,
         .expected = {-50, 100}},
        {.name = "wider than the area: the left edge",
         .frame = {100, 100, 600, 199},
         .area = {0, 0, 500, 400},
         .expected = {0, 100}},
        {.name = "on a second screen",
         .frame = {3000, 10, 600, 199},
         .area = {1920, 0, 1280, 1024},
         .expected = {2600, 10}},
        {.name = "no area", .frame = {3000, 10, 600, 199}, .area = {}, .expected = {3000, 10}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::keptInArea(c.frame, c.area), c.expected) << c.name;
}

// A window on the offscreen screen that grows and shrinks as the preview switch makes it.
class GrowingWindow : public ::testing::Test {
protected:
    // The area is read from the running platform, so the tests below express positions relative to
    // it rather than as fixed numbers. The window is shown before any test moves it, because the
    // frame's margins are known only once the window exists on the platform.
    void SetUp() override
    {
        area = QGuiApplication::primaryScreen()->availableGeometry();
        window.setFixedSize(kNarrow);
        window.show();
    }

    // The inside of the control panel's frame, without border and title bar. The wide size adds
    // 241 columns and no rows, so growth can push the window past the right edge but never past
    // the bottom.
    static constexpr QSize kNarrow{353, 173};
    static constexpr QSize kWide{594, 173};
    QRect area;
    // GoogleTest builds a new fixture for each test, so every test starts with a window that has
    // not yet been grown or moved.
    QWidget window;
};

TEST_F(GrowingWindow, MovesLeftForTheGrowthAndBackAfterwards)
{
    // The frame's bottom-right corner at the work area's.
    const QSize frame = window.frameGeometry().size();
    // QRect's right() and bottom() are the last column and row inside, hence the + 1. In an area
    // of columns 0 to 799, a frame 353 wide belongs at 799 + 1 - 353 = 447.
    const QPoint corner(area.right() + 1 - frame.width(), area.bottom() + 1 - frame.height());
    window.move(corner);
    // Everything below compares with this corner, so the test stops here if the platform placed
    // the window elsewhere.
    ASSERT_EQ(window.frameGeometry().topLeft(), corner);

    platform::setFixedSizeOnScreen(&window, kWide);
    EXPECT_EQ(window.size(), kWide);
    // Both values are last columns inside their rectangles, so they compare directly without the +
    // 1. Equality also rules out a move further left than the growth required.
    EXPECT_EQ(window.frameGeometry().right(), area.right()) << "moved left as far as needed";
    EXPECT_EQ(window.frameGeometry().top(), corner.y());
    EXPECT_TRUE(area.contains(window.frameGeometry())) << "the whole window on screen";

    // Shrinking alone would leave the window at its shifted left edge, short of the area's right
    // side. To pass, the place from before the growth has to be remembered across the two calls.
    platform::setFixedSizeOnScreen(&window, kNarrow);
    EXPECT_EQ(window.size(), kNarrow);
    EXPECT_EQ(window.frameGeometry().topLeft(), corner) << "back where it was";
}

TEST_F(GrowingWindow, StaysWhereItIsWhenThereIsRoom)
{
    // Wide, the window ends about 604 columns from the area's left edge plus its frame, so the
    // test relies on an offscreen screen wider than that.
    window.move(area.topLeft() + QPoint(10, 20));
    platform::setFixedSizeOnScreen(&window, kWide);
    EXPECT_EQ(window.pos(), area.topLeft() + QPoint(10, 20));
    // No shift happened on growing, so there is none to undo; a shrink that always moved right by
    // 241 columns would fail here.
    platform::setFixedSizeOnScreen(&window, kNarrow);
    EXPECT_EQ(window.pos(), area.topLeft() + QPoint(10, 20));
}

TEST_F(GrowingWindow, AWindowMovedWhileWideStaysWhereItWasPut)
{
    const QPoint corner(area.right() + 1 - kNarrow.width(), area.top() + 50);
    window.move(corner);
    platform::setFixedSizeOnScreen(&window, kWide);
    // The growth must really have shifted the window. Otherwise there would be no earlier place to
    // return to, and the checks below would pass without testing anything.
    ASSERT_NE(window.pos(), corner);
    const QPoint moved(area.left() + 5, area.top() + 60);
    // Stands for the user dragging the wide window. From here the place remembered at the growth
    // is out of date, and the shrink must not bring it back.
    window.move(moved);
    platform::setFixedSizeOnScreen(&window, kNarrow);
    EXPECT_EQ(window.pos(), moved);

    // The next growth starts from the new place.
    platform::setFixedSizeOnScreen(&window, kWide);
    // At 5 columns from the left edge the wide window fits, so it stays. A leftover of the first
    // growth's corner or shift would show up as a different position.
    EXPECT_EQ(window.pos(), moved);
}

TEST(RestoreFrame, AnOffscreenPositionComesBackOntoTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window(nullptr, Qt::FramelessWindowHint);
    // The size is fixed before the restore, since how far the window must move depends on its
    // frame. Being frameless, it has a frame of exactly this size.
    window.setFixedSize(kPanel);
    platform::restoreFrameTo(&window, area.bottomRight() + QPoint(4000, 3000));
    // bottomRight() is the last pixel inside, so the corner lies width - 1 and height - 1 before
    // it: with a last column of 1023, 1023 - 547 = 476, which equals 1024 - 548.
    EXPECT_EQ(window.pos(), area.bottomRight() - QPoint(kPanel.width() - 1, kPanel.height() - 1));
    // The second restore starts from a window that was already moved, and a reachable position is
    // still taken to the pixel.
    platform::restoreFrameTo(&window, area.topLeft() + QPoint(7, 9));
    EXPECT_EQ(window.pos(), area.topLeft() + QPoint(7, 9));
}

} // namespace
