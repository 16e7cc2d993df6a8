#include "platform/Time.h"
#include "TestSupport.h"
#include "FakeClock.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton);
}

class OperationTest : public ::testing::Test {
protected:
    void TearDown() override { platform::setYieldHook({}); }

    platform::FakeClock clock;
};

// Every kind of yield and wait holds a click made inside it until the outermost operation ends,
// and names its place to the hook.
TEST_F(OperationTest, EveryYieldHoldsInputUntilTheOutermostOperationEnds)
{
    struct Case {
        const char *name;
        std::function<void(const char *point)> yield;
    } cases[] = {
        {.name = "yield", .yield = [](const char *point) { platform::clock().yield(point); }},
        {.name = "waitPainting",
         .yield = [](const char *point) { platform::clock().waitPainting(500, point); }},
        {.name = "waitPaintingUntil",
         .yield =
             [](const char *point) {
                 int polls = 0;
                 platform::clock().waitPaintingUntil([&] { return ++polls > 3; }, 1000, point);
             }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPushButton first(QStringLiteral("一"));
        QPushButton second(QStringLiteral("二"));
        QStringList order;
        QObject::connect(&first, &QPushButton::clicked, [&] { order << QStringLiteral("一"); });
        QObject::connect(&second, &QPushButton::clicked, [&] { order << QStringLiteral("二"); });
        QStringList points;
        platform::setYieldHook([&](const QString &point) {
            if (points.isEmpty()) {
                click(&first);
                click(&second);
            }
            points << point;
        });
        {
            platform::Operation outer;
            c.yield("test point");
            EXPECT_GT(platform::heldInputCount(), 0);
            // Another pass of event processing inside the same operation (a nested loop, a later
            // yield) still does not run the clicks.
            QCoreApplication::processEvents();
            EXPECT_TRUE(order.isEmpty());
            EXPECT_TRUE(platform::operationRunning());
        }
        platform::setYieldHook({});
        EXPECT_FALSE(platform::operationRunning());
        EXPECT_EQ(platform::heldInputCount(), 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(order, QStringList({QStringLiteral("一"), QStringLiteral("二")}))
            << "delivered once, in order";
        ASSERT_FALSE(points.isEmpty());
        for (const QString &point : points)
            EXPECT_EQ(point, QStringLiteral("test point"));
    }
}

TEST_F(OperationTest, OutsideAnyOperationInputRunsAtOnce)
{
    QPushButton button(QStringLiteral("送り"));
    QSignalSpy clicked(&button, &QPushButton::clicked);
    click(&button);
    EXPECT_EQ(clicked.count(), 1);
    // After a yield has ended, nothing is held any more.
    platform::clock().yield();
    click(&button);
    EXPECT_EQ(clicked.count(), 2);
}

// A message box opened by the operation must be answerable; a dialog that was already modal when
// the operation started is the operation's own window, so its input waits like any other.
TEST_F(OperationTest, OnlyAModalWindowOpenedMeanwhileGetsItsInput)
{
    QDialog before;
    before.setModal(true);
    auto *beforeButton = new QPushButton(QStringLiteral("前"), &before);
    before.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &before);
    QSignalSpy beforeClicked(beforeButton, &QPushButton::clicked);

    QDialog opened;
    auto *openedButton = new QPushButton(QStringLiteral("OK"), &opened);
    QSignalSpy openedClicked(openedButton, &QPushButton::clicked);
    {
        platform::Operation operation;
        click(beforeButton);
        EXPECT_EQ(beforeClicked.count(), 0);
        opened.setModal(true);
        opened.show();
        ASSERT_EQ(QApplication::activeModalWidget(), &opened);
        click(openedButton);
        EXPECT_EQ(openedClicked.count(), 1) << "the new box answers at once";
        opened.hide();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(beforeClicked.count(), 1);
    EXPECT_EQ(openedClicked.count(), 1);
}

TEST_F(OperationTest, NestedOperationsReleaseOnlyAtTheOutermost)
{
    QPushButton button(QStringLiteral("送り"));
    QSignalSpy clicked(&button, &QPushButton::clicked);
    {
        platform::Operation outer;
        {
            platform::Operation inner;
            click(&button);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(clicked.count(), 0);
        EXPECT_EQ(platform::heldInputCount(), 2) << "the press and the release";
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(clicked.count(), 1);
}

} // namespace
