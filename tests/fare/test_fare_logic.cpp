// The fare logic without any window: what the fare cells show at a stop, the step sound and the
// ticket date, from a route state and the options.

#include "TestSupport.h"
#include "fare/FareLogic.h"

#include <gtest/gtest.h>

#include <vector>

namespace fare {

// Found by GoogleTest beside the type, so that a differing write reads as one.
void PrintTo(const CellWrite &w, std::ostream *os)
{
    *os << "{cell " << w.cell << ", " << (w.blank ? "blank" : w.value.toString().toStdString()) << "}";
}

// A waited sound prints as {play always.wav, wait} and an unwaited one as {play always.wav}, so a
// mismatch in any of the three fields can be read straight from the failure message.
void PrintTo(const StepSound &s, std::ostream *os)
{
    *os << "{" << (s.play ? "play " : "silent ") << s.path.toStdString() << (s.wait ? ", wait}" : "}");
}

} // namespace fare

namespace {

using fare::CellWrite;
using fare::FareLogic;

// A route of `count` stops: stop e has ticket number 100 + e and the fare 10 * e + k in column k.
route::RouteState routeOf(int count, qint16 section = 1)
{
    // Stops and columns both count from 1, so entry 0 of the table keeps its default contents. A
    // wrong stop shifts an expected fare by 10 and a wrong column shifts it by 1, which tells the
    // two mistakes apart: stop 3, column 2 holds 32.
    route::RouteState state;
    for (int e = 1; e <= count; ++e) {
        route::StopRecord &stop = state.table[static_cast<size_t>(e)];
        stop.StopName = QStringLiteral("停留所%1").arg(e);
        stop.TicketNumber = static_cast<qint16>(100 + e);
        for (int k = 1; k <= route::kColumnCount; ++k)
            stop.Columns[static_cast<size_t>(k)] = static_cast<qint16>(10 * e + k);
    }
    state.StopCount = static_cast<qint16>(count);
    state.SectionNumber = section;
    // The current index sits one below the section number, so section 1 gives index 0. Tests that
    // need another position overwrite it afterwards.
    state.CurrentIndex = static_cast<qint16>(section - 1);
    // The leading zeros matter: they show whether the route is passed on as text or turned into a
    // number on the way.
    state.RouteText = QStringLiteral("00012");
    return state;
}

// The fare writes of stop e of routeOf for cells from..23, doubled or not.
std::vector<CellWrite> faresOf(int e, int from, bool lateNight = false)
{
    // A start above 23 leaves the list empty, which is what the section 24 case relies on.
    std::vector<CellWrite> writes;
    // Cell k shows column k, so one counter serves both. For stop 3 the first write is {1, 31}, or
    // {1, 62} when doubled. The writes come in ascending cell order because the vectors are later
    // compared element by element.
    for (int k = from; k <= kDegitCellCount; ++k)
        writes.push_back({k, lateNight ? 2 * (10 * e + k) : 10 * e + k});
    return writes;
}

// std::vector has no operator of this kind; it lets the table below spell an expectation as fares
// followed by information digits. The left operand is taken by value, so appending to it does not
// touch the caller's list.
std::vector<CellWrite> operator+(std::vector<CellWrite> a, const std::vector<CellWrite> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// -1 is the one value that stays as it is; other negative fares double like the rest, so -5
// becomes -10. The large inputs all fit in 16 bits while their doubles do not: 16384 is the
// smallest positive one, giving 32768 where a qint16 ends at 32767. Narrowing the result would
// break these cases.
TEST(LateNightFare, DoublesAllButTheNoFareMarkInThirtyTwoBits)
{
    struct Case {
        int fare;
        bool lateNight;
        int shown;
    } cases[] = {
        {.fare = 250, .lateNight = false, .shown = 250},
        {.fare = 250, .lateNight = true, .shown = 500},
        {.fare = -1, .lateNight = true, .shown = -1},
        {.fare = 0, .lateNight = true, .shown = 0},
        {.fare = -5, .lateNight = true, .shown = -10},
        {.fare = 20000, .lateNight = true, .shown = 40000},
        {.fare = 16384, .lateNight = true, .shown = 32768},
        {.fare = 32767, .lateNight = true, .shown = 65534},
        {.fare = -32768, .lateNight = true, .shown = -65536},
        {.fare = -1, .lateNight = false, .shown = -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FareLogic::lateNightFare(c.fare, c.lateNight), c.shown) << c.fare << " " << c.lateNight;
}

// The information digits' options; cells and the column are 1-based here, 0 for no selection.
struct Info {
    // Every field defaults to off or unselected, so a case names only what it needs. The
    // designated initializers in the cases must follow the order of declaration here, so moving a
    // field means reordering them too.
    qint16 stop = 0, ticket = 0, route = 0, column = 0; // check box values 0, 1, 2
    int stopCell = 0, ticketCell = 0, routeCell = 0, columnCell = 0;
    int columnIndex = 0;
    qint16 fromZero = 0;
};

// Turns the readable 1-based numbers into the 0-based ones the options hold. Cell 1 is stored as
// 0, an unset 0 becomes -1 for no selection, and cell 24 becomes 23, one past the last valid
// position.
Options optionsWith(const Info &info)
{
    Options options;
    // Must stay a reference: with a copy the assignments below would be lost and the returned
    // options would keep their defaults.
    DegitInfo &d = options.degitInfo;
    d.InfoStopShow = info.stop;
    d.InfoSeiriShow = info.ticket;
    d.InfoKeitouShow = info.route;
    d.InfoColumnShow = info.column;
    d.InfoStopCell = static_cast<qint16>(info.stopCell - 1);
    d.InfoSeiriCell = static_cast<qint16>(info.ticketCell - 1);
    d.InfoKeitouCell = static_cast<qint16>(info.routeCell - 1);
    d.InfoColumnCell = static_cast<qint16>(info.columnCell - 1);
    d.InfoColumnIndex = static_cast<qint16>(info.columnIndex - 1);
    d.InfoStopFromZero = info.fromZero;
    return options;
}

// The expected lists fix the order as well as the content: fares first, then stop, ticket, route
// and column digit. With stop 5 and all four digits in cell 6, that cell is written with the fare
// 56, then 5, 105, the route text and 51, so whoever applies the writes in turn ends with 51. The
// column digit is the plain table value even at late night: stop 4, column 150 gives 40 + 150 =
// 190.
TEST(FareDisplay, FaresThenInformationDigitsInTheirOrder)
{
    const QVariant routeText = QStringLiteral("00012");
    struct Case {
        const char *what;
        // The section sets only the first fare cell. Information digits ignore it: with section 9
        // and entry 3 the fares start at cell 9, yet the stop digit still lands in cell 1, as 3 -
        // 1 = 2 when counting from 0.
        qint16 section;
        int entry;
        bool lateNight;
        Info info;
        std::vector<CellWrite> expected;
    } cases[] = {
        {.what = "fares from cell 1",
         .section = 1,
         .entry = 2,
         .lateNight = false,
         .info = {},
         .expected = faresOf(2, 1)},
        {.what = "cells below the section are not written",
         .section = 5,
         .entry = 6,
         .lateNight = false,
         .info = {},
         .expected = faresOf(6, 5)},
        {.what = "no fare cell above section 23",
         .section = 24,
         .entry = 24,
         .lateNight = false,
         .info = {},
         .expected = {}},
        {.what = "section 23 writes its one cell",
         .section = 23,
         .entry = 23,
         .lateNight = false,
         .info = {},
         .expected = faresOf(23, 23)},
        {.what = "late-night fares",
         .section = 1,
         .entry = 3,
         .lateNight = true,
         .info = {},
         .expected = faresOf(3, 1, true)},
        {.what = "every digit in its own cell",
         .section = 2,
         .entry = 3,
         .lateNight = false,
         .info = {.stop = 1,
                  .ticket = 1,
                  .route = 1,
                  .column = 1,
                  .stopCell = 1,
                  .ticketCell = 2,
                  .routeCell = 3,
                  .columnCell = 4,
                  .columnIndex = 77},
         .expected = faresOf(3, 2) + std::vector<CellWrite>{{1, 3}, {2, 103}, {3, routeText}, {4, 107}}},
        {.what = "counting from 0, in a cell below the section",
         .section = 9,
         .entry = 3,
         .lateNight = false,
         .info = {.stop = 1, .stopCell = 1, .fromZero = 1},
         .expected = faresOf(3, 9) + std::vector<CellWrite>{{1, 2}}},
        {.what = "digits are not doubled",
         .section = 1,
         .entry = 4,
         .lateNight = true,
         .info = {.ticket = 1, .column = 1, .ticketCell = 5, .columnCell = 6, .columnIndex = 150},
         .expected = faresOf(4, 1, true) + std::vector<CellWrite>{{5, 104}, {6, 190}}},
        {.what = "a greyed check box shows its digit",
         .section = 1,
         .entry = 2,
         .lateNight = false,
         .info = {.route = 2, .routeCell = 23},
         .expected = faresOf(2, 1) + std::vector<CellWrite>{{23, routeText}}},
        {.what = "one cell for all: written in turn",
         .section = 1,
         .entry = 5,
         .lateNight = false,
         .info = {.stop = 1,
                  .ticket = 1,
                  .route = 1,
                  .column = 1,
                  .stopCell = 6,
                  .ticketCell = 6,
                  .routeCell = 6,
                  .columnCell = 6,
                  .columnIndex = 1},
         .expected = faresOf(5, 1) + std::vector<CellWrite>{{6, 5}, {6, 105}, {6, routeText}, {6, 51}}},
        {.what = "no cell chosen, no digit",
         .section = 1,
         .entry = 2,
         .lateNight = false,
         .info = {.stop = 1, .ticket = 1, .route = 1, .column = 1, .columnIndex = 1},
         .expected = faresOf(2, 1)},
        {.what = "no column chosen, no column digit",
         .section = 1,
         .entry = 2,
         .lateNight = false,
         .info = {.column = 1, .columnCell = 2, .columnIndex = 0},
         .expected = faresOf(2, 1)},
        {.what = "a column past 150, no column digit",
         .section = 1,
         .entry = 2,
         .lateNight = false,
         .info = {.column = 1, .columnCell = 2, .columnIndex = 151},
         .expected = faresOf(2, 1)},
        {.what = "a cell past 23, no digit",
         .section = 1,
         .entry = 2,
         .lateNight = false,
         .info = {.stop = 1, .stopCell = 24},
         .expected = faresOf(2, 1)},
        {.what = "unticked boxes show nothing",
         .section = 1,
         .entry = 2,
         .lateNight = false,
         .info = {.stopCell = 1, .ticketCell = 2, .routeCell = 3, .columnCell = 4, .columnIndex = 1},
         .expected = faresOf(2, 1)},
        {.what = "entry 0 is outside the table",
         .section = 1,
         .entry = 0,
         .lateNight = false,
         .info = {.stop = 1, .stopCell = 1},
         .expected = {}},
        {.what = "entry 302 is outside the table",
         .section = 1,
         .entry = 302,
         .lateNight = false,
         .info = {.stop = 1, .stopCell = 1},
         .expected = {}},
    };
    // Thirty stops cover the highest filled entry used, 24. Entries 0 and 302 must give no writes
    // at all, not even the stop digit that their options ask for.
    for (const Case &c : cases) {
        // All cases share one expectation below, so the trace is what names the failing case.
        SCOPED_TRACE(c.what);
        const route::RouteState state = routeOf(30, c.section);
        const Options options = optionsWith(c.info);
        EXPECT_EQ(FareLogic(state, options).cellWrites(c.entry, c.lateNight), c.expected);
    }
}

// Entry 301 is the upper edge of what is shown; the table of cases above has 302 rejected.
TEST(FareDisplay, EntryThreeHundredAndOneIsShown)
{
    // Starts from a default state instead of routeOf, so only the two values set here are known
    // and only the first and last writes are compared in full.
    route::RouteState state;
    state.table[301].Columns[1] = 777;
    state.table[301].TicketNumber = 9;
    const Options options = optionsWith({.ticket = 1, .ticketCell = 2});
    const std::vector<CellWrite> writes = FareLogic(state, options).cellWrites(301, false);
    // 23 fare cells and one ticket digit make 24, which also requires a default state to start its
    // fares at cell 1. This is an assertion that ends the test, because front() and back() on an
    // empty vector would be undefined.
    ASSERT_EQ(writes.size(), 24u);
    // The outer parentheses are needed: the preprocessor would otherwise split the macro argument
    // at the comma inside the braces.
    EXPECT_EQ(writes.front(), (CellWrite{1, 777}));
    EXPECT_EQ(writes.back(), (CellWrite{2, 9}));
}

TEST(FareDisplay, PrefixModeIsTheListPosition)
{
    const route::RouteState state = routeOf(3);
    // The stored index comes back unchanged, -1 included, with no clamping to a valid position.
    for (qint16 mode : {-1, 0, 1}) {
        Options options;
        options.chimeiInfo.TsugiwaModeIndex = mode;
        EXPECT_EQ(FareLogic(state, options).prefixMode(), mode);
    }
}

// With the fixed sound chosen the flag plays no part: flag 0 still gives always.wav. Otherwise
// flags 1 to 3 pick their own file and any other flag gives the empty, silent result.
TEST(StepSound, FixedOrChosenByTheStopsFlag)
{
    struct Case {
        const char *what;
        // These switches are set with -1 and cleared with 0. Each pair is filled with opposite
        // values, as for two alternatives of one choice.
        qint16 always, byColumn, sync, async;
        int column;  // 1-based, 0 for no selection
        qint16 flag; // the flag at the stop stepped onto
        fare::StepSound expected;
    } cases[] = {
        {.what = "fixed, not waited",
         .always = -1,
         .byColumn = 0,
         .sync = 0,
         .async = -1,
         .column = 40,
         .flag = 2,
         .expected = {.play = true, .path = QStringLiteral("always.wav"), .wait = false}},
        {.what = "fixed, waited",
         .always = -1,
         .byColumn = 0,
         .sync = -1,
         .async = 0,
         .column = 40,
         .flag = 0,
         .expected = {.play = true, .path = QStringLiteral("always.wav"), .wait = true}},
        {.what = "flag 1",
         .always = 0,
         .byColumn = -1,
         .sync = 0,
         .async = -1,
         .column = 40,
         .flag = 1,
         .expected = {.play = true, .path = QStringLiteral("flag1.wav"), .wait = false}},
        {.what = "flag 2, waited",
         .always = 0,
         .byColumn = -1,
         .sync = -1,
         .async = 0,
         .column = 40,
         .flag = 2,
         .expected = {.play = true, .path = QStringLiteral("flag2.wav"), .wait = true}},
        {.what = "flag 3",
         .always = 0,
         .byColumn = -1,
         .sync = 0,
         .async = -1,
         .column = 150,
         .flag = 3,
         .expected = {.play = true, .path = QStringLiteral("flag3.wav"), .wait = false}},
        {.what = "flag 0 is silent",
         .always = 0,
         .byColumn = -1,
         .sync = 0,
         .async = -1,
         .column = 40,
         .flag = 0,
         .expected = {}},
        {.what = "flag 4 is silent",
         .always = 0,
         .byColumn = -1,
         .sync = 0,
         .async = -1,
         .column = 40,
         .flag = 4,
         .expected = {}},
        {.what = "flag -1 is silent",
         .always = 0,
         .byColumn = -1,
         .sync = 0,
         .async = -1,
         .column = 40,
         .flag = -1,
         .expected = {}},
        {.what = "no column chosen is silent",
         .always = 0,
         .byColumn = -1,
         .sync = 0,
         .async = -1,
         .column = 0,
         .flag = 1,
         .expected = {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        route::RouteState state = routeOf(5);
        // The stop stepped onto is the one after the current index, so index 3 makes entry 4 the
        // one whose flag counts.
        state.CurrentIndex = 3;
        if (c.column >= 1)
            state.table[4].Columns[static_cast<size_t>(c.column)] = c.flag;
        // The flag of another stop must not count.
        state.table[3].Columns[40] = 1;
        // Puts a valid flag in the first column, so that mistaking no selection for column 1 would
        // play flag1.wav and fail the case.
        if (c.column == 0)
            state.table[4].Columns[1] = 1;
        Options options;
        SoundInfo &s = options.soundInfo;
        s.StepSndAlways = c.always;
        s.StepSndByColumn = c.byColumn;
        s.StepSndSync = c.sync;
        s.StepSndAsync = c.async;
        // Stored from 0 like the other list positions: column 40 becomes 39, and no selection
        // becomes -1.
        s.StepSndColumn = static_cast<qint16>(c.column - 1);
        // Each path is different, so the returned path alone shows which rule made the choice.
        s.StepSnd = QStringLiteral("always.wav");
        s.StepSnd1 = QStringLiteral("flag1.wav");
        s.StepSnd2 = QStringLiteral("flag2.wav");
        s.StepSnd3 = QStringLiteral("flag3.wav");
        EXPECT_EQ(FareLogic(state, options).stepSound(), c.expected);
    }
}

// The sound before an announcement: the fixed one going forward when chosen, else by the line's flag.
TEST(AnnouncementSound, FixedGoingForwardOrChosenByTheLinesFlag)
{
    // Shared by all cases. The loop sets all four switches anew each time, so nothing carries over
    // from one case to the next.
    SoundInfo sound;
    sound.TapeSnd = QStringLiteral("always.wav");
    sound.TapeSnd1 = QStringLiteral("1.wav");
    sound.TapeSnd2 = QStringLiteral("2.mid");
    sound.TapeSnd3 = QStringLiteral("3.wav");
    // The cases fill these fields by position, so the order here must match the rows below;
    // swapping two bool fields would still compile.
    struct Case {
        const char *what;
        bool always;
        bool waited;
        int flag;
        bool forward;
        fare::StepSound expected;
    };
    // Going back, the fixed sound gives way to the line's flag even though the by-flag switch is 0
    // in that case: flag 3 yields 3.wav. Going forward with the fixed sound, flag 0 still plays.
    const Case cases[] = {
        {"always, forward", true, false, 2, true, {true, QStringLiteral("always.wav"), false}},
        {"always, waited", true, true, 0, true, {true, QStringLiteral("always.wav"), true}},
        {"always, back: by the flag", true, false, 3, false, {true, QStringLiteral("3.wav"), false}},
        {"by flag 1", false, false, 1, true, {true, QStringLiteral("1.wav"), false}},
        {"by flag 2, waited", false, true, 2, true, {true, QStringLiteral("2.mid"), true}},
        {"by flag 3, back", false, true, 3, false, {true, QStringLiteral("3.wav"), true}},
        {"flag 0", false, true, 0, true, {}},
        {"flag 4", false, false, 4, false, {}},
        {"flag -1", false, false, -1, true, {}},
    };
    for (const Case &c : cases) {
        // One bool drives two opposite switches, so exactly one of the pair is set in every case;
        // the waiting pair below works the same way.
        sound.TapeSndAlways = c.always ? -1 : 0;
        sound.TapeSndByFlag = c.always ? 0 : -1;
        sound.TapeSndSync = c.waited ? -1 : 0;
        sound.TapeSndAsync = c.waited ? 0 : -1;
        EXPECT_EQ(fare::announcementSound(sound, c.flag, c.forward), c.expected) << c.what;
    }
}

TEST(TicketDate, TodayOrTheFixedDate)
{
    // The time is passed in, so the result does not depend on the day the test runs. Day 19 cannot
    // be a month, which makes the month-day-year order unmistakable, and one second before
    // midnight must still count as the same day.
    const QDateTime now(QDate(2026, 12, 19), QTime(23, 59, 59));
    struct Case {
        qint16 eachPrint, atKeitou, fixed;
        QString expected;
    } cases[] = {
        {.eachPrint = -1, .atKeitou = 0, .fixed = 0, .expected = QStringLiteral("12-19-2026")},
        {.eachPrint = 0, .atKeitou = -1, .fixed = 0, .expected = QStringLiteral("12-19-2026")},
        {.eachPrint = 0, .atKeitou = 0, .fixed = -1, .expected = QStringLiteral("2024/03/07")},
    };
    const route::RouteState state = routeOf(2);
    for (const Case &c : cases) {
        Options options;
        options.seirikenInfo.DateEachPrint = c.eachPrint;
        options.seirikenInfo.DateAtKeitou = c.atKeitou;
        options.seirikenInfo.DateFixed = c.fixed;
        // Set in every case, so the first two also prove that a fixed date is ignored unless it is
        // chosen. When chosen it comes back as written, slashes included, not reformatted to the
        // dashed form.
        options.seirikenInfo.FixedDate = QStringLiteral("2024/03/07");
        EXPECT_EQ(FareLogic(state, options).ticketDate(now), c.expected);
    }
    // A single-digit month and day keep their zeros.
    Options options;
    // These options are left at their defaults, so this also expects the passed date when none of
    // the three date switches has been set.
    EXPECT_EQ(FareLogic(state, options).ticketDate(QDateTime(QDate(2027, 1, 5), QTime(0, 0))),
              QStringLiteral("01-05-2027"));
}

} // namespace
