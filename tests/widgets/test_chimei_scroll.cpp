#include "widgets/ChimeiCtl_DX.h"
#include "platform/Time.h"
#include "platform/Colors.h"
#include "TestSupport.h"
#include "FakeClock.h"

#include <QSignalSpy>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

// Nine cells: 486 pixels wide, scrolls.
const QString kLong = QStringLiteral("一二三四五六七八九");
const QString kOther = QStringLiteral("あいうえおかきくけこ");

class ChimeiScroll : public ::testing::Test {
protected:
    // n frames of the frame timer, each one frame's time on the clock.
    void frames(int n, int frameMs = ChimeiCtl_DX::frameMs())
    {
        for (int i = 0; i < n; ++i) {
            clock.advance(frameMs);
            w.advanceScroll();
        }
    }
    void frame() { frames(1); }

    platform::FakeClock clock;
    ChimeiCtl_DX w;
};

TEST_F(ChimeiScroll, EachFrameMovesTheQuotientPlusTheRealQuotient)
{
    struct Case {
        qint16 speed;
        int frames;
        double perStep;
    } cases[] = {{.speed = 5, .frames = 1000, .perStep = 0.025},
                 {.speed = 199, .frames = 300, .perStep = 0.995},
                 {.speed = 200, .frames = 100, .perStep = 2.0},
                 {.speed = 2000, .frames = 40, .perStep = 20.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "Speed " << c.speed);
        w.setSpeed(c.speed);
        w.SetChimei(kLong);
        ASSERT_TRUE(w.isScrolling());
        EXPECT_EQ(w.Picture1->x(), 432);
        EXPECT_DOUBLE_EQ(w.scrollPosition(), 432.0);
        const quint64 stepsBefore = w.scrollSteps();
        frames(c.frames);
        EXPECT_EQ(w.scrollSteps() - stepsBefore, static_cast<quint64>(c.frames)) << "one step per frame";
        EXPECT_NEAR(w.scrollPosition(), 432.0 - c.frames * c.perStep, 1e-6);
        // The canvas sits where the step's integer part left it, before its real part.
        const int quotient = c.speed / 200;
        const double placed = 432.0 - c.frames * quotient - (c.frames - 1) * (c.speed / 200.0);
        EXPECT_EQ(w.Picture1->x(), std::lround(placed));
        EXPECT_EQ(w.Picture1->y(), -1);
    }
}

TEST_F(ChimeiScroll, OneStepPerFrameWhateverTheFrameTook)
{
    // A late frame (a busy thread, a stalled timer) takes one step like any other: the name never
    // jumps to catch up.
    w.setSpeed(200);
    ChimeiCtl_DX steady;
    steady.setSpeed(200);
    w.SetChimei(kLong);
    steady.SetChimei(kLong);
    const int lengths[] = {16, 17, 33, 0, 250, 1000, 16, 5};
    int previous = w.Picture1->x();
    for (int ms : lengths) {
        SCOPED_TRACE(::testing::Message() << "frame of " << ms << " ms");
        clock.advance(ms);
        w.advanceScroll();
        steady.advanceScroll();
        EXPECT_LE(previous - w.Picture1->x(), 2);
        EXPECT_GE(previous - w.Picture1->x(), 1);
        previous = w.Picture1->x();
    }
    EXPECT_DOUBLE_EQ(w.scrollPosition(), steady.scrollPosition());
    EXPECT_EQ(w.Picture1->x(), steady.Picture1->x());
    EXPECT_EQ(w.scrollSteps(), std::size(lengths));
}

// How long a 15-character name (810 pixels) can be read in each pass, and how far it moves per
// frame of the frame timer. The name strobed when it moved 16 steps a frame: at Speed 200 it
// jumped 32 pixels a frame and was visible for 0.6 s of each 2.1 s.
TEST_F(ChimeiScroll, VisibleTimeOfALongNameFollowsTheStepPerFrame)
{
    const QString fifteen = QStringLiteral("一二三四五六七八九十一二三四五");
    struct Case {
        qint16 speed;
        double perFrame; // Speed / 200 (integer quotient) + Speed / 200
    } cases[] = {
        {.speed = 5, .perFrame = 0.025}, {.speed = 200, .perFrame = 2.0}, {.speed = 2000, .perFrame = 20.0}};
    const int frameMs = ChimeiCtl_DX::frameMs();
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "Speed " << c.speed);
        ChimeiCtl_DX d;
        d.setSpeed(c.speed);
        d.setScrollStartWait(1500);
        d.SetChimei(fifteen);
        ASSERT_TRUE(d.isScrolling());
        const int width = d.Picture1->width();
        ASSERT_EQ(width, 810);

        // Frame by frame through the first pass, its pause and into the second pass.
        int visibleFrames = 0;
        int maxJump = 0;
        int previous = d.Picture1->x();
        bool firstPassOver = false;
        qint64 firstSeen = -1;
        qint64 secondSeen = -1;
        for (int f = 1; secondSeen < 0 && f < 200000; ++f) {
            clock.advance(frameMs);
            d.advanceScroll();
            const int x = d.Picture1->x();
            const bool visible = x < 432 && x > -width;
            if (visible && !firstPassOver) {
                ++visibleFrames;
                if (firstSeen < 0)
                    firstSeen = clock.elapsedMs();
                maxJump = std::max(maxJump, previous - x);
            } else if (!visible && firstSeen >= 0 && !firstPassOver) {
                firstPassOver = true;
                EXPECT_EQ(x, 432) << "the pass ends hidden at the right edge";
            } else if (visible && firstPassOver) {
                secondSeen = clock.elapsedMs();
            }
            previous = x;
        }
        ASSERT_TRUE(firstPassOver);
        ASSERT_GE(secondSeen, 0);

        // The name crosses 432 + 810 pixels at its per-frame amount; the canvas sits on whole
        // pixels, so either end may take up to one pixel's worth of frames more or less.
        const double expectedFrames = (432.0 + width) / c.perFrame;
        EXPECT_NEAR(visibleFrames, expectedFrames, 1.0 / c.perFrame + 2);
        EXPECT_LE(maxJump, std::ceil(c.perFrame)) << "no frame moves more than one step";
        const double visibleSeconds = visibleFrames * frameMs / 1000.0;
        const double pixelsPerSecond = (432.0 + width) / visibleSeconds;
        EXPECT_NEAR(pixelsPerSecond, c.perFrame * 1000.0 / frameMs, c.perFrame * 1000.0 / frameMs * 0.05);
        // The next pass shows after the visible time, the pause and one step from the edge.
        const double periodSeconds = (secondSeen - firstSeen) / 1000.0;
        EXPECT_GE(periodSeconds, visibleSeconds + 1.5);
        EXPECT_LE(periodSeconds, visibleSeconds + 1.5 + (1.0 / c.perFrame + 3) * frameMs / 1000.0);
        std::printf("[ figures  ] Speed %d: %g px a frame, %.0f px/s, visible %.2f s of each %.2f s\n",
                    c.speed, c.perFrame, pixelsPerSecond, visibleSeconds, periodSeconds);
    }
}

TEST_F(ChimeiScroll, PassEndsAtTheRightEdgeThenPauses)
{
    // At Speed 2000 the canvas is placed at 442 - 20 k in step k: step 47 is the first at -486 or
    // less, so it ends the pass.
    w.setSpeed(2000);
    w.setScrollStartWait(1500);
    w.SetChimei(kLong);
    ASSERT_EQ(w.Picture1->width(), 486);
    frames(46);
    EXPECT_EQ(w.Picture1->x(), 442 - 20 * 46);
    frame();
    EXPECT_EQ(w.Picture1->x(), 432);
    EXPECT_NEAR(w.scrollPosition(), 422.0, 1e-9);
    const qint64 passOver = clock.elapsedMs();
    // Hidden at the right edge the whole pause: the view shows only the background.
    const QImage empty = w.renderView();
    const quint64 steps = w.scrollSteps();
    while (clock.elapsedMs() + ChimeiCtl_DX::frameMs() < passOver + 1500) {
        frame();
        ASSERT_EQ(w.Picture1->x(), 432);
    }
    EXPECT_EQ(w.renderView(), empty);
    EXPECT_EQ(w.scrollSteps(), steps) << "no step during the pause";
    EXPECT_NEAR(w.scrollPosition(), 422.0, 1e-9);
    // The pause waited on the clock: nothing slept.
    EXPECT_TRUE(clock.pauses().isEmpty());
    // The first frame at or after the pause's end takes the next step.
    frame();
    EXPECT_GE(clock.elapsedMs(), passOver + 1500);
    EXPECT_EQ(w.Picture1->x(), 412);
    // The second pass starts 10 pixels on (the real part of the step that ended the first) and ends
    // after 45 steps.
    frames(44);
    EXPECT_EQ(w.Picture1->x(), 412 - 20 * 44);
    frame();
    EXPECT_EQ(w.Picture1->x(), 432);
    EXPECT_TRUE(w.isScrolling());
}

TEST_F(ChimeiScroll, NoWaitMeansPassesWithoutAPause)
{
    w.setSpeed(2000);
    w.setScrollStartWait(0);
    w.SetChimei(kLong);
    frames(47);
    EXPECT_EQ(w.Picture1->x(), 432) << "the pass ends hidden";
    frame();
    EXPECT_EQ(w.Picture1->x(), 412) << "and the next frame starts the next one";
    // A wait below zero is no pause either: 45 steps to the end of the second pass, and the next
    // one at the frame after.
    w.setScrollStartWait(-1);
    frames(44);
    frame();
    EXPECT_EQ(w.Picture1->x(), 432);
    frame();
    EXPECT_EQ(w.Picture1->x(), 412);
}

TEST_F(ChimeiScroll, SpeedZeroBecomesOne)
{
    w.setSpeed(0);
    QSignalSpy spy(&w, &ChimeiCtl_DX::propertyChanged);
    w.SetChimei(kLong);
    EXPECT_EQ(w.Speed(), 1);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("Speed"));
    frames(200);
    EXPECT_NEAR(w.scrollPosition(), 431.0, 1e-9);
    // A short name leaves Speed alone.
    w.setSpeed(0);
    w.SetChimei(QStringLiteral("駅"));
    EXPECT_EQ(w.Speed(), 0);
}

TEST_F(ChimeiScroll, WithThePrefixSevenCellsScroll)
{
    w.setSpeed(200);
    w.setTsugiwaMode(1);
    w.SetChimei(QStringLiteral("一二三四五六七"));
    ASSERT_TRUE(w.isScrolling());
    EXPECT_EQ(w.Picture1->width(), 486);
    EXPECT_EQ(w.Picture1->x(), 432);
    frames(10);
    EXPECT_EQ(w.Picture1->x(), 432 - 10 - 9 * 1);
}

TEST_F(ChimeiScroll, ANewNameReplacesTheScrollingOne)
{
    w.setSpeed(200);
    w.SetChimei(kLong);
    frames(100);
    ASSERT_EQ(w.Picture1->x(), 233);
    // Another long name starts its own pass from the right edge.
    w.SetChimei(kOther);
    EXPECT_TRUE(w.isScrolling());
    EXPECT_EQ(w.Picture1->x(), 432);
    EXPECT_EQ(w.Picture1->width(), 540);
    EXPECT_EQ(w.accessibleName(), kOther);
    frames(10);
    EXPECT_EQ(w.Picture1->x(), 432 - 19);
    EXPECT_NEAR(w.scrollPosition(), 412.0, 1e-9);
    // A short name ends every scroll; the old name never resumes.
    w.SetChimei(QStringLiteral("駅前"));
    EXPECT_FALSE(w.isScrolling());
    EXPECT_TRUE(w.StopScroll());
    frames(313);
    EXPECT_EQ(w.Picture1->x(), 0);
    EXPECT_EQ(w.Picture1->width(), 432);
    EXPECT_EQ(w.accessibleName(), QStringLiteral("駅前"));
}

TEST_F(ChimeiScroll, AnEmptyNameLeavesTheScrollRunning)
{
    w.setSpeed(200);
    w.SetChimei(kLong);
    frames(50);
    w.SetChimei(QString());
    EXPECT_TRUE(w.isScrolling());
    EXPECT_FALSE(w.StopScroll());
    EXPECT_EQ(w.Picture1->width(), 486);
    frames(50);
    // The empty canvas goes on moving as if nothing happened.
    EXPECT_NEAR(w.scrollPosition(), 432.0 - 200, 1e-9);
    EXPECT_EQ(w.Picture1->x(), 432 - 100 - 99);
    const QRgb back = platform::colorFromBgr(w.BackColor()).rgb();
    const QImage canvas = w.Picture1->image();
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            ASSERT_EQ(canvas.pixel(x, y), back);
    // The next non-empty name ends it.
    w.SetChimei(QStringLiteral("駅"));
    EXPECT_FALSE(w.isScrolling());
    EXPECT_EQ(w.Picture1->x(), 0);
}

TEST_F(ChimeiScroll, SetChimeiReturnsWhileTheTimerMovesTheName)
{
    w.setSpeed(200);
    w.SetChimei(kLong);
    // The call has returned; the frame timer takes one step per tick, the fake clock standing still.
    const double start = w.scrollPosition();
    const quint64 stepsBefore = w.scrollSteps();
    QElapsedTimer real;
    real.start();
    QTest::qWait(100);
    const qint64 waited = real.elapsed();
    const auto steps = static_cast<qint64>(w.scrollSteps() - stepsBefore);
    EXPECT_GE(steps, 1);
    EXPECT_LE(steps, waited / ChimeiCtl_DX::frameMs() + 1) << "at most one step per frame";
    EXPECT_NEAR(w.scrollPosition(), start - 2.0 * static_cast<double>(steps), 1e-9);
    EXPECT_EQ(w.Picture1->x(), 432 - static_cast<int>(steps) - static_cast<int>(steps - 1));
}

TEST_F(ChimeiScroll, ANameSetDuringTheYieldOwnsTheScroll)
{
    w.setSpeed(200);
    // The second yield of the first call runs a handler that shows another long name.
    bool nested = false;
    clock.onYield = [&] {
        if (nested || w.accessibleName() != kLong)
            return;
        nested = true;
        w.SetChimei(kOther);
    };
    w.SetChimei(kLong);
    clock.onYield = nullptr;
    ASSERT_TRUE(nested);
    EXPECT_TRUE(w.isScrolling());
    EXPECT_EQ(w.accessibleName(), kOther);
    EXPECT_EQ(w.Picture1->width(), 540);
    EXPECT_EQ(w.Picture1->x(), 432);
}

} // namespace
