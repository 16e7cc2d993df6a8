// The display panel's ticket-number paging: its context-menu items and the board view they make,
// the labels of a later page in each numbering style, and label 1 at the numbers' size there.

#include "TestSupport.h"
#include "PanelWidgets.h"

#include "fare/TicketPages.h"
#include "panel/Form1.h"
#include "panel/TicketPaging.h"
#include "panel/mdlModelPanel.h"
#include "platform/Units.h"
#include "settingsfile/Records.h"
#include "FakeClock.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QStringList pageTimes(const Form1 &panel, bool checkedOnly = false)
{
    QStringList texts;
    for (QAction *action : panel.ticketPageTimeMenu()->actions())
        if (!checkedOnly || action->isChecked())
            texts << action->text();
    return texts;
}

TEST(PanelTicketPaging, MenuItemsMakeTheBoardView)
{
    Form1 panel;
    QAction *paging = panel.ticketPagingAction();
    ASSERT_NE(paging, nullptr);
    EXPECT_EQ(paging->text(), QStringLiteral("整理券番号の切り替え表示"));
    EXPECT_TRUE(paging->isCheckable());
    EXPECT_FALSE(paging->isChecked());
    EXPECT_TRUE(panel.contextMenu()->actions().contains(paging));
    EXPECT_TRUE(panel.contextMenu()->actions().contains(panel.ticketPageTimeMenu()->menuAction()));
    EXPECT_EQ(pageTimes(panel), (QStringList{"1 秒", "2 秒", "3 秒", "5 秒", "10 秒"}));
    EXPECT_EQ(pageTimes(panel, true), QStringList{"3 秒"});
    EXPECT_EQ(panel.boardView(), mdlIniIoEx::BoardView{});

    QSignalSpy changed(&panel, &Form1::boardViewChanged);
    paging->trigger();
    EXPECT_TRUE(panel.ticketPaging().enabled());
    EXPECT_TRUE(panel.boardView().ticketPaging);
    panel.ticketPageTimeMenu()->actions().at(3)->trigger();
    EXPECT_EQ(panel.boardView().ticketPageSeconds, 5);
    EXPECT_EQ(panel.ticketPaging().pageSeconds(), 5);
    EXPECT_EQ(changed.count(), 2);

    // A time kept in the extras file that the menu does not offer gets its own item, in order.
    panel.setBoardView({.zoom = 1, .alwaysOnTop = false, .ticketPaging = false, .ticketPageSeconds = 7});
    EXPECT_FALSE(paging->isChecked());
    EXPECT_EQ(pageTimes(panel), (QStringList{"1 秒", "2 秒", "3 秒", "5 秒", "7 秒", "10 秒"}));
    EXPECT_EQ(pageTimes(panel, true), QStringList{"7 秒"});
    EXPECT_EQ(panel.boardView(),
              (mdlIniIoEx::BoardView{
                  .zoom = 1, .alwaysOnTop = false, .ticketPaging = false, .ticketPageSeconds = 7}));
}

// A route of 40 stops with tickets up to 30, fares 10 * s + k.
route::RouteState thirtyNumbers()
{
    route::RouteState route;
    for (int s = 1; s <= 40; ++s) {
        route::StopRecord &stop = route.table[static_cast<size_t>(s)];
        stop.StopName = QStringLiteral("停留所%1").arg(s);
        stop.TicketNumber = static_cast<qint16>(std::min(s, 30));
        for (int k = 1; k <= route::kColumnCount; ++k)
            stop.Columns[static_cast<size_t>(k)] = static_cast<qint16>(10 * s + k);
    }
    route.StopCount = 40;
    route.SectionNumber = 1;
    return route;
}

TEST(PanelTicketPaging, LabelsOfPageTwoInEachNumberingStyle)
{
    platform::FakeClock clock;
    const route::RouteState route = thirtyNumbers();
    struct Case {
        qint16 style;
        qint16 pad;
        QString label1, label7; // page 2: tickets 24 and 30
    } cases[] = {
        {.style = 0, .pad = 0, .label1 = QStringLiteral("２４"), .label7 = QStringLiteral("３０")},
        {.style = 1, .pad = 1, .label1 = QStringLiteral("２３"), .label7 = QStringLiteral("２９")},
        {.style = 2, .pad = 0, .label1 = QStringLiteral("２３"), .label7 = QStringLiteral("２９")},
        {.style = 5, .pad = 0, .label1 = QStringLiteral("２４"), .label7 = QStringLiteral("３０")},
        {.style = 10, .pad = 1, .label1 = QStringLiteral("２３"), .label7 = QStringLiteral("２９")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "style " << c.style);
        Form1 panel;
        panel.setZoom(2);
        Options options;
        options.panelInfo.SeiriNumStyle = c.style;
        options.panelInfo.SeiriNumZero = c.pad;
        mdlModelPanel::SeirikenNumSet(panel, c.style, c.pad);
        const QString page1Label1 = testsupport::widgets(panel).lblSeiriNum[1]->text();
        const QFont page1Font = testsupport::widgets(panel).lblSeiriNum[1]->font();
        // Page 1 as the numbering style writes it is what the paging writes for tickets 1..23.
        for (int k = 1; k <= 23; ++k)
            EXPECT_EQ(fare::ticketLabel(c.style, c.pad != 0, k),
                      testsupport::widgets(panel).lblSeiriNum[static_cast<size_t>(k)]->text())
                << "label " << k;

        panel.setTicketPaging(true);
        panel.ticketPaging().stopShown(route, options, 3, false);
        clock.advance(3000);
        panel.ticketPaging().advance();
        ASSERT_EQ(panel.ticketPaging().page(), 2);
        EXPECT_EQ(testsupport::widgets(panel).lblSeiriNum[1]->text(), c.label1);
        EXPECT_EQ(testsupport::widgets(panel).lblSeiriNum[7]->text(), c.label7);
        for (int k = 8; k <= 23; ++k)
            EXPECT_EQ(testsupport::widgets(panel).lblSeiriNum[static_cast<size_t>(k)]->text(), QString())
                << "label " << k;
        // Label 1 holds a number here: the numbers' size, at the zoom.
        EXPECT_EQ(testsupport::widgets(panel).lblSeiriNum[1]->font().pixelSize(),
                  platform::pointsToPixels(14) * 2);

        // Page 1 again: the style's own label 1, in its own size.
        clock.advance(3000);
        panel.ticketPaging().advance();
        EXPECT_EQ(testsupport::widgets(panel).lblSeiriNum[1]->text(), page1Label1);
        EXPECT_EQ(testsupport::widgets(panel).lblSeiriNum[1]->font().pixelSize(), page1Font.pixelSize());
    }
}

TEST(PanelTicketPaging, LabelsWrittenAnewOnALaterPageTakeItsNumbers)
{
    // The options applied while page 2 shows (SetProp writes page 1's labels): the page keeps its
    // numbers in the new style.
    platform::FakeClock clock;
    const route::RouteState route = thirtyNumbers();
    Form1 panel;
    Options options;
    panel.setTicketPaging(true);
    panel.ticketPaging().stopShown(route, options, 1, false);
    clock.advance(3000);
    panel.ticketPaging().advance();
    ASSERT_EQ(panel.ticketPaging().page(), 2);
    options.panelInfo.SeiriNumStyle = 1;
    mdlModelPanel::SeirikenNumSet(panel, 1, 0);
    EXPECT_EQ(testsupport::widgets(panel).lblSeiriNum[1]->text(), QStringLiteral("０"));
    panel.ticketPaging().labelsWritten();
    EXPECT_EQ(testsupport::widgets(panel).lblSeiriNum[1]->text(), QStringLiteral("２３"));
    EXPECT_EQ(testsupport::widgets(panel).lblSeiriNum[8]->text(), QString());
}

} // namespace
