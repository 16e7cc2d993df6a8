// Tab and Shift+Tab, typed on the X server (xdotool) into the control panel, visit only controls
// the operator can see and use: visible, enabled and not covered by the route picker in front
// (the digit lists behind the keypad, or the keypad behind the lists).

#include "TestSupport.h"
#include "WmSupport.h"

#include "control/ControlIndex.h"
#include "control/Controls.h"
#include "control/frmCtl.h"
#include "FakeClock.h"
#include "MessageBoxRecorder.h"

#include <QApplication>
#include <QSet>
#include <QTest>

namespace {

// Whether the operator sees w where it is: its middle, in its window, is w or one of its parts.
bool uncovered(QWidget *w)
{
    QWidget *window = w->window();
    QWidget *at = window->childAt(w->mapTo(window, w->rect().center()));
    return at == w || (at != nullptr && w->isAncestorOf(at));
}

struct TabCase {
    const char *name;
    int front; // the picker in front
    const char *key;
};

class TabOrder : public wmtest::BoardInFolder<::testing::TestWithParam<TabCase>> {
protected:
    void SetUp() override
    {
        BoardInFolder::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(start());
    }

    platform::FakeClock clock;
    platform::MessageBoxRecorder messages;
};

TEST_P(TabOrder, VisitsOnlyControlsTheOperatorCanUse)
{
    const TabCase &c = GetParam();
    frmCtl &ctl = board->control();
    // A double click sends a picker to the back.
    ctl.Frame1_DblClick(c.front == ctlindex::PickerLists ? ctlindex::PickerKeypad : ctlindex::PickerLists);
    QWidget *back =
        ctl.Frame1[c.front == ctlindex::PickerLists ? ctlindex::PickerKeypad : ctlindex::PickerLists];
    QWidget *front = ctl.Frame1[c.front];

    QList<QWidget *> visited;
    QObject::connect(qApp, &QApplication::focusChanged, &ctl, [&](QWidget *, QWidget *now) {
        if (now)
            visited.append(now);
    });
    ASSERT_EQ(
        wmtest::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                                QString::number(ctl.winId())}),
        0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctl.isActiveWindow(); }, 3000));
    QStringList args = {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("25")};
    for (int i = 0; i < 50; ++i)
        args << QString::fromLatin1(c.key);
    ASSERT_EQ(wmtest::run(QStringLiteral("xdotool"), args), 0);
    QTest::qWait(300);

    ASSERT_GE(visited.size(), 40) << "the keys did not move the focus";
    bool frontVisited = false;
    QSet<QWidget *> distinct;
    for (QWidget *w : visited) {
        if (w->window() != &ctl)
            continue;
        distinct.insert(w);
        const std::string what =
            std::string(w->metaObject()->className()) + " \"" + w->accessibleName().toStdString() + "\"";
        EXPECT_TRUE(w->isVisible()) << what;
        EXPECT_TRUE(w->isEnabled()) << what;
        EXPECT_FALSE(back->isAncestorOf(w)) << what << " lies behind the picker in front";
        EXPECT_TRUE(uncovered(w)) << what << " is covered";
        frontVisited = frontVisited || front->isAncestorOf(w);
    }
    EXPECT_TRUE(frontVisited) << "the picker in front was never reached";
    // The check boxes, the backlight buttons, the bars, the buttons below them and the picker's.
    EXPECT_GE(distinct.size(), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Pickers, TabOrder,
    ::testing::Values(TabCase{"KeypadInFrontTab", ctlindex::PickerKeypad, "Tab"},
                      TabCase{"KeypadInFrontShiftTab", ctlindex::PickerKeypad, "shift+Tab"},
                      TabCase{"ListsInFrontTab", ctlindex::PickerLists, "Tab"}),
    [](const ::testing::TestParamInfo<TabCase> &p) { return std::string(p.param.name); });

} // namespace
