#include "widgets/ChimeiCtl_DX.h"
#include "platform/Time.h"
#include "platform/Units.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Nine cells: 486 pixels wide, scrolls.
const QString kLong = QStringLiteral("一二三四五六七八九");
const QString kOther = QStringLiteral("あいうえおかきくけこ");

class ChimeiScroll : public ::testing::Test {
protected:
    // Moves the clock by ms and lets the control take its frame.
    void elapse(qint64 ms)
    {
        clock.advance(ms);
        w.advanceScroll();
    }
    // Runs frame by frame, the way the timer does.
    void elapseInFrames(qint64 ms, int frame = 16)
    {
        for (qint64 done = 0; done < ms; done += frame)
            elapse(std::min<qint64>(frame, ms - done));
    }

    platform::FakeClock clock;
    ChimeiCtl_DX w;
};

TEST_F(ChimeiScroll, EachMillisecondMovesTheQuotientPlusTheRealQuotient)
{
    struct Case {
        qint16 speed;
        int ms;
        double perStep;
    } cases[] = {{5, 1000, 0.025}, {199, 300, 0.995}, {200, 100, 2.0}, {2000, 40, 20.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "Speed " << c.speed);
        w.setSpeed(c.speed);
        w.SetChimei(kLong);
        ASSERT_TRUE(w.isScrolling());
        EXPECT_EQ(w.Picture1->x(), 432);
        EXPECT_DOUBLE_EQ(w.scrollPosition(), 432.0);
        elapseInFrames(c.ms);
        EXPECT_NEAR(w.scrollPosition(), 432.0 - c.ms * c.perStep, 1e-6);
        // The canvas sits where the step's integer part left it, before its real part.
        const int quotient = c.speed / 200;
        const double placed = 432.0 - c.ms * quotient - (c.ms - 1) * (c.speed / 200.0);
        EXPECT_EQ(w.Picture1->x(), std::lround(placed));
        EXPECT_EQ(w.Picture1->y(), -1);
    }
}

TEST_F(ChimeiScroll, FramesAndOneLongGapGiveTheSameSteps)
{
    w.setSpeed(150);
    ChimeiCtl_DX other;
    other.setSpeed(150);
    w.SetChimei(kLong);
    other.SetChimei(kLong);
    for (int frame = 0; frame < 40; ++frame) {
        clock.advance(frame % 3 == 0 ? 17 : 16);
        w.advanceScroll();
    }
    other.advanceScroll();
    EXPECT_DOUBLE_EQ(other.scrollPosition(), w.scrollPosition());
    EXPECT_EQ(other.Picture1->x(), w.Picture1->x());
    // No time, no step.
    const double pos = w.scrollPosition();
    w.advanceScroll();
    EXPECT_DOUBLE_EQ(w.scrollPosition(), pos);
}

TEST_F(ChimeiScroll, PassEndsAtTheRightEdgeThenPauses)
{
    // At Speed 2000 the canvas is placed at 442 - 20 k in step k: step 47 is the first at -486 or
    // less, so it ends the pass.
    w.setSpeed(2000);
    w.setScrollStartWait(1500);
    w.SetChimei(kLong);
    ASSERT_EQ(w.Picture1->width(), 486);
    elapse(46);
    EXPECT_EQ(w.Picture1->x(), 442 - 20 * 46);
    elapse(1);
    EXPECT_EQ(w.Picture1->x(), 432);
    EXPECT_NEAR(w.scrollPosition(), 422.0, 1e-9);
    // Hidden at the right edge the whole pause: the view shows only the background.
    const QImage empty = w.renderView();
    elapseInFrames(1499);
    EXPECT_EQ(w.Picture1->x(), 432);
    EXPECT_EQ(w.renderView(), empty);
    EXPECT_NEAR(w.scrollPosition(), 422.0, 1e-9);
    // The pause waited on the clock: nothing slept.
    EXPECT_TRUE(clock.pauses().isEmpty());
    elapse(1);
    EXPECT_EQ(w.Picture1->x(), 412);
    // The second pass starts 10 pixels on (the real part of the step that ended the first) and ends
    // after 45 steps.
    elapse(44);
    EXPECT_EQ(w.Picture1->x(), 412 - 20 * 44);
    elapse(1);
    EXPECT_EQ(w.Picture1->x(), 432);
    EXPECT_TRUE(w.isScrolling());
}

TEST_F(ChimeiScroll, NoWaitMeansPassesWithoutAPause)
{
    w.setSpeed(2000);
    w.setScrollStartWait(0);
    w.SetChimei(kLong);
    elapse(47);
    EXPECT_EQ(w.Picture1->x(), 412);
    // A wait below zero is no pause either: 45 steps to the end of the second pass, and the next
    // one at once.
    w.setScrollStartWait(-1);
    elapse(45);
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
    elapse(200);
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
    elapse(10);
    EXPECT_EQ(w.Picture1->x(), 432 - 10 - 9 * 1);
}

TEST_F(ChimeiScroll, ANewNameReplacesTheScrollingOne)
{
    w.setSpeed(200);
    w.SetChimei(kLong);
    elapse(100);
    ASSERT_EQ(w.Picture1->x(), 233);
    // Another long name starts its own pass from the right edge.
    w.SetChimei(kOther);
    EXPECT_TRUE(w.isScrolling());
    EXPECT_EQ(w.Picture1->x(), 432);
    EXPECT_EQ(w.Picture1->width(), 540);
    EXPECT_EQ(w.accessibleName(), kOther);
    elapse(10);
    EXPECT_EQ(w.Picture1->x(), 432 - 19);
    EXPECT_NEAR(w.scrollPosition(), 412.0, 1e-9);
    // A short name ends every scroll; the old name never resumes.
    w.SetChimei(QStringLiteral("駅前"));
    EXPECT_FALSE(w.isScrolling());
    EXPECT_TRUE(w.StopScroll());
    elapseInFrames(5000);
    EXPECT_EQ(w.Picture1->x(), 0);
    EXPECT_EQ(w.Picture1->width(), 432);
    EXPECT_EQ(w.accessibleName(), QStringLiteral("駅前"));
}

TEST_F(ChimeiScroll, AnEmptyNameLeavesTheScrollRunning)
{
    w.setSpeed(200);
    w.SetChimei(kLong);
    elapse(50);
    w.SetChimei(QString());
    EXPECT_TRUE(w.isScrolling());
    EXPECT_FALSE(w.StopScroll());
    EXPECT_EQ(w.Picture1->width(), 486);
    elapse(50);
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
    // The call has returned; the frame timer takes the steps of the clock's time.
    clock.advance(20);
    const double start = w.scrollPosition();
    QTest::qWait(80);
    EXPECT_NEAR(w.scrollPosition(), start - 40.0, 1e-9);
    EXPECT_EQ(w.Picture1->x(), 432 - 20 - 19);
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
