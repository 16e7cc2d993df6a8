// The sample feed shipped in data/, imported through the command and read back by the board's own
// readers.

#include "TestSupport.h"
#include "hy3/GtfsCommand.h"
#include "route/RouteData.h"
#include "tapefile/TapeFile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Checks the stop names, ticket numbers, fares and announcements that an import of the sample feed
// yields, and the summary it prints. The SampleFeed fixture imports route 21000-0 and keeps the
// folder and summary for its tests; the other tests run the command themselves because they need
// other options or another route. A route file passes through readRouteFile and then adopt before
// its table is looked at, while announcements come from tapefile::read. The table counts stops
// from 1 but the lists count from 0, so stop i belongs to names[i - 1] and tape.lines[i - 1].
const QString kSample = QStringLiteral(MIRATOS_SOURCE_DIR "/data/gtfs/kawasaki-sample");

// Records a failure if the file cannot be opened but still returns, with empty bytes, so the
// caller's own checks run and fail as well.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// A new object is made for each test, so the import is repeated in a fresh folder and no test sees
// another's files.
class SampleFeed : public ::testing::Test {
protected:
    // The number is given as "057" while the tests open 57.hy3 and 57tp.csv, so this also covers
    // dropping the leading zero. A failed assertion here keeps the test body from running on
    // missing files.
    void SetUp() override
    {
        m_dir = testsupport::tempFolder();
        hy3::CommandOutput output;
        const int status = hy3::gtfsCommand(
            {"import", kSample, "--route", "21000-0", "--pattern", "1", "--number", "057", "-o", m_dir},
            output);
        ASSERT_EQ(status, 0) << output.err.toStdString();
        m_summary = output.err;
    }

    QString m_dir;
    // Taken from the error stream, where the command prints its summary even when it succeeds.
    QString m_summary;
};

TEST_F(SampleFeed, Route57HasTheTwentyOneStopsAndTheirFares)
{
    route::RouteState state;
    route::ReadOutcome outcome = route::readRouteFile(QDir(m_dir).filePath("57.hy3"), state.SectionNumber);
    // Has to hold before adopt, which takes over what was read.
    ASSERT_EQ(outcome.kind, route::ReadOutcome::Read) << outcome.description.toStdString();
    state.adopt(outcome);
    // Stops the test on a wrong count, because the loop below indexes both the table and names up
    // to stop 21.
    ASSERT_EQ(state.StopCount, 21);
    const auto &table = state.table;
    // The feed's names end with their pole; the board shows and speaks the stop without it.
    const QStringList names{
        "川崎駅西口",   "南幸町二丁目",       "南幸町",    "尻手駅前",   "矢向南町",     "汐田総合病院前",
        "矢向西町",     "電気の史料館入口",   "末吉橋",    "ロクゴー前", "南加瀬交番前", "中之原住宅前",
        "南加瀬住宅前", "夢見ヶ崎動物公園前", "小倉",      "神田",       "矢向駅前",     "静翁寺前",
        "幸警察署前",   "南幸町二丁目",       "川崎駅西口"};
    // Stops are compared by position, since names do not identify them: 南幸町二丁目 is both stop 2 and
    // stop 20, and 川崎駅西口 both the first and the last. Ticket numbers follow the position up to 20
    // and stay there at stop 21.
    for (int i = 1; i <= 21; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[static_cast<size_t>(i)].StopName, names[i - 1]);
        // Every pole is its own zone; the last stop admits nobody and starts no number.
        EXPECT_EQ(table[static_cast<size_t>(i)].TicketNumber, i == 21 ? 20 : i);
    }
    // Fares checked by hand in fare_rules.txt: (stop, ticket, fare).
    const int cells[][3] = {
        {2, 1, 190},   // 1510-59 → 1530-01 FA_190
        {9, 1, 230},   // 1510-59 → 1580-01 FA_230
        {9, 4, 210},   // 1540-01 → 1580-01 FA_210
        {17, 16, 190}, // 2090-02 → 2080-02 FA_190
        {19, 3, 260},  // 1535-01 → 2040-02 FA_260
        {21, 1, 280},  // 1510-59 → 1510-01 FA_280
        {21, 20, 190}, // 1530-02 → 1510-01 FA_190
        {9, 9, 0},     // the ticket taken at the stop itself: no fare
        {9, 10, 0},    // not issued yet
    };
    // The row is the stop where the passenger gets off and the column the ticket held: ticket 4,
    // taken at stop 4, costs 210 yen at stop 9.
    for (const auto &c : cells)
        EXPECT_EQ(table[static_cast<size_t>(c[0])].Columns[static_cast<size_t>(c[1])], c[2])
            << "stop " << c[0] << " ticket " << c[1];
    EXPECT_TRUE(m_summary.contains(QStringLiteral("停留所: 21"))) << m_summary.toStdString();
    // Stop i has a fare for each of the i - 1 tickets issued before it, which makes 21 × 20 / 2 =
    // 210 pairs.
    EXPECT_TRUE(m_summary.contains(QStringLiteral("運賃を埋めた組: 210"))) << m_summary.toStdString();
    EXPECT_TRUE(m_summary.contains(QStringLiteral("規則のない組: 0"))) << m_summary.toStdString();
    // 19 of the 21 stops lose a pole; the two 川崎駅西口 have none in the feed.
    EXPECT_TRUE(
        m_summary.contains(QStringLiteral("のりばを外した停留所名: 19（--keep-pole-names で外しません）\n"
                                          "    南幸町二丁目１番のりば → 南幸町二丁目\n")))
        << m_summary.toStdString();
}

// The counterpart of the fixture's import: the same route and pattern, with the feed's names left
// as they are.
TEST(SampleFeedPoles, KeptWithKeepPoleNames)
{
    const QString dir = testsupport::tempFolder();
    hy3::CommandOutput output;
    ASSERT_EQ(hy3::gtfsCommand({"import", kSample, "--route", "21000-0", "--pattern", "1", "--number", "57",
                                "-o", dir, "--keep-pole-names"},
                               output),
              0)
        << output.err.toStdString();
    route::RouteState state;
    route::ReadOutcome outcome = route::readRouteFile(QDir(dir).filePath("57.hy3"), state.SectionNumber);
    ASSERT_EQ(outcome.kind, route::ReadOutcome::Read);
    state.adopt(outcome);
    ASSERT_EQ(state.StopCount, 21);
    const QStringList names{"川崎駅西口",
                            "南幸町二丁目１番のりば",
                            "南幸町１番のりば",
                            "尻手駅前１番のりば",
                            "矢向南町１番のりば",
                            "汐田総合病院前１番のりば",
                            "矢向西町１番のりば",
                            "電気の史料館入口１番のりば",
                            "末吉橋１番のりば",
                            "ロクゴー前１番のりば",
                            "南加瀬交番前１番のりば",
                            "中之原住宅前１番のりば",
                            "南加瀬住宅前２番のりば",
                            "夢見ヶ崎動物公園前２番のりば",
                            "小倉２番のりば",
                            "神田２番のりば",
                            "矢向駅前２番のりば",
                            "静翁寺前２番のりば",
                            "幸警察署前２番のりば",
                            "南幸町二丁目２番のりば",
                            "川崎駅西口"};
    for (int i = 1; i <= 21; ++i)
        EXPECT_EQ(state.table[static_cast<size_t>(i)].StopName, names[i - 1]) << i;
    const tapefile::ReadResult tape = tapefile::read(readFile(QDir(dir).filePath("57tp.csv")));
    ASSERT_EQ(tape.lines.size(), 21);
    // The option reaches the spoken text too, not just the names in the route file.
    EXPECT_EQ(tape.lines[1], (TapeLine{"次は、南幸町二丁目１番のりばです。", 1, 2}));
    EXPECT_TRUE(output.err.contains(QStringLiteral("のりばを外した停留所名: 0\n")))
        << output.err.toStdString();
}

TEST_F(SampleFeed, AnnouncementsReadByTheBoardOneRecordPerLine)
{
    const QByteArray bytes = readFile(QDir(m_dir).filePath("57tp.csv"));
    const tapefile::ReadResult tape = tapefile::read(bytes);
    ASSERT_TRUE(tape.ok);
    EXPECT_EQ(tape.count, 21);
    ASSERT_EQ(tape.lines.size(), 21);
    // The first record is the greeting with the route's name; announcements of the next stop begin
    // with the second record, for stop 2.
    EXPECT_EQ(tape.lines[0],
              (TapeLine{"ご乗車ありがとうございます。このバスは、川57系統、末吉橋矢向循環です。", 0, 1}));
    EXPECT_EQ(tape.lines[1], (TapeLine{"次は、南幸町二丁目です。", 1, 2}));
    // 末吉橋１番のりば without its pole is 末吉橋, whose reading translations.txt gives.
    EXPECT_EQ(tape.lines[8], (TapeLine{"次は、すえよしばしです。", 1, 2}));
    // The terminal's reading comes from translations.txt.
    EXPECT_EQ(tape.lines[20], (TapeLine{"次は、終点、かわさきえきにしぐちです。", 1, 2}));
    // As many line ends as records shows that no record is split over lines and that the last one
    // is terminated too.
    EXPECT_EQ(bytes.count("\r\n"), 21);
}

TEST(SampleFeedRoutes, ListsBothRoutesAndTheFlatFareRoute)
{
    hy3::CommandOutput output;
    ASSERT_EQ(hy3::gtfsCommand({"routes", kSample}, output), 0) << output.err.toStdString();
    // The whole text is compared, so spacing and order count as well: 25000-1 is listed before
    // 21000-0, which is not the order of the ids.
    EXPECT_EQ(
        output.out,
        QStringLiteral("25000-1  川56  矢向末吉橋循環\n"
                       "  パターン 1  方向 1  矢向末吉橋循環  22 停留所  3 便  川崎駅西口 → 川崎駅西口\n"
                       "21000-0  川57  末吉橋矢向循環\n"
                       "  パターン 1  方向 0  末吉橋矢向循環  21 停留所  3 便  川崎駅西口 → 川崎駅西口\n"));

    // Picks the stops through a trip id instead of a pattern number, the other way to choose them.
    const QString dir = testsupport::tempFolder();
    hy3::CommandOutput flat;
    ASSERT_EQ(hy3::gtfsCommand({"import", kSample, "--route", "25000-1", "--trip",
                                "25000-1-平日（月～金）-002", "--number", "56", "-o", dir},
                               flat),
              0)
        << flat.err.toStdString();
    route::RouteState state;
    route::ReadOutcome outcome = route::readRouteFile(QDir(dir).filePath("56.hy3"), state.SectionNumber);
    ASSERT_EQ(outcome.kind, route::ReadOutcome::Read);
    state.adopt(outcome);
    // The check below runs up to and including each row's own TicketNumber, whereas on route 57
    // the ticket taken at stop 9 itself has fare 0 there. It asserts, so one wrong fare ends the
    // test instead of filling the log.
    ASSERT_EQ(state.StopCount, 22);
    // One fare, 210 yen, for every ticket up to the stop's number.
    for (int i = 1; i <= 22; ++i)
        for (int k = 1; k <= state.table[static_cast<size_t>(i)].TicketNumber; ++k)
            ASSERT_EQ(state.table[static_cast<size_t>(i)].Columns[static_cast<size_t>(k)], 210)
                << i << " " << k;
}

} // namespace
