/*
 * Builds small GTFS feeds as byte tables, imports one route from each and compares the result with
 * figures worked out by hand. A test starts from a fixture feed, replaces or extends single
 * tables, and hands them to a helper that writes a folder, opens it as a feed and runs the import
 * for route R1, pattern 1 unless told otherwise. Two more helpers reduce the result to ticket
 * numbers and fare rows, so that a case can state a whole fare triangle. Later tests check names,
 * announcements, zip input and route listing, then the exact text of refusals, feed errors and
 * warnings.
 */
#include "FeedFixtures.h"
#include "TestSupport.h"
#include "gtfs/Feed.h"
#include "gtfs/Importer.h"
#include "platform/Cp932.h"

#include <gtest/gtest.h>

namespace {

using fixtures::Tables;
using gtfs::ImportOptions;
using gtfs::ImportResult;

// Each pole has a zone of its own, so each boarding stop starts a new ticket number: 1, 2, 3, 4.
const QByteArray kFourPoles = "stop_id,stop_name,zone_id\nA,甲駅,ZA\nB,乙町,ZB\nC,丙橋,ZC\nD,丁台,ZD\n";
// The same poles in two zones: A and B share ticket 1, C and D share ticket 2, unless a ticket per
// stop is asked for.
const QByteArray kTwoZones = "stop_id,stop_name,zone_id\nA,甲駅,Z1\nB,乙町,Z1\nC,丙橋,Z2\nD,丁台,Z2\n";
const QStringList kABCD{"A", "B", "C", "D"};

// The rows must have five fields in this header's order and end in a newline, because callers join
// further rows to them.
QByteArray attributes(const QByteArray &rows)
{
    return "fare_id,price,currency_type,payment_method,transfers\n" + rows;
}

// Options are taken by value so that the defaults can be filled in without touching the caller's
// case table.
ImportResult importTables(const Tables &tables, ImportOptions options = {})
{
    // Because an empty route id becomes R1 here, a test of the empty id itself has to call
    // gtfs::importRoute directly.
    if (options.routeId.isEmpty())
        options.routeId = QStringLiteral("R1");
    // Pattern 1 is filled in only when no trip is named; with a trip id the pattern stays 0 and
    // the trip alone decides.
    if (options.pattern == 0 && options.tripId.isEmpty())
        options.pattern = 1;
    const gtfs::Feed feed(fixtures::writeFolder(tables));
    return gtfs::importRoute(feed, options);
}

// The fares of each stop, columns 1 .. its ticket number.
std::vector<std::vector<int>> faresOf(const ImportResult &r)
{
    // Row i belongs to the stop where the rider gets off, and column k holds the fare for a rider
    // holding ticket k. A stop with ticket 3 therefore gives three values, such as {190, 170, 0}.
    std::vector<std::vector<int>> fares;
    for (const route::FileStop &s : r.stops) {
        std::vector<int> row;
        // Columns are counted from 1 like the tickets, so index 0 is left out of the row and never
        // compared.
        for (int k = 1; k <= s.ticketNumber; ++k)
            row.push_back(s.columns[static_cast<size_t>(k)]);
        fares.push_back(row);
    }
    return fares;
}

std::vector<int> ticketsOf(const ImportResult &r)
{
    std::vector<int> t;
    for (const route::FileStop &s : r.stops)
        t.push_back(s.ticketNumber);
    return t;
}

// Every column above a stop's ticket number is 0.
void expectBlankAboveTicket(const ImportResult &r)
{
    // ASSERT_EQ leaves only this helper at the first wrong cell; the calling test goes on with its
    // other checks. It also needs the function to return void.
    for (size_t i = 0; i < r.stops.size(); ++i)
        for (int k = r.stops[i].ticketNumber + 1; k <= route::kFileColumns; ++k)
            ASSERT_EQ(r.stops[i].columns[static_cast<size_t>(k)], 0) << "stop " << i + 1 << " column " << k;
}

// The tables come in as a copy, so a shared base feed is unchanged. Both fare tables are replaced
// whole, not extended, and each rule row needs its trailing commas to fill the five columns.
Tables withFares(Tables t, const QByteArray &rules, const QByteArray &attrs)
{
    t[QStringLiteral("fare_rules.txt")] = "fare_id,route_id,origin_id,destination_id,contains_id\n" + rules;
    t[QStringLiteral("fare_attributes.txt")] = attributes(attrs);
    return t;
}

// One rule for each of the six forward pairs of the four zones. The fare grows with the distance:
// 170 to the next zone, 190 over two, 210 from ZA to ZD.
const QByteArray kOdRules = "F170,R1,ZA,ZB,\nF190,R1,ZA,ZC,\nF210,R1,ZA,ZD,\nF170,R1,ZB,ZC,\n"
                            "F190,R1,ZB,ZD,\nF170,R1,ZC,ZD,\n";
const QByteArray kOdAttrs = "F170,170,JPY,0,0\nF190,190,JPY,0,0\nF210,210,JPY,0,0\n";

// The cases cover how stops share ticket numbers and how each cell of the fare triangle is filled.
// With a rule per zone pair, stop C expects {190, 170, 0}: 190 from A, 170 from B, and 0 in its
// own column, where the ride would begin and end at C.
TEST(Import, TicketNumbersAndFares)
{
    struct Case {
        const char *label;
        Tables tables;
        // The same two-zone feed is used with both settings: false gives tickets 1, 1, 2, 2 and
        // six cells, true gives 1, 2, 3, 4 and ten cells.
        bool perStop;
        // One number for each stop in travel order. The numbers do not fall along the route, and a
        // stop where nobody may board repeats the number before it.
        std::vector<int> tickets;
        // A 0 has two meanings here: no rule fits, or the column is the stop's own ticket. In
        // MissingRule the last row {210, 0, 170, 0} has the first kind in column 2 and the second
        // in column 4; the counts below tell them apart.
        std::vector<std::vector<int>> fares;
        // Filled, missing and boarding add up to the number of cells in the triangle: MissingRule
        // has 5 + 1 + 4 = 10. Ambiguous cells are counted among the filled ones, so they do not
        // enter the sum. PickupTypeOne has 3 boarding cells for four stops, because B starts no
        // ticket.
        int filled, missing, ambiguous, boarding;
        // True when one price serves the whole route. The stop's own column then holds the fare
        // too, so the first row is {230} rather than {0} and no boarding cells are counted.
        bool flat;
    } cases[] = {
        {.label = "FlatFareOneRule",
         .tables = withFares(fixtures::feed(kFourPoles, kABCD), "F230,R1,ZA,ZA,\nF999,R2,ZA,ZB,\n",
                             "F230,230,JPY,1,0\nF999,999,JPY,0,0\n"),
         .perStop = false,
         .tickets = {1, 2, 3, 4},
         .fares = {{230}, {230, 230}, {230, 230, 230}, {230, 230, 230, 230}},
         .filled = 10,
         .missing = 0,
         .ambiguous = 0,
         .boarding = 0,
         .flat = true},
        {.label = "FlatFareRulesWithoutZones",
         .tables = withFares(fixtures::feed(kFourPoles, kABCD), "CASH,R1,,,\nIC,,,,\n",
                             "CASH,220,JPY,0,0\nIC,210,JPY,1,0\n"),
         .perStop = false,
         .tickets = {1, 2, 3, 4},
         .fares = {{220}, {220, 220}, {220, 220, 220}, {220, 220, 220, 220}},
         .filled = 10,
         .missing = 0,
         .ambiguous = 10,
         .boarding = 0,
         .flat = true},
        {.label = "OriginDestinationByPole",
         .tables = withFares(fixtures::feed(kFourPoles, kABCD), kOdRules, kOdAttrs),
         .perStop = false,
         .tickets = {1, 2, 3, 4},
         .fares = {{0}, {170, 0}, {190, 170, 0}, {210, 190, 170, 0}},
         .filled = 6,
         .missing = 0,
         .ambiguous = 0,
         .boarding = 4,
         .flat = false},
        {.label = "ZonesSharedBySeveralStops",
         .tables = withFares(fixtures::feed(kTwoZones, kABCD), "S,R1,Z1,Z1,\nL,R1,Z1,Z2,\nS,R1,Z2,Z2,\n",
                             "S,170,JPY,0,0\nL,220,JPY,0,0\n"),
         .perStop = false,
         .tickets = {1, 1, 2, 2},
         .fares = {{170}, {170}, {220, 170}, {220, 170}},
         .filled = 6,
         .missing = 0,
         .ambiguous = 0,
         .boarding = 0,
         .flat = false},
        {.label = "TicketPerStop",
         .tables = withFares(fixtures::feed(kTwoZones, kABCD), "S,R1,Z1,Z1,\nL,R1,Z1,Z2,\nS,R1,Z2,Z2,\n",
                             "S,170,JPY,0,0\nL,220,JPY,0,0\n"),
         .perStop = true,
         .tickets = {1, 2, 3, 4},
         .fares = {{170}, {170, 170}, {220, 220, 170}, {220, 220, 170, 170}},
         .filled = 10,
         .missing = 0,
         .ambiguous = 0,
         .boarding = 0,
         .flat = false},
        // B admits nobody: it starts no number, and C, in B's zone, starts the next one.
        {.label = "PickupTypeOne",
         .tables = withFares(
             fixtures::feed("stop_id,stop_name,zone_id\nA,甲駅,ZA\nB,乙町,ZB\nC,丙橋,ZB\nD,丁台,ZC\n", kABCD,
                            {0, 1, 0, 0}),
             "F170,R1,ZA,ZB,\nF200,R1,ZA,ZC,\nF170,R1,ZB,ZC,\n", "F170,170,JPY,0,0\nF200,200,JPY,0,0\n"),
         .perStop = false,
         .tickets = {1, 1, 2, 3},
         .fares = {{0}, {170}, {170, 0}, {200, 170, 0}},
         .filled = 4,
         .missing = 0,
         .ambiguous = 0,
         .boarding = 3,
         .flat = false},
        {.label = "MissingRule",
         .tables = withFares(fixtures::feed(kFourPoles, kABCD),
                             QByteArray(kOdRules).replace("F190,R1,ZB,ZD,\n", ""), kOdAttrs),
         .perStop = false,
         .tickets = {1, 2, 3, 4},
         .fares = {{0}, {170, 0}, {190, 170, 0}, {210, 0, 170, 0}},
         .filled = 5,
         .missing = 1,
         .ambiguous = 0,
         .boarding = 4,
         .flat = false},
        // A fare for the rides that enter exactly Z1 and Z2, another for Z1, Z2 and Z3.
        {.label = "ContainsZones",
         .tables = withFares(
             fixtures::feed("stop_id,stop_name,zone_id\nA,甲駅,Z1\nB,乙町,Z2\nC,丙橋,Z3\n", {"A", "B", "C"}),
             "SHORT,R1,,,Z1\nSHORT,R1,,,Z2\nLONG,R1,,,Z1\nLONG,R1,,,Z2\nLONG,R1,,,Z3\n",
             "SHORT,200,JPY,0,0\nLONG,300,JPY,0,0\n"),
         .perStop = false,
         .tickets = {1, 2, 3},
         .fares = {{0}, {200, 0}, {300, 0, 0}},
         .filled = 2,
         .missing = 1,
         .ambiguous = 0,
         .boarding = 3,
         .flat = false},
    };
    for (const Case &c : cases) {
        // The label is printed with a failure, which otherwise would show only the shared line of
        // the loop.
        SCOPED_TRACE(c.label);
        ImportOptions options;
        options.ticketPerStop = c.perStop;
        const ImportResult r = importTables(c.tables, options);
        EXPECT_EQ(ticketsOf(r), c.tickets);
        EXPECT_EQ(faresOf(r), c.fares);
        // The fare rows stop at the ticket number, so stray values beyond it would go unnoticed
        // without this check.
        expectBlankAboveTicket(r);
        EXPECT_EQ(r.filledPairs, c.filled);
        EXPECT_EQ(r.missingPairs, c.missing);
        // The list must keep pace with the counter: one entry for each missing pair.
        EXPECT_EQ(r.missingList.size(), c.missing);
        EXPECT_EQ(r.ambiguousPairs, c.ambiguous);
        EXPECT_EQ(r.boardingCells, c.boarding);
        EXPECT_EQ(r.flatFare, c.flat);
        // Since numbers never fall along these routes, the last stop's ticket is also the count of
        // tickets.
        EXPECT_EQ(r.ticketCount, c.tickets.back());
    }
}

// The order of preference shows in the cases where two criteria disagree. A fare paid on board at
// 170 with a 2014 date beats another payment method at 160 with a 2020 date; among fares paid on
// board a newer date beats an older one or none; with nothing else to separate them, 180 beats
// 190.
TEST(Import, ChoosesTheAdultFarePaidOnBoardAmongCandidates)
{
    const QByteArray stops = "stop_id,stop_name,zone_id\nA,甲駅,ZA\nB,乙町,ZB\nC,丙橋,ZC\n";
    struct Case {
        const char *label;
        QByteArray rules; // for A → B; B → C has one rule F_ONE, 150
        // Listed in an order that need not match the rules, so a choice by position in either
        // table would not satisfy the cases together.
        QByteArray attrs;
        // A category price for F1 makes the pair ambiguous although only one rule matches it; the
        // expected fare stays the 170 of fare_attributes.txt, not the category's 90.
        QByteArray riderCategories;
        int price;
        int ambiguous;
    } cases[] = {
        {.label = "OneCandidate",
         .rules = "F1,R1,ZA,ZB,\n",
         .attrs = "F1,170,JPY,0,0\n",
         .riderCategories = "",
         .price = 170,
         .ambiguous = 0},
        {.label = "ChildFareByRiderCategory",
         .rules = "F1,R1,ZA,ZB,\n",
         .attrs = "F1,170,JPY,0,0\n",
         .riderCategories = "F1,3,90\n",
         .price = 170,
         .ambiguous = 1},
        {.label = "PaymentMethod",
         .rules = "IC,R1,ZA,ZB,\nCASH,R1,ZA,ZB,\n",
         .attrs = "IC,165,JPY,1,0\nCASH,170,JPY,0,0\n",
         .riderCategories = "",
         .price = 170,
         .ambiguous = 1},
        {.label = "NewestDateInFareId",
         .rules = "F_170_20140401,R1,ZA,ZB,\nF_180_20191001,R1,ZA,ZB,\n",
         .attrs = "F_170_20140401,170,JPY,0,0\nF_180_20191001,180,JPY,0,0\n",
         .riderCategories = "",
         .price = 180,
         .ambiguous = 1},
        {.label = "DatedAfterUndated",
         .rules = "F_180_20191001,R1,ZA,ZB,\nF_170,R1,ZA,ZB,\n",
         .attrs = "F_170,170,JPY,0,0\nF_180_20191001,180,JPY,0,0\n",
         .riderCategories = "",
         .price = 180,
         .ambiguous = 1},
        {.label = "OnBoardBeforeNewerDate",
         .rules = "IC_20200101,R1,ZA,ZB,\nCASH_20140401,R1,ZA,ZB,\n",
         .attrs = "IC_20200101,160,JPY,1,0\nCASH_20140401,170,JPY,0,0\n",
         .riderCategories = "",
         .price = 170,
         .ambiguous = 1},
        {.label = "LowerPriceLast",
         .rules = "FB,R1,ZA,ZB,\nFA,R1,ZA,,\n",
         .attrs = "FA,190,JPY,0,0\nFB,180,JPY,0,0\n",
         .riderCategories = "",
         .price = 180,
         .ambiguous = 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Tables t = withFares(fixtures::feed(stops, {"A", "B", "C"}), c.rules + "F_ONE,R1,ZB,ZC,\n",
                             c.attrs + "F_ONE,150,JPY,0,0\n");
        // The table is added only for a case that has rows for it.
        if (!c.riderCategories.isEmpty())
            t[QStringLiteral("fare_rider_categories.txt")] =
                "fare_id,rider_category_id,price\n" + c.riderCategories;
        const ImportResult r = importTables(t);
        // Getting off at B with ticket 1 is the ride from A to B, the pair the candidates compete
        // for.
        EXPECT_EQ(r.stops[1].columns[1], c.price);
        // The ride from B to C has its single rule in each case, so 150 shows that the candidates
        // for A to B do not leak into another pair.
        EXPECT_EQ(r.stops[2].columns[2], 150);
        // Pairs are counted, not candidates: two fares competing for A to B count as 1.
        EXPECT_EQ(r.ambiguousPairs, c.ambiguous);
    }
}

// P is a station by its location_type 1 and lends its name to P-1. Q is also named as a parent but
// has location_type 0, which separates the two cases. The trips call only at P-1, Q-2 and N.
const QByteArray kStations = "stop_id,stop_name,location_type,parent_station,zone_id\n"
                             "P,中央駅,1,,\nP-1,中央駅1番のりば,0,P,Z1\n"
                             "Q,東口,0,,\nQ-2,東口2番,0,Q,Z2\n"
                             "N,北町,0,,Z3\n";

// The name shown and the words spoken come from different sources: the stop list keeps the written
// name, while the announcement takes the ja-Hrkt reading if there is one. N has no matching row,
// so it is spoken as written.
TEST(Import, ShowsTheParentStationsNameAndSpeaksReadings)
{
    struct Case {
        const char *label;
        // In the current layout an English row for the same pole stands before the reading, so the
        // language has to be checked as well as the value. The row for record X matches no stop
        // and must not change N.
        QByteArray translations;
    } cases[] = {
        {.label = "OlderLayout",
         .translations = "trans_id,lang,translation\n中央駅,en,Central\n中央駅,ja-Hrkt,ちゅうおうえき\n"
                         "東口2番,ja-Hrkt,ひがしぐちにばん\n"},
        // The language tag in another letter case.
        {.label = "OlderLayoutLowerCase",
         .translations = "trans_id,lang,translation\n中央駅,en,Central\n中央駅,ja-hrkt,ちゅうおうえき\n"
                         "東口2番,JA-HRKT,ひがしぐちにばん\n"},
        {.label = "CurrentLayoutByRecordAndValue",
         .translations =
             "table_name,field_name,language,translation,record_id,record_sub_id,field_value\n"
             "stops,stop_name,ja-Hrkt,ちゅうおうえき,P,,\nstops,stop_name,en,Higashi,,,東口2番\n"
             "stops,stop_name,ja-Hrkt,ひがしぐちにばん,,,東口2番\nstops,stop_name,ja-Hrkt,きたまち,X,,\n"},
        {.label = "LanguageTagInAnyCase",
         .translations =
             "trans_id,lang,translation\n中央駅,JA-HRKT,ちゅうおうえき\n東口2番,ja-hrkt,ひがしぐちにばん\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Tables t = fixtures::feed(kStations, {"P-1", "Q-2", "N"});
        // The headsign of this trip is what the first announcement names as the destination.
        t[QStringLiteral("trips.txt")] =
            "route_id,service_id,trip_id,trip_headsign,direction_id\nR1,S,T1,北町行き,0\n";
        t[QStringLiteral("translations.txt")] = c.translations;
        const ImportResult r = importTables(t);
        // Q is no station (location_type 0): the pole keeps its own name.
        EXPECT_EQ(r.stopNames, (QStringList{"中央駅", "東口2番", "北町"}));
        EXPECT_EQ(r.stops[0].nameBytes, platform::toCp932(QStringLiteral("中央駅")));
        // One announcement per stop, but the first is the greeting with route and destination.
        // Entry i for i of 1 or more announces stop i, and the last one adds the word for
        // terminus.
        ASSERT_EQ(r.announcements.size(), 3);
        EXPECT_EQ(r.announcements[0].Text,
                  QStringLiteral("ご乗車ありがとうございます。このバスは、甲1系統、北町行きです。"));
        // The greeting carries the flags 0 and 1, the announcements of coming stops 1 and 2. These
        // are the two numbers written after the text in the tape file.
        EXPECT_EQ(r.announcements[0].StepFlag, 0);
        EXPECT_EQ(r.announcements[0].SoundFlag, 1);
        EXPECT_EQ(r.announcements[1].Text, QStringLiteral("次は、ひがしぐちにばんです。"));
        EXPECT_EQ(r.announcements[1].StepFlag, 1);
        EXPECT_EQ(r.announcements[1].SoundFlag, 2);
        EXPECT_EQ(r.announcements[2].Text, QStringLiteral("次は、終点、北町です。"));
        EXPECT_EQ(r.announcements[2].StepFlag, 1);
        EXPECT_EQ(r.announcements[2].SoundFlag, 2);
    }
}

// Each table of the feed with a byte-order mark and CR LF line ends.
Tables withBomAndCrlf(Tables t)
{
    // The binding is a reference, so the bytes are changed inside the copied map. The tables must
    // have plain LF line ends, as a CR LF would become CR CR LF.
    for (auto &[name, bytes] : t)
        bytes = "\xEF\xBB\xBF" + QByteArray(bytes).replace("\n", "\r\n");
    return t;
}

// The mark stands directly before the first column name. If it were kept, that column would not be
// found under its name, so equal results show that it is dropped.
TEST(Import, ReadsBomCrlfAndQuotedFieldsAlike)
{
    // The quoted id must still match the unquoted A in stop_times.txt, and the comma inside the
    // second name must not split the field.
    const QByteArray stops = "stop_id,stop_name,zone_id\n\"A\",\"甲駅\",\"ZA\"\nB,\"北町, 西\",ZB\n";
    const Tables plain = withFares(fixtures::feed(stops, {"A", "B"}), "F,R1,ZA,ZB,\n", "F,180,JPY,0,0\n");
    for (const Tables &t : {plain, withBomAndCrlf(plain)}) {
        const ImportResult r = importTables(t);
        EXPECT_EQ(r.stopNames, (QStringList{"甲駅", "北町, 西"}));
        EXPECT_EQ(r.stops[1].columns[1], 180);
        // The sentence with a comma is quoted; the file is code page 932 with CR LF.
        const QByteArray bytes = tapefile::write(r.announcements);
        // The last line is checked whole: quotes around the sentence because of its ASCII comma,
        // then the two flags and the line end.
        EXPECT_TRUE(
            bytes.endsWith(platform::toCp932(QStringLiteral("\"次は、終点、北町, 西です。\",1,2\r\n"))))
            << bytes.toStdString();
        // The greeting starts without a quote, since the Japanese comma in it is an ordinary
        // character to the file format. Nothing, such as a byte-order mark, may stand before it.
        EXPECT_TRUE(bytes.startsWith(platform::toCp932(QStringLiteral("ご乗車ありがとうございます。"))));
    }
}

TEST(Import, ReplacesCharactersOutsideCodePage932AndListsThem)
{
    // The first character of B's name lies outside the basic plane and takes two QChars in a
    // QString, yet it must become a single 〓.
    const QByteArray stops = "stop_id,stop_name,zone_id\nA,甲駅,ZA\nB,𠮷野町,ZB\nC,髙島,ZC\n";
    const ImportResult r = importTables(fixtures::feed(stops, {"A", "B", "C"}));
    // 髙 is in code page 932 and stays.
    EXPECT_EQ(r.stopNames, (QStringList{"甲駅", "〓野町", "髙島"}));
    EXPECT_EQ(r.stops[1].nameBytes, platform::toCp932(QStringLiteral("〓野町")));
    EXPECT_EQ(r.announcements[1].Text, QStringLiteral("次は、〓野町です。"));
    // One bad character is listed twice, once for the stop name and once for the announcement that
    // speaks it. The places are counted from 1, so announcements[1] is reported as number 2.
    ASSERT_EQ(r.replacements.size(), 2u);
    EXPECT_EQ(r.replacements[0].character, QStringLiteral("𠮷"));
    EXPECT_EQ(r.replacements[0].where, QStringLiteral("停留所 2 の名前"));
    EXPECT_EQ(r.replacements[1].where, QStringLiteral("放送 2"));
}

TEST(Import, ReadsAZipWithTablesAtTheTopOrInOneSubFolder)
{
    const Tables tables = withFares(fixtures::feed(kFourPoles, kABCD), kOdRules, kOdAttrs);
    // The folder import of the same tables is the reference for both zip layouts.
    const ImportResult fromFolder = importTables(tables);
    for (const QString &prefix : {QString(), QStringLiteral("feed/")}) {
        SCOPED_TRACE(prefix.toStdString());
        // The feed is opened here because importTables writes a folder; for the same reason the
        // route and pattern have to be set by hand.
        const gtfs::Feed feed(fixtures::writeZip(tables, prefix));
        ImportOptions options;
        options.routeId = QStringLiteral("R1");
        options.pattern = 1;
        const ImportResult r = gtfs::importRoute(feed, options);
        EXPECT_EQ(r.stops, fromFolder.stops);
        // A fixed fare, A to D, keeps the comparison from passing on two results that are equal
        // but both wrong.
        EXPECT_EQ(r.stops[3].columns[1], 210);
        const std::vector<gtfs::RouteSummary> routes = gtfs::listRoutes(feed);
        ASSERT_EQ(routes.size(), 1u);
        EXPECT_EQ(routes[0].patterns.size(), 1u);
    }
}

TEST(Import, ListsTheDistinctStopSequencesOfEachRoute)
{
    Tables t = fixtures::feed(kStations, {"P-1", "Q-2", "N"});
    t[QStringLiteral("routes.txt")] = "route_id,route_short_name,route_long_name\nR1,甲1,本線\nR2,乙2,支線\n";
    // T1 and T3 call at the same stops and form one pattern with two trips; T2 runs the other way
    // and forms the second. T9 has no stop times, so R2 is listed with no pattern.
    t[QStringLiteral("trips.txt")] =
        "route_id,service_id,trip_id,trip_headsign,direction_id\n"
        "R1,S,T1,北町行き,0\nR1,S,T2,中央駅行き,1\nR1,S,T3,北町行き,0\nR2,S,T9,,0\n";
    // Cuts off the header line so that the rows can be joined to a table that already has one. The
    // columns must be in the same order, and the table must end in a newline.
    auto rows = [](const QByteArray &table) { return table.mid(table.indexOf('\n') + 1); };
    t[QStringLiteral("stop_times.txt")] +=
        rows(fixtures::stopTimes(QStringLiteral("T2"), {"N", "Q-2", "P-1"})) +
        rows(fixtures::stopTimes(QStringLiteral("T3"), {"P-1", "Q-2", "N"}));
    const gtfs::Feed feed(fixtures::writeFolder(t));
    const std::vector<gtfs::RouteSummary> routes = gtfs::listRoutes(feed);
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_EQ(routes[0].routeId, QStringLiteral("R1"));
    EXPECT_EQ(routes[0].shortName, QStringLiteral("甲1"));
    ASSERT_EQ(routes[0].patterns.size(), 2u);
    const gtfs::Pattern &p1 = routes[0].patterns[0];
    EXPECT_EQ(p1.number, 1);
    EXPECT_EQ(p1.tripCount, 2);
    EXPECT_EQ(p1.stopCount, 3);
    EXPECT_EQ(p1.directionId, QStringLiteral("0"));
    EXPECT_EQ(p1.headsign, QStringLiteral("北町行き"));
    // The summary uses the same shown names as the import: the parent station's name, not the
    // platform's.
    EXPECT_EQ(p1.firstStop, QStringLiteral("中央駅"));
    EXPECT_EQ(p1.lastStop, QStringLiteral("北町"));
    const gtfs::Pattern &p2 = routes[0].patterns[1];
    EXPECT_EQ(p2.tripCount, 1);
    EXPECT_EQ(p2.firstTripId, QStringLiteral("T2"));
    EXPECT_EQ(p2.firstStop, QStringLiteral("北町"));
    EXPECT_TRUE(routes[1].patterns.empty());

    // --trip chooses by the trip's stops.
    ImportOptions options;
    options.routeId = QStringLiteral("R1");
    // No pattern is set. T2 belongs to the second stop sequence, so the result must report pattern
    // 2 and its reversed stops.
    options.tripId = QStringLiteral("T2");
    const ImportResult r = gtfs::importRoute(feed, options);
    EXPECT_EQ(r.patternNumber, 2);
    EXPECT_EQ(r.stopNames, (QStringList{"北町", "東口2番", "中央駅"}));
}

TEST(Import, RefusesWhatARouteFileCannotHold)
{
    QByteArray stops = "stop_id,stop_name,zone_id\n";
    QStringList ids;
    // One stop more than the 150 ticket numbers that fit. Each has its own zone, so each starts a
    // new number.
    for (int i = 1; i <= 151; ++i) {
        // With arg, a marker that occurs several times is replaced in each place, so one call
        // fills the id, the name and the zone.
        stops += QStringLiteral("S%1,停留所%1,Z%1\n").arg(i).toUtf8();
        ids << QStringLiteral("S%1").arg(i);
    }
    struct Case {
        const char *label;
        Tables tables;
        // UnknownTrip leaves the pattern at 0, which importTables keeps because a trip is named.
        ImportOptions options;
        QString message;
    } cases[] = {
        {.label = "MoreThan150Tickets",
         .tables = fixtures::feed(stops, ids),
         .options = {.routeId = QStringLiteral("R1"), .pattern = 1},
         .message = "整理券番号が 151 になります。運賃データは 150 番までです"},
        {.label = "UnknownRoute",
         .tables = fixtures::feed(kFourPoles, kABCD),
         .options = {.routeId = QStringLiteral("R7"), .pattern = 1},
         .message = "系統 R7 は routes.txt にありません"},
        {.label = "UnknownPattern",
         .tables = fixtures::feed(kFourPoles, kABCD),
         .options = {.routeId = QStringLiteral("R1"), .pattern = 2},
         .message = "系統 R1 のパターンは 1～1 です（2 はありません）"},
        {.label = "UnknownTrip",
         .tables = fixtures::feed(kFourPoles, kABCD),
         .options = {.routeId = QStringLiteral("R1"), .pattern = 0, .tripId = QStringLiteral("T5")},
         .message = "便 T5 は系統 R1 の便ではありません"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        try {
            importTables(c.tables, c.options);
            // Reached only if the import returns normally. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "not refused";
        } catch (const gtfs::Refusal &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // 150 numbers still fit.
    ids.removeLast();
    // stops.txt still contains S151; only the trip no longer calls there. The limit thus applies
    // to the stops of the imported route, not to the table.
    EXPECT_EQ(importTables(fixtures::feed(stops, ids)).ticketCount, 150);
    // An empty route id names no route (it took the first one).
    try {
        // Called without importTables, which would turn the empty id into R1.
        gtfs::importRoute(gtfs::Feed(fixtures::writeFolder(fixtures::feed(kFourPoles, kABCD))),
                          {.pattern = 1});
        ADD_FAILURE() << "not refused";
    } catch (const gtfs::Refusal &e) {
        EXPECT_EQ(e.message(), QStringLiteral("系統 (route_id) が空です"));
    }
}

// Stop times of several trips mixed in the file and out of stop_sequence order: each trip takes its
// own in stop_sequence order; a stop_sequence twice is reported at its later line, in the trip it
// belongs to.
TEST(Import, StopTimesOfTripsMixedInTheFile)
{
    // The fixture supplies the stops and the other tables; trips and stop times are replaced
    // below.
    Tables t = fixtures::feed(kFourPoles, {});
    t[QStringLiteral("trips.txt")] =
        "route_id,service_id,trip_id,trip_headsign,direction_id\nR1,S,T1,終点行き,0\nR1,S,T2,甲駅行き,1\n";
    t[QStringLiteral("stop_times.txt")] = "trip_id,stop_id,stop_sequence,departure_time\nT2,B,7,9:02:00\n"
                                          "T1,C,3,8:03:00\nT2,D,5,9:00:00\nT1,A,1,8:01:00\nT2,A,9,9:04:00\n"
                                          "T1,B,2,8:02:00\nT1,D,4,8:04:00\n";
    const std::vector<gtfs::RouteSummary> routes = gtfs::listRoutes(gtfs::Feed(fixtures::writeFolder(t)));
    ASSERT_EQ(routes.size(), 1u);
    ASSERT_EQ(routes[0].patterns.size(), 2u);
    EXPECT_EQ(routes[0].patterns[0].firstStop, QStringLiteral("甲駅"));
    EXPECT_EQ(routes[0].patterns[0].lastStop, QStringLiteral("丁台"));
    EXPECT_EQ(routes[0].patterns[1].firstStop, QStringLiteral("丁台"));
    EXPECT_EQ(routes[0].patterns[1].stopCount, 3);
    const ImportResult r = importTables(t, {.routeId = "R1", .pattern = 2});
    EXPECT_EQ(r.stopNames, (QStringList{"丁台", "乙町", "甲駅"}));
    ASSERT_EQ(r.times.size(), 3u);
    // Departures are seconds since midnight: 9:00:00 is 32400, and 9:04:00 is 32640.
    EXPECT_EQ(r.times[0].departure, 9 * 3600);
    EXPECT_EQ(r.times[0].line, 4);
    EXPECT_EQ(r.times[2].departure, 9 * 3600 + 4 * 60);
    EXPECT_EQ(importTables(t).stopNames, (QStringList{"甲駅", "乙町", "丙橋", "丁台"}));

    t[QStringLiteral("stop_times.txt")] += "T2,C,5,9:01:00\nT1,C,9,8:05:00\n";
    try {
        // Pattern 1 is T1, yet the fault in T2 still stops the import.
        importTables(t);
        ADD_FAILURE() << "no error";
    } catch (const gtfs::FeedError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("stop_times.txt:9:3: 便 T2 の stop_sequence 5 が 2 度あります"));
    }
}

// Optional tables shipped empty (no bytes, or blank lines) have no rows, as if they were missing; a
// table the import needs must have its header.
TEST(Import, EmptyOptionalTablesHaveNoRows)
{
    const Tables base = withFares(fixtures::feed(kFourPoles, kABCD), kOdRules,
                                  "F170,170,JPY,0,0\nF190,190,JPY,0,0\nF210,210,JPY,0,0\n");
    // The fares without any change to the optional tables, which each empty variant must
    // reproduce.
    const std::vector<std::vector<int>> fares = faresOf(importTables(base));
    for (const char *table : {"translations.txt", "fare_rider_categories.txt"})
        for (const QByteArray &bytes : {QByteArray(), QByteArray("\n\r\n  \n"), QByteArray("\xEF\xBB\xBF")}) {
            // The sizes identify the variant in a failure message: 0 for no bytes, 6 for the blank
            // lines, 3 for a lone byte-order mark.
            SCOPED_TRACE(std::string(table) + " of " + std::to_string(bytes.size()) + " bytes");
            Tables t = base;
            t[QString::fromLatin1(table)] = bytes;
            EXPECT_EQ(faresOf(importTables(t)), fares);
        }
    for (const char *table : {"stops.txt", "stop_times.txt"}) {
        SCOPED_TRACE(table);
        Tables t = base;
        t[QString::fromLatin1(table)] = QByteArray();
        try {
            importTables(t);
            ADD_FAILURE() << "no error";
        } catch (const gtfs::FeedError &e) {
            EXPECT_EQ(e.text(), QString::fromLatin1(table) + QStringLiteral(":1:1: 見出しの行がありません"));
        }
    }
}

// Fare ids of the route's rules that fare_attributes.txt lacks: each named with its first line, up to
// a screenful, and the rest counted.
TEST(Import, FareIdsWithoutAPriceAreListedToAScreenful)
{
    // Values on both sides of the limit: 20 are listed without a summary line, 21 give twenty
    // lines and a summary that counts 1.
    for (const int unknown : {1, 20, 21, 500}) {
        SCOPED_TRACE(unknown);
        QByteArray rules = "F170,R1,ZA,ZB,\n";
        for (int i = 0; i < unknown; ++i)
            rules += "G" + QByteArray::number(1000 + i) + ",R1,ZB,ZC,\n";
        const ImportResult r =
            importTables(withFares(fixtures::feed(kFourPoles, kABCD), rules, "F170,170,JPY,0,0\n"));
        const int listed = qMin(unknown, 20);
        // Asserted, because the checks below index into the list. 500 unknown ids give 21
        // warnings: 20 named and one for the other 480.
        ASSERT_EQ(r.warnings.size(), listed + (unknown > 20 ? 1 : 0)) << r.warnings.join('\n').toStdString();
        EXPECT_EQ(r.warnings.first(),
                  QStringLiteral(
                      "fare_rules.txt:3: fare_id G1000 は fare_attributes.txt にありません（使いません）"));
        EXPECT_EQ(r.warnings[listed - 1],
                  QStringLiteral("fare_rules.txt:%1: fare_id G%2 は fare_attributes.txt "
                                 "にありません（使いません）")
                      .arg(listed + 2)
                      .arg(1000 + listed - 1));
        if (unknown > 20) {
            EXPECT_EQ(r.warnings.last(),
                      QStringLiteral("ほか %1 の fare_id も fare_attributes.txt にありません（使いません）")
                          .arg(unknown - 20));
        }
    }
}

TEST(Import, NamesTheFileLineAndColumnOfAMalformedTable)
{
    struct Case {
        const char *label;
        QString table;
        // Replaces the whole table, header included, so a case may choose its own column order;
        // the column in the expected error follows that order.
        QByteArray bytes;
        QString error;
    } cases[] = {
        {.label = "SequenceNotANumber",
         .table = "stop_times.txt",
         .bytes = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\nT1,8:00,8:00,A,1\nT1,8:01,8:01,"
                  "B,x\n",
         .error = "stop_times.txt:3:5: 「x」は整数ではありません"},
        {.label = "SequenceTwice",
         .table = "stop_times.txt",
         .bytes = "trip_id,stop_id,stop_sequence\nT1,A,1\nT1,B,2\nT1,C,2\n",
         .error = "stop_times.txt:4:3: 便 T1 の stop_sequence 2 が 2 度あります"},
        {.label = "RouteTwice",
         .table = "routes.txt",
         .bytes = "route_id,route_short_name\nR1,甲1\nR2,乙2\nR1,甲1\n",
         .error = "routes.txt:4:1: route_id R1 が 2 度あります"},
        {.label = "UnknownStop",
         .table = "stop_times.txt",
         .bytes = "trip_id,stop_sequence,stop_id\nT1,1,A\nT1,2,Z\n",
         .error = "stop_times.txt:3:3: stop_id Z が stops.txt にありません"},
        {.label = "UnclosedQuote",
         .table = "stops.txt",
         .bytes = "stop_id,stop_name,zone_id\nA,甲駅,ZA\nB,\"乙町,ZB\nC,丙橋,ZC\nD,丁台,ZD\n",
         .error = "stops.txt:3:2: 引用符 \" が閉じていません"},
        {.label = "MissingColumn",
         .table = "trips.txt",
         .bytes = "route_id,service_id,trip_headsign\nR1,S,x\n",
         .error = "trips.txt:1:4: 列 trip_id がありません"},
        {.label = "PriceNotAFare",
         .table = "fare_attributes.txt",
         .bytes = "fare_id,price,currency_type\nF170,170,JPY\nF999,-5,JPY\n",
         .error = "fare_attributes.txt:3:2: price は 0～32767 の整数の運賃です"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The feed is well formed before the replacement, and both fares are used by rules of R1.
        // The error therefore comes from the one table that the case swaps in.
        Tables t = withFares(fixtures::feed(kFourPoles, kABCD), "F170,R1,ZA,ZB,\nF999,R1,ZB,ZC,\n",
                             "F170,170,JPY,0,0\nF999,999,JPY,0,0\n");
        t[c.table] = c.bytes;
        try {
            importTables(t);
            ADD_FAILURE() << "no error";
        } catch (const gtfs::FeedError &e) {
            // The full text is compared, so a change of wording or position in the importer has to
            // be made here too.
            EXPECT_EQ(e.text(), c.error);
        }
    }
}

} // namespace
