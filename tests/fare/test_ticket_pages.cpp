// Pages of ticket numbers for routes whose tickets go past the 23 fare cells: which numbers a page
// shows, its labels and fares, and which page the time asks for.

#include "fare/FareLogic.h"
#include "fare/TicketPages.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace fare {

// Defined with the fare display's tests.
void PrintTo(const CellWrite &w, std::ostream *os);

} // namespace fare

namespace {

using fare::CellWrite;
using fare::FareLogic;

// A route of `count` stops whose tickets run 1..largest: stop e issues ticket min(e, largest) and
// column k holds 100 * e + k (column 29 of every stop: the no-fare mark -1).
route::RouteState routeOf(int count, int largest, qint16 section = 1)
{
    // Both table and Columns are filled from index 1, so index 0 keeps its default. Each fare
    // names its own place: stop 5, column 24 holds 524, so a fare taken from the wrong stop or
    // column shows up in the value itself.
    route::RouteState state;
    for (int e = 1; e <= count; ++e) {
        route::StopRecord &stop = state.table[static_cast<size_t>(e)];
        stop.StopName = QStringLiteral("停留所%1").arg(e);
        // Ticket numbers stop growing at largest: with 40 stops and largest 30, stops 30 to 40 all
        // issue ticket 30.
        stop.TicketNumber = static_cast<qint16>(std::min(e, largest));
        for (int k = 1; k <= route::kColumnCount; ++k)
            stop.Columns[static_cast<size_t>(k)] = static_cast<qint16>(k == 29 ? -1 : 100 * e + k);
    }
    state.StopCount = static_cast<qint16>(count);
    state.SectionNumber = section;
    // CurrentIndex is kept one below the section number: section 1 gives 0, section 26 gives 25.
    state.CurrentIndex = static_cast<qint16>(section - 1);
    state.RouteText = QStringLiteral("00030");
    return state;
}

TEST(TicketPages, LargestTicketNumberOfTheRoutesStops)
{
    route::RouteState route = routeOf(40, 30);
    EXPECT_EQ(fare::largestTicketNumber(route), 30);
    // Entries past the route's stops do not count.
    route.table[41].TicketNumber = 99;
    EXPECT_EQ(fare::largestTicketNumber(route), 30);
    // Stop 7 is in the middle of the route and now has a higher number than any later stop, so the
    // result has to come from a search over all 40 stops, not from the last one.
    route.table[7].TicketNumber = 76;
    EXPECT_EQ(fare::largestTicketNumber(route), 76);
    // A route without stops gives 0, which ticketPageCount turns into one page.
    EXPECT_EQ(fare::largestTicketNumber(route::RouteState{}), 0);
}

TEST(TicketPages, PagesOfTwentyThreeNumbersUpToTheLastColumn)
{
    // The count is largest / 23 rounded up, held between 1 and 7. 46 fills two pages exactly and
    // 47 opens a third; 150 needs 6 * 23 = 138 numbers and then 12 more, so 7, and even 32767
    // stays at 7. With paging off there is one page whatever the number.
    struct Case {
        int largest;
        bool paging;
        int pages;
    } cases[] = {
        {.largest = 0, .paging = true, .pages = 1},     {.largest = 23, .paging = true, .pages = 1},
        {.largest = 24, .paging = true, .pages = 2},    {.largest = 30, .paging = true, .pages = 2},
        {.largest = 46, .paging = true, .pages = 2},    {.largest = 47, .paging = true, .pages = 3},
        {.largest = 76, .paging = true, .pages = 4},    {.largest = 150, .paging = true, .pages = 7},
        {.largest = 32767, .paging = true, .pages = 7}, {.largest = 30, .paging = false, .pages = 1},
        {.largest = 76, .paging = false, .pages = 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fare::ticketPageCount(c.largest, c.paging), c.pages) << c.largest << " " << c.paging;
}

TEST(TicketPages, NumbersOfAPageAndBlankCellsPastTheLargest)
{
    // A cell's ticket is (page - 1) * 23 + cell, so page 4, cell 7 gives 69 + 7 = 76. The result
    // is 0 when that passes largest, when page or cell is out of range, or when it passes 150:
    // page 7, cell 13 would be 151 and stays 0 although largest is 999.
    struct Case {
        int page, cell, largest, ticket;
    } cases[] = {
        {.page = 1, .cell = 1, .largest = 30, .ticket = 1},
        {.page = 1, .cell = 23, .largest = 30, .ticket = 23},
        {.page = 2, .cell = 1, .largest = 30, .ticket = 24},
        {.page = 2, .cell = 7, .largest = 30, .ticket = 30},
        {.page = 2, .cell = 8, .largest = 30, .ticket = 0},
        {.page = 2, .cell = 23, .largest = 30, .ticket = 0},
        {.page = 4, .cell = 7, .largest = 76, .ticket = 76},
        {.page = 4, .cell = 8, .largest = 76, .ticket = 0},
        {.page = 7, .cell = 12, .largest = 150, .ticket = 150},
        {.page = 7, .cell = 13, .largest = 999, .ticket = 0},
        {.page = 0, .cell = 1, .largest = 30, .ticket = 0},
        {.page = 1, .cell = 0, .largest = 30, .ticket = 0},
        {.page = 1, .cell = 24, .largest = 30, .ticket = 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fare::ticketNumberOnPage(c.page, c.cell, c.largest), c.ticket)
            << "page " << c.page << " cell " << c.cell << " of " << c.largest;
}

TEST(TicketPages, LabelsInEveryNumberingStyle)
{
    // Two kinds of "nothing" are kept apart. nullopt means there is no label, as for style -1,
    // style 12 or ticket 0, while style 10 gives ticket 1 a label that is present but empty.
    // Styles 1, 2 and 8 count one lower, so ticket 24 reads ２３, and several styles put words in
    // place of the number for ticket 1. Padding fills to two full-width digits, after the
    // lowering: ticket 1 in style 1 becomes ００.
    struct Case {
        qint16 style;
        bool pad;
        int ticket;
        std::optional<QString> label;
    } cases[] = {
        {.style = 0, .pad = false, .ticket = 1, .label = QStringLiteral("１")},
        {.style = 0, .pad = false, .ticket = 24, .label = QStringLiteral("２４")},
        {.style = 0, .pad = true, .ticket = 5, .label = QStringLiteral("０５")},
        {.style = 0, .pad = false, .ticket = 150, .label = QStringLiteral("１５０")},
        {.style = 1, .pad = false, .ticket = 1, .label = QStringLiteral("０")},
        {.style = 1, .pad = true, .ticket = 1, .label = QStringLiteral("００")},
        {.style = 1, .pad = false, .ticket = 24, .label = QStringLiteral("２３")},
        {.style = 2, .pad = false, .ticket = 1, .label = QStringLiteral("な し")},
        {.style = 2, .pad = false, .ticket = 24, .label = QStringLiteral("２３")},
        {.style = 3, .pad = false, .ticket = 24, .label = QStringLiteral("２４")},
        {.style = 4, .pad = false, .ticket = 1, .label = QStringLiteral("無 券")},
        {.style = 7, .pad = false, .ticket = 1, .label = QStringLiteral("券なし")},
        {.style = 8, .pad = false, .ticket = 30, .label = QStringLiteral("２９")},
        {.style = 9, .pad = false, .ticket = 1, .label = QStringLiteral("券無し")},
        {.style = 10, .pad = false, .ticket = 1, .label = QString()},
        {.style = 11, .pad = true, .ticket = 2, .label = QStringLiteral("０２")},
        {.style = -1, .pad = false, .ticket = 24, .label = std::nullopt},
        {.style = 12, .pad = false, .ticket = 24, .label = std::nullopt},
        {.style = 0, .pad = false, .ticket = 0, .label = std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fare::ticketLabel(c.style, c.pad, c.ticket), c.label)
            << "style " << c.style << " ticket " << c.ticket;
}

TEST(TicketPages, PageShownAtATimeInTurn)
{
    // The page is (ms / pageMs) % pages + 1: at 9000 ms with four pages, 3 % 4 + 1 = 4, and at
    // 12000 ms the turn starts again at page 1. A page time of 0 must not reach the division, and
    // a time before 0 must not give a page below 1; both show page 1.
    struct Case {
        qint64 ms;
        int pageMs, pages, page;
    } cases[] = {
        {.ms = 0, .pageMs = 3000, .pages = 2, .page = 1},
        {.ms = 2999, .pageMs = 3000, .pages = 2, .page = 1},
        {.ms = 3000, .pageMs = 3000, .pages = 2, .page = 2},
        {.ms = 5999, .pageMs = 3000, .pages = 2, .page = 2},
        {.ms = 6000, .pageMs = 3000, .pages = 2, .page = 1},
        {.ms = 9000, .pageMs = 3000, .pages = 4, .page = 4},
        {.ms = 12000, .pageMs = 3000, .pages = 4, .page = 1},
        {.ms = 50000, .pageMs = 3000, .pages = 1, .page = 1},
        {.ms = 1000, .pageMs = 0, .pages = 2, .page = 1},
        {.ms = -5, .pageMs = 3000, .pages = 2, .page = 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fare::ticketPageAt(c.ms, c.pageMs, c.pages), c.page) << c.ms << " ms";
}

// The fares of stop e of routeOf for the tickets of page `page`: column (page - 1) * 23 + k in
// cell k, blank past largest.
std::vector<CellWrite> pageFares(int e, int page, int largest, bool lateNight = false)
{
    // The result has one write for every cell of the page, blank cells included, in cell order.
    // The tests compare whole vectors, so a missing blank or a changed order fails as much as a
    // wrong fare does.
    std::vector<CellWrite> writes;
    for (int k = 1; k <= kDegitCellCount; ++k) {
        const int ticket = (page - 1) * kDegitCellCount + k;
        if (ticket > largest) {
            writes.push_back({.cell = k, .value = {}, .blank = true});
            continue;
        }
        // Ticket 29 is cell 6 of page 2, so every second page that reaches it also checks the
        // no-fare mark.
        const int column = ticket == 29 ? -1 : 100 * e + ticket;
        // Late-night fares are doubled, but -1 is a mark and not an amount; doubling it would give
        // -2. For stop 9 on page 2, cell 1 becomes 2 * 924 = 1848 while cell 6 stays -1.
        writes.push_back({k, lateNight && column != -1 ? 2 * column : column});
    }
    return writes;
}

TEST(TicketPages, FaresOfAPage)
{
    const Options plain;
    Options withDigits;
    withDigits.degitInfo.InfoSeiriShow = 1;
    // InfoSeiriCell counts from 0, whereas CellWrite::cell counts from 1.
    withDigits.degitInfo.InfoSeiriCell = 22; // cell 23
    struct Case {
        const char *what;
        int largest;
        qint16 section;
        int entry;
        bool lateNight;
        int page;
        // Points at one of the two Options above, which have to outlive the table.
        const Options *options;
        std::vector<CellWrite> expected;
    } cases[] = {
        {.what = "page 1 of 30 numbers: columns 1..23",
         .largest = 30,
         .section = 1,
         .entry = 5,
         .lateNight = false,
         .page = 1,
         .options = &plain,
         .expected = pageFares(5, 1, 30)},
        {.what = "page 2 of 30 numbers: columns 24..30, then blank cells",
         .largest = 30,
         .section = 1,
         .entry = 5,
         .lateNight = false,
         .page = 2,
         .options = &plain,
         .expected = pageFares(5, 2, 30)},
        {.what = "late-night fares on page 2, the no-fare mark kept",
         .largest = 30,
         .section = 1,
         .entry = 9,
         .lateNight = true,
         .page = 2,
         .options = &plain,
         .expected = pageFares(9, 2, 30, true)},
        {.what = "page 4 of 76 numbers",
         .largest = 76,
         .section = 1,
         .entry = 2,
         .lateNight = false,
         .page = 4,
         .options = &plain,
         .expected = pageFares(2, 4, 76)},
        {.what = "the information digit over page 2",
         .largest = 30,
         .section = 1,
         .entry = 6,
         .lateNight = true,
         .page = 2,
         .options = &withDigits,
         .expected =
             [] {
                 // The digit is a 24th write that comes after the page's own 23. Cell 23 is
                 // therefore written twice, first blank because ticket 46 is past 30, then with 6,
                 // and the order decides what stays visible. The 6 is not doubled although the
                 // late-night fares around it are.
                 std::vector<CellWrite> w = pageFares(6, 2, 30, true);
                 w.push_back({23, 6});
                 return w;
             }()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const route::RouteState route = routeOf(40, c.largest, c.section);
        // The page count is worked out from the route's own tickets, as the paging rules above
        // give it: 30 numbers make 2 pages.
        const int pages = fare::ticketPageCount(fare::largestTicketNumber(route), true);
        EXPECT_EQ(
            FareLogic(route, *c.options).cellWritesOnPage(c.entry, c.lateNight, c.page, pages, c.largest),
            c.expected);
    }
}

TEST(TicketPages, TicketsBelowTheSectionShowZeroOnEveryPage)
{
    // Started at stop 26: tickets 1..25 were never issued. Page 1 shows 0 where route setting left
    // 0, and page 2 does the same for tickets 24 and 25 instead of their columns.
    const route::RouteState route = routeOf(40, 30, 26);
    const Options options;
    const FareLogic logic(route, options);
    const std::vector<CellWrite> page1 = logic.cellWritesOnPage(27, false, 1, 2, 30);
    const std::vector<CellWrite> page2 = logic.cellWritesOnPage(27, false, 2, 2, 30);
    // The sizes are asserted first because the checks below index into the vectors, up to element
    // 22.
    ASSERT_EQ(page1.size(), 23u);
    ASSERT_EQ(page2.size(), 23u);
    // routeOf put 2701 to 2723 in these columns of stop 27, so the zeros can only come from the
    // check against the section, not from the table.
    for (int k = 1; k <= 23; ++k)
        EXPECT_EQ(page1[static_cast<size_t>(k - 1)], (CellWrite{k, 0}));
    EXPECT_EQ(page2[0], (CellWrite{1, 0}));
    EXPECT_EQ(page2[1], (CellWrite{2, 0}));
    // Ticket 26 is issued at the starting stop itself and is the first one with a fare: page 2,
    // cell 3 is 23 + 3 = 26, column 26 of stop 27, 2726.
    EXPECT_EQ(page2[2], (CellWrite{3, 100 * 27 + 26}));
    // Cell 8 would be ticket 31, past the largest of 30, so it is blank and not 0.
    EXPECT_TRUE(page2[7].blank);
}

} // namespace
