/*
 * Checks reading, inspecting and writing of a binary route file: a 16-bit little-endian stop
 * count, then for each stop a length-prefixed name, a ticket number and 150 16-bit columns. The
 * reader tests first load a known 20-stop route, then read from a byte array, a device or a path,
 * and look at the returned outcome. They pass that outcome to the state's adopt and see whether
 * the old route survived or the new table took its place. The later tests pin the layout with a
 * saved sample and cover short or overlong data and the writer's limits.
 */
#include "FailDevice.h"
#include "RouteFixtures.h"
#include "TestSupport.h"
#include "platform/Documents.h"
#include "platform/Failure.h"
#include "route/RouteData.h"
#include "route/RouteFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <vector>

namespace {

using fixtures::numberedStops;
using fixtures::record;
using testsupport::le16;
using Kind = route::ReadOutcome::Kind;

// Loads a previous route of 20 stops "旧1".."旧20", shown at entry 5.
void loadPreviousRoute(route::RouteState &state)
{
    // Clearing first gives entries 21 and up a known empty state, so a stop found there later can
    // only come from the read under test.
    DataIo::ClearRouteTable(state.table);
    for (int e = 1; e <= 20; ++e) {
        DataIo::StoreField(state.table, static_cast<qint16>(e), 1, QStringLiteral("旧%1").arg(e));
        DataIo::StoreField(state.table, static_cast<qint16>(e), 2, 50 + e);
        // Field 3 lands in Columns[1], since fields 1 and 2 are the name and the ticket number.
        // Entry 20 therefore gets ticket 70 and first column 1020, the values expectPreviousRoute
        // looks for.
        DataIo::StoreField(state.table, static_cast<qint16>(e), 3, 1000 + e);
    }
    state.StopCount = 20;
    // CurrentIndex counts from zero while table entries count from one, so 4 means entry 5. No
    // read case expects index 4, which keeps a leftover index from passing as a new one.
    state.CurrentIndex = 4;
}

// The state after a read's outcome is adopted, as route setting adopts it: the previous route.
void expectPreviousRoute(const route::RouteState &state)
{
    const auto &table = state.table;
    // The numbers here mirror loadPreviousRoute and must change together with it. The first and
    // last entries stand for the whole table, so a read that overwrote just the start would still
    // be noticed at entry 1.
    EXPECT_EQ(state.StopCount, 20);
    EXPECT_EQ(state.CurrentIndex, 4);
    EXPECT_EQ(table[1].StopName, QStringLiteral("旧1"));
    EXPECT_EQ(table[20].StopName, QStringLiteral("旧20"));
    EXPECT_EQ(table[20].TicketNumber, 70);
    EXPECT_EQ(table[20].Columns[1], 1020);
}

// True when the name is empty and the ticket number and columns 1 to kColumnCount are zero.
// Columns[0] is not looked at, because column numbers start at one.
bool entryEmpty(const route::RouteState &state, int e)
{
    const route::StopRecord &stop = state.table[static_cast<size_t>(e)];
    for (int k = 1; k <= route::kColumnCount; ++k)
        if (stop.Columns[static_cast<size_t>(k)] != 0)
            return false;
    return stop.StopName.isEmpty() && stop.TicketNumber == 0;
}

// A value expected in the table after reading: entry, name, ticket number, one column and its value.
struct Probe {
    int entry;
    QString name;
    int ticket;
    int column;
    int value;
};

// One input and what is expected of it, run once per way of reading. With keepsPrevious set, the
// test checks the outcome and the old route and then returns, so stopCount, currentIndex, probes
// and emptyFrom have no effect.
struct ReadCase {
    const char *label;
    QByteArray bytes;
    int section;
    Kind kind;
    int code = 0; // for Failed
    // Also states whether the outcome carries a table: true expects a null table, false expects
    // one. It is separate from kind because a Failed read can go either way, as code 6 and code 9
    // below show.
    bool keepsPrevious = false;
    int stopCount = 0; // when the table changed
    int currentIndex = 0;
    std::vector<Probe> probes;
    int emptyFrom = 0; // entries emptyFrom..301 empty (0: not checked)
};

// GoogleTest finds this overload through the namespace of ReadCase and uses it to print the
// parameter. Without it a failing case would be shown as a dump of the object's raw bytes.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.label;
}

// Builds a file that declares two stops and holds one good record, 駅前 with ticket 1 and column 1
// at 180. The tail takes the place of the second record, so it can be odd or cut short while entry
// 1 shows that reading got past the first.
QByteArray twoStopsThen(const QByteArray &tail)
{
    return le16(2) + record("\x89\x77\x91\x4F", 1, {{1, 180}}) + tail;
}

// The inputs go from refused reads to full tables, then unusual field values, then data that ends
// early. Labels become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
std::vector<ReadCase> readCases()
{
    const QString stop = QStringLiteral("停");
    std::vector<ReadCase> cases;
    cases.push_back({.label = "EmptyFile",
                     .bytes = {},
                     .section = 1,
                     .kind = Kind::NoStops,
                     .code = 0,
                     .keepsPrevious = true,
                     .stopCount = 0,
                     .currentIndex = 0,
                     .probes = {},
                     .emptyFrom = 0});
    // A count of zero decides the outcome even though a record follows it. The previous route
    // stays, rather than being replaced by an empty one.
    cases.push_back({.label = "CountZero",
                     .bytes = le16(0) + record("x", 1),
                     .section = 1,
                     .kind = Kind::NoStops,
                     .code = 0,
                     .keepsPrevious = true,
                     .stopCount = 0,
                     .currentIndex = 0,
                     .probes = {},
                     .emptyFrom = 0});
    // A section needs a stop after it, so ten stops allow sections 1 to 9. Section 10 is refused
    // before a table is handed over, and the next case takes the last section that is allowed.
    cases.push_back({.label = "TenStopsSectionTen",
                     .bytes = numberedStops(10, 10),
                     .section = 10,
                     .kind = Kind::SectionRefused,
                     .code = 0,
                     .keepsPrevious = true,
                     .stopCount = 0,
                     .currentIndex = 0,
                     .probes = {},
                     .emptyFrom = 0});
    // Section 9 gives CurrentIndex 8, one less than the section number. The fixture numbers its
    // stops, with column 1 holding 100 plus the stop number, so entry 9 must show 109 and entry 10
    // must show 110.
    cases.push_back({.label = "TenStopsSectionNine",
                     .bytes = numberedStops(10, 10),
                     .section = 9,
                     .kind = Kind::Read,
                     .code = 0,
                     .keepsPrevious = false,
                     .stopCount = 10,
                     .currentIndex = 8,
                     .probes = {{.entry = 9, .name = stop + "9", .ticket = 9, .column = 1, .value = 109},
                                {.entry = 10, .name = stop + "10", .ticket = 10, .column = 1, .value = 110}},
                     .emptyFrom = 11});
    // With one stop the highest allowed section would be 0, so even section 1 is refused.
    cases.push_back({.label = "SingleStopNeverStarts",
                     .bytes = numberedStops(1, 1),
                     .section = 1,
                     .kind = Kind::SectionRefused,
                     .code = 0,
                     .keepsPrevious = true,
                     .stopCount = 0,
                     .currentIndex = 0,
                     .probes = {},
                     .emptyFrom = 0});
    // A negative count is not treated like zero: the expected kind is SectionRefused, not NoStops.
    // Section 1 is above -1 minus 1, so the same bound turns it away.
    cases.push_back({.label = "NegativeCount",
                     .bytes = numberedStops(-1, 2),
                     .section = 1,
                     .kind = Kind::SectionRefused,
                     .code = 0,
                     .keepsPrevious = true,
                     .stopCount = 0,
                     .currentIndex = 0,
                     .probes = {},
                     .emptyFrom = 0});
    // -32768 is the one count for which count minus one no longer fits in 16 bits. It must end as
    // Failed with code 6 instead of SectionRefused, and no table is handed over.
    cases.push_back({.label = "CountMinimumOverflows",
                     .bytes = numberedStops(-32768, 2),
                     .section = 1,
                     .kind = Kind::Failed,
                     .code = 6,
                     .keepsPrevious = true,
                     .stopCount = 0,
                     .currentIndex = 0,
                     .probes = {},
                     .emptyFrom = 0});
    // The largest route that fits: 301 stops, with section 300 as the last one allowed and index
    // 299. Entry 301 is probed so that an off-by-one at the end of the table shows up.
    cases.push_back(
        {.label = "Full301Section300",
         .bytes = numberedStops(301, 301),
         .section = 300,
         .kind = Kind::Read,
         .code = 0,
         .keepsPrevious = false,
         .stopCount = 301,
         .currentIndex = 299,
         .probes = {{.entry = 1, .name = stop + "1", .ticket = 1, .column = 1, .value = 101},
                    {.entry = 300, .name = stop + "300", .ticket = 300, .column = 1, .value = 400},
                    {.entry = 301, .name = stop + "301", .ticket = 301, .column = 1, .value = 401}}});
    // Entry 302 has no place in the table, so the read fails with code 9, but only after 301
    // entries were filled. That partly read table is handed over and adopted, with StopCount 301
    // and not the declared 302.
    cases.push_back(
        {.label = "TooMany302KeepsFirst301",
         .bytes = numberedStops(302, 302),
         .section = 1,
         .kind = Kind::Failed,
         .code = 9,
         .keepsPrevious = false,
         .stopCount = 301,
         .currentIndex = 0,
         .probes = {{.entry = 1, .name = stop + "1", .ticket = 1, .column = 1, .value = 101},
                    {.entry = 301, .name = stop + "301", .ticket = 301, .column = 1, .value = 401}}});
    // Only two records exist, yet the read does not stop where the data does. Entries 3 to 301 are
    // filled with zeros and empty names, and the failure comes at entry 302, as with real surplus
    // records.
    cases.push_back({.label = "HugeCountShortData",
                     .bytes = numberedStops(32767, 2),
                     .section = 1,
                     .kind = Kind::Failed,
                     .code = 9,
                     .keepsPrevious = false,
                     .stopCount = 301,
                     .currentIndex = 0,
                     .probes = {{.entry = 2, .name = stop + "2", .ticket = 2, .column = 1, .value = 102}},
                     .emptyFrom = 3});
    // Five stops replace twenty, so old entries 6 to 20 must be gone. A reader that merely
    // overwrote entries 1 to 5 would leave them behind and fail the emptyFrom check.
    cases.push_back({.label = "FiveOverTwenty",
                     .bytes = numberedStops(5, 5),
                     .section = 2,
                     .kind = Kind::Read,
                     .code = 0,
                     .keepsPrevious = false,
                     .stopCount = 5,
                     .currentIndex = 1,
                     .probes = {{.entry = 5, .name = stop + "5", .ticket = 5, .column = 1, .value = 105}},
                     .emptyFrom = 6});
    cases.push_back(
        {.label = "EmptyName",
         .bytes = twoStopsThen(record("", 7, {{2, 190}})),
         .section = 1,
         .kind = Kind::Read,
         .code = 0,
         .keepsPrevious = false,
         .stopCount = 2,
         .currentIndex = 0,
         .probes = {{.entry = 1, .name = QStringLiteral("駅前"), .ticket = 1, .column = 1, .value = 180},
                    {.entry = 2, .name = QString(), .ticket = 7, .column = 2, .value = 190}},
         .emptyFrom = 3});
    // Columns are signed 16-bit values, so both ends of the range must come back unchanged. Column
    // 150 is the last one, and its value shows that the whole record was read in step.
    cases.push_back({.label = "ColumnExtremes",
                     .bytes = twoStopsThen(record("a", -1, {{1, -1}, {23, -32768}, {24, 32767}, {150, 7}})),
                     .section = 1,
                     .kind = Kind::Read,
                     .code = 0,
                     .keepsPrevious = false,
                     .stopCount = 2,
                     .currentIndex = 0,
                     .probes = {{.entry = 2, .name = "a", .ticket = -1, .column = 1, .value = -1},
                                {.entry = 2, .name = "a", .ticket = -1, .column = 23, .value = -32768},
                                {.entry = 2, .name = "a", .ticket = -1, .column = 24, .value = 32767},
                                {.entry = 2, .name = "a", .ticket = -1, .column = 150, .value = 7}}});
    // A name length above 32767 is unsigned, not negative.
    cases.push_back({.label = "LongNameLengthUnsigned",
                     .bytes = twoStopsThen(record(QByteArray(40000, 'A'), 9, {{150, 5}})),
                     .section = 1,
                     .kind = Kind::Read,
                     .code = 0,
                     .keepsPrevious = false,
                     .stopCount = 2,
                     .currentIndex = 0,
                     .probes = {{.entry = 2,
                                 .name = QString(40000, QLatin1Char('A')),
                                 .ticket = 9,
                                 .column = 150,
                                 .value = 5}}});
    // 0x81 opens a two-byte character, but 0x20 cannot complete it. The lead byte alone becomes
    // U+FFFD, while the space and the A after it are kept rather than swallowed.
    cases.push_back(
        {.label = "InvalidNameBytes",
         .bytes = twoStopsThen(record("\x81\x20\x41", 2)),
         .section = 1,
         .kind = Kind::Read,
         .code = 0,
         .keepsPrevious = false,
         .stopCount = 2,
         .currentIndex = 0,
         .probes = {{.entry = 2, .name = QStringLiteral("\uFFFD A"), .ticket = 2, .column = 1, .value = 0}}});
    // Data that ends early reads as zero, a name cut short keeps the bytes that are there.
    cases.push_back({.label = "OneByteFile",
                     .bytes = QByteArray("\x03"),
                     .section = 1,
                     .kind = Kind::Read,
                     .code = 0,
                     .keepsPrevious = false,
                     .stopCount = 3,
                     .currentIndex = 0,
                     .probes = {},
                     .emptyFrom = 1});
    // The section is checked against the declared count, not against the records present. Four
    // declared stops allow section 2, although all four entries come out empty.
    cases.push_back({.label = "CountOnly",
                     .bytes = le16(4),
                     .section = 2,
                     .kind = Kind::Read,
                     .code = 0,
                     .keepsPrevious = false,
                     .stopCount = 4,
                     .currentIndex = 1,
                     .probes = {},
                     .emptyFrom = 1});
    // The single byte 05 is the low half of the length, and the absent high half reads as zero,
    // giving length 5. No name bytes follow, so entry 2 ends up empty and the read still succeeds.
    cases.push_back(
        {.label = "CutInNameLength",
         .bytes = twoStopsThen(QByteArray("\x05")),
         .section = 1,
         .kind = Kind::Read,
         .code = 0,
         .keepsPrevious = false,
         .stopCount = 2,
         .currentIndex = 0,
         .probes = {{.entry = 1, .name = QStringLiteral("駅前"), .ticket = 1, .column = 1, .value = 180}},
         .emptyFrom = 2});
    // The length promises four bytes and three are there. The first two decode to 駅, and the lone
    // lead byte 0x91 becomes U+FFFD.
    cases.push_back(
        {.label = "CutInName",
         .bytes = twoStopsThen(le16(4) + QByteArray("\x89\x77\x91")),
         .section = 1,
         .kind = Kind::Read,
         .code = 0,
         .keepsPrevious = false,
         .stopCount = 2,
         .currentIndex = 0,
         .probes = {{.entry = 2, .name = QStringLiteral("駅\uFFFD"), .ticket = 0, .column = 1, .value = 0}},
         .emptyFrom = 3});
    // The ten bytes kept are the length (2), the name (1), the ticket (2), columns 1 and 2 (4) and
    // the low byte of column 3. With its high byte missing, 0x1234 therefore reads as 0x34, and
    // column 4 onwards as zero.
    cases.push_back(
        {.label = "CutInColumns",
         .bytes = twoStopsThen(record("b", 3, {{1, 250}, {2, 240}, {3, 0x1234}}).left(2 + 1 + 2 + 4 + 1)),
         .section = 1,
         .kind = Kind::Read,
         .code = 0,
         .keepsPrevious = false,
         .stopCount = 2,
         .currentIndex = 0,
         .probes = {{.entry = 2, .name = "b", .ticket = 3, .column = 1, .value = 250},
                    {.entry = 2, .name = "b", .ticket = 3, .column = 2, .value = 240},
                    {.entry = 2, .name = "b", .ticket = 3, .column = 3, .value = 0x34},
                    {.entry = 2, .name = "b", .ticket = 3, .column = 4, .value = 0}},
         .emptyFrom = 3});
    cases.push_back({.label = "FewerRecordsThanCount",
                     .bytes = numberedStops(5, 2),
                     .section = 1,
                     .kind = Kind::Read,
                     .code = 0,
                     .keepsPrevious = false,
                     .stopCount = 5,
                     .currentIndex = 0,
                     .probes = {{.entry = 2, .name = stop + "2", .ticket = 2, .column = 1, .value = 102}},
                     .emptyFrom = 3});
    // Reading stops after the declared count. The extra record is well formed, so entry 4 would
    // visibly fill up if the reader went on to the end of the data.
    cases.push_back({.label = "TrailingBytesIgnored",
                     .bytes = numberedStops(3, 3) + record("extra", 99, {{1, 999}}),
                     .section = 2,
                     .kind = Kind::Read,
                     .code = 0,
                     .keepsPrevious = false,
                     .stopCount = 3,
                     .currentIndex = 1,
                     .probes = {{.entry = 3, .name = stop + "3", .ticket = 3, .column = 1, .value = 103}},
                     .emptyFrom = 4});
    return cases;
}

// Each case runs through both overloads of readRoute, from memory and from an open device, and
// both must give the same outcome.
enum class Via { Bytes, Device };

class RouteReading : public ::testing::TestWithParam<std::tuple<ReadCase, Via>> {};

// Reads over a loaded route, checks the outcome by itself, then adopts it and checks the state.
// The order matters, because adopt empties outcome.table, so whether a table was handed over has
// to be checked before that call.
TEST_P(RouteReading, GivesOutcomeAndTable)
{
    const auto &[c, via] = GetParam();
    route::RouteState state;
    loadPreviousRoute(state);
    state.SectionNumber = static_cast<qint16>(c.section);

    route::ReadOutcome outcome;
    if (via == Via::Bytes) {
        outcome = route::readRoute(c.bytes, state.SectionNumber);
    } else {
        QBuffer buffer;
        buffer.setData(c.bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        outcome = route::readRoute(buffer, state.SectionNumber);
    }

    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_EQ(outcome.description, c.code ? platform::failureDescription(c.code) : QString());
    // Only a read that reached the table hands one over.
    EXPECT_EQ(outcome.table != nullptr, !c.keepsPrevious);
    state.adopt(outcome);
    EXPECT_EQ(outcome.table, nullptr) << "adopting takes the table";
    // Adopting changes the stops and the current index but leaves the chosen section number as it
    // was.
    EXPECT_EQ(state.SectionNumber, c.section);
    if (c.keepsPrevious) {
        expectPreviousRoute(state);
        return;
    }
    EXPECT_EQ(state.StopCount, c.stopCount);
    EXPECT_EQ(state.CurrentIndex, c.currentIndex);
    const auto &table = state.table;
    for (const Probe &p : c.probes) {
        SCOPED_TRACE(p.entry);
        const route::StopRecord &s = table[static_cast<size_t>(p.entry)];
        EXPECT_EQ(s.StopName, p.name);
        EXPECT_EQ(s.TicketNumber, p.ticket);
        EXPECT_EQ(s.Columns[static_cast<size_t>(p.column)], p.value);
    }
    // The first half of the condition skips the loop when emptyFrom is 0. Otherwise it would start
    // at index 0, which is not a stop entry.
    for (int e = c.emptyFrom; c.emptyFrom > 0 && e <= route::kMaxStops; ++e)
        EXPECT_TRUE(entryEmpty(state, e)) << "entry " << e;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RouteReading,
                         ::testing::Combine(::testing::ValuesIn(readCases()),
                                            ::testing::Values(Via::Bytes, Via::Device)),
                         [](const auto &p) {
                             return std::string(std::get<0>(p.param).label) +
                                    (std::get<1>(p.param) == Via::Bytes ? "_Bytes" : "_Device");
                         });

using testsupport::FailDevice;

// An error from the device differs from data that simply ends: early end reads as zeros, an error
// discards everything read so far. The table must therefore be built apart from the state and
// handed over only when no such error occurred.
TEST(RouteReadingDevice, ReadFailureLeavesTableAlone)
{
    // Taken as byte offsets, these fall before the count, inside it, right after it, in the second
    // record and in the third. The data is 923 bytes long: 2 for the count and 307 for each of the
    // three records.
    for (qint64 failAfter : {0, 1, 2, 500, 900}) {
        SCOPED_TRACE(failAfter);
        route::RouteState state;
        loadPreviousRoute(state);
        FailDevice device(numberedStops(3, 3), failAfter);
        route::ReadOutcome outcome = route::readRoute(device, 1);
        EXPECT_EQ(outcome.kind, Kind::Failed);
        EXPECT_EQ(outcome.code, platform::DeviceIoFailure);
        state.adopt(outcome);
        expectPreviousRoute(state);
    }
}

// The buffer is never opened. The reader reports this as a Failed outcome with its own code and no
// table, instead of treating the device as empty, which would give NoStops.
TEST(RouteReadingDevice, ClosedDeviceFails)
{
    QBuffer buffer;
    const route::ReadOutcome outcome = route::readRoute(buffer, 1);
    EXPECT_EQ(outcome.kind, Kind::Failed);
    EXPECT_EQ(outcome.code, platform::BadFileNameOrNumber);
    EXPECT_EQ(outcome.table, nullptr);
}

TEST(RouteReadingFile, OpeningFailuresHaveTheirCodes)
{
    const QString dir = testsupport::tempFolder();
    // A directory that bears the name of a route file: the path exists, so the expected code is an
    // access failure and not a missing file.
    QDir(dir).mkdir(QStringLiteral("folder.hy3"));
    struct Case {
        QString path;
        int code;
    } cases[] = {
        {.path = dir + QStringLiteral("/7.hy3"), .code = platform::FileNotFound},
        {.path = dir + QStringLiteral("/missing/7.hy3"), .code = platform::PathNotFound},
        {.path = dir + QStringLiteral("/folder.hy3"), .code = platform::PathFileAccessFailure},
    };
    for (const Case &c : cases) {
        route::RouteState state;
        loadPreviousRoute(state);
        route::ReadOutcome outcome = route::readRouteFile(c.path, state.SectionNumber);
        EXPECT_EQ(outcome.kind, Kind::Failed) << c.path.toStdString();
        EXPECT_EQ(outcome.code, c.code) << c.path.toStdString();
        EXPECT_EQ(outcome.description, platform::failureDescription(c.code));
        state.adopt(outcome);
        expectPreviousRoute(state);
    }
}

// Nothing that is not a regular route file within the cap is read or waited on: an access failure
// that leaves the previous route.
TEST(RouteReadingFile, NonFilesAndOversizedFilesAreAccessFailures)
{
    const QString dir = testsupport::tempFolder();
    std::vector<std::pair<std::string, QString>> cases;
    for (const testsupport::NotADocument kind : testsupport::kNotDocuments) {
        const QString path = dir + QStringLiteral("/%1.hy3").arg(int(kind));
        ASSERT_TRUE(testsupport::makeNotADocument(kind, path)) << testsupport::nameOf(kind);
        cases.emplace_back(testsupport::nameOf(kind), path);
    }
    const QString big = dir + QStringLiteral("/big.hy3");
    ASSERT_TRUE(testsupport::makeSizedFile(big, platform::caps::kRouteFile + 1));
    cases.emplace_back("over the cap", big);
    for (const auto &[what, path] : cases) {
        route::RouteState state;
        loadPreviousRoute(state);
        route::ReadOutcome outcome;
        // The time limit turns a read that waits forever into a test failure. ASSERT ends the test
        // there, so the outcome is not examined when the read did not finish.
        ASSERT_TRUE(testsupport::finishesWithin(5000, [&] { outcome = route::readRouteFile(path, 1); }))
            << what << " blocked the reader";
        EXPECT_EQ(outcome.kind, Kind::Failed) << what;
        EXPECT_EQ(outcome.code, platform::PathFileAccessFailure) << what;
        state.adopt(outcome);
        expectPreviousRoute(state);
    }
    // A route file of the largest size the cap allows is still read.
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Taking one byte off brings the file exactly to the cap, the largest size still accepted. The
    // three stops go at the start, and the rest of the file is trailing data that the reader
    // ignores.
    ASSERT_TRUE(file.resize(platform::caps::kRouteFile));
    ASSERT_TRUE(file.seek(0));
    file.write(numberedStops(3, 3));
    file.close();
    EXPECT_EQ(route::readRouteFile(big, 1).kind, Kind::Read);
}

TEST(RouteReadingFile, UnreadableFileIsAccessFailure)
{
    // Permission bits do not stop root from reading, so the expected failure could not occur
    // there.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QString path = testsupport::tempFolder() + QStringLiteral("/3.hy3");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(numberedStops(3, 3));
    file.close();
    ASSERT_TRUE(file.setPermissions(QFileDevice::WriteOwner));
    EXPECT_EQ(route::readRouteFile(path, 1).code, platform::PathFileAccessFailure);
}

// The saved file pins the byte layout: written by another program, read and written again here.
class SavedRouteFile : public ::testing::Test {
protected:
    // The content of the sample file, written out by hand and shared by the writer and inspection
    // tests. The third stop keeps its empty name, and columns left unset are zero, so a change to
    // the sample has to be repeated here.
    static std::vector<route::FileStop> expectedStops()
    {
        std::vector<route::FileStop> stops(3);
        stops[0].nameBytes = QByteArray("\x89\x77\x91\x4F");
        stops[0].ticketNumber = 1;
        stops[0].columns[1] = 180;
        stops[0].columns[24] = 2;
        stops[0].columns[150] = -1;
        stops[1].nameBytes = QByteArray("\x8E\x73\x96\xAF\x95\x61\x89\x40\x81\x60\x93\x8C\x8C\xFB");
        stops[1].ticketNumber = 2;
        stops[1].columns[1] = 210;
        stops[1].columns[2] = 180;
        stops[1].columns[25] = 37;
        stops[2].ticketNumber = 3;
        stops[2].columns[1] = -32768;
        stops[2].columns[2] = 32767;
        stops[2].columns[3] = -1;
        return stops;
    }
    static QByteArray saved()
    {
        QFile file(QStringLiteral(MIRATOS_TEST_DATA_DIR "/sample.hy3"));
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns one. If opening fails, the test is marked as failed and the comparison goes
        // on with an empty array.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
};

TEST_F(SavedRouteFile, WriterReproducesIt)
{
    EXPECT_EQ(route::writeRouteBytes(expectedStops()), saved());
}

TEST_F(SavedRouteFile, InspectionFindsTheStops)
{
    const route::FileImage image = route::inspectRouteBytes(saved());
    EXPECT_EQ(image.count, 3);
    EXPECT_EQ(image.completeStops, 3);
    EXPECT_FALSE(image.truncated());
    EXPECT_EQ(image.trailingBytes, 0);
    EXPECT_EQ(image.stops, expectedStops());
}

TEST_F(SavedRouteFile, ReaderFillsTheTable)
{
    route::RouteState state;
    loadPreviousRoute(state);
    state.SectionNumber = 2;
    route::ReadOutcome outcome =
        route::readRouteFile(QStringLiteral(MIRATOS_TEST_DATA_DIR "/sample.hy3"), state.SectionNumber);
    ASSERT_EQ(outcome.kind, Kind::Read);
    state.adopt(outcome);
    const auto &table = state.table;
    EXPECT_EQ(state.StopCount, 3);
    EXPECT_EQ(state.CurrentIndex, 1);
    EXPECT_EQ(table[1].StopName, QStringLiteral("駅前"));
    // The bytes 81 60 in this name must become the fullwidth tilde, as in Windows code page 932.
    // Other Shift-JIS tables map them to the wave dash, a different character that looks much the
    // same.
    EXPECT_EQ(table[2].StopName, QStringLiteral("市民病院～東口"));
    EXPECT_EQ(table[2].Columns[25], 37);
    EXPECT_EQ(table[3].StopName, QString());
    EXPECT_EQ(table[3].Columns[1], -32768);
    EXPECT_TRUE(entryEmpty(state, 4));
}

// Inspection reports what is present and does not fill gaps with zeros as the reader does. With
// five stops declared and three stored, it lists three. A record cut in the middle is listed in
// stops but not counted in completeStops, hence 3 and 2 for CutRecord. Empty input counts as
// truncated because the count itself is missing, and after a zero or negative count all remaining
// bytes are trailing.
TEST(RouteFileInspection, ReportsShortAndLongData)
{
    struct Case {
        const char *label;
        QByteArray bytes;
        int count, stops, complete;
        bool truncated;
        qint64 trailing;
    } cases[] = {
        {.label = "Empty",
         .bytes = {},
         .count = 0,
         .stops = 0,
         .complete = 0,
         .truncated = true,
         .trailing = 0},
        {.label = "OneByte",
         .bytes = "\x02",
         .count = 2,
         .stops = 0,
         .complete = 0,
         .truncated = true,
         .trailing = 0},
        {.label = "CountZeroWithData",
         .bytes = le16(0) + "abc",
         .count = 0,
         .stops = 0,
         .complete = 0,
         .truncated = false,
         .trailing = 3},
        {.label = "Negative",
         .bytes = le16(-3) + "ab",
         .count = -3,
         .stops = 0,
         .complete = 0,
         .truncated = false,
         .trailing = 2},
        {.label = "Exact",
         .bytes = numberedStops(3, 3),
         .count = 3,
         .stops = 3,
         .complete = 3,
         .truncated = false,
         .trailing = 0},
        {.label = "Trailing",
         .bytes = numberedStops(3, 3) + "xyz",
         .count = 3,
         .stops = 3,
         .complete = 3,
         .truncated = false,
         .trailing = 3},
        {.label = "MissingRecords",
         .bytes = numberedStops(5, 3),
         .count = 5,
         .stops = 3,
         .complete = 3,
         .truncated = true,
         .trailing = 0},
        {.label = "CutRecord",
         .bytes = numberedStops(3, 3).chopped(10),
         .count = 3,
         .stops = 3,
         .complete = 2,
         .truncated = true,
         .trailing = 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const route::FileImage image = route::inspectRouteBytes(c.bytes);
        EXPECT_EQ(image.count, c.count);
        EXPECT_EQ(static_cast<int>(image.stops.size()), c.stops);
        EXPECT_EQ(image.completeStops, c.complete);
        EXPECT_EQ(image.truncated(), c.truncated);
        EXPECT_EQ(image.trailingBytes, c.trailing);
        EXPECT_EQ(image.size, c.bytes.size());
    }
}

// The name length is an unsigned 16-bit field, so 65535 bytes fit and 65536 do not. The stop count
// is signed, so 32768 stops are one too many. The writer throws in these cases, unlike the reader,
// which reports failure in its outcome.
TEST(RouteFileWriter, RefusesWhatTheFormatCannotHold)
{
    std::vector<route::FileStop> longName(1);
    longName[0].nameBytes = QByteArray(65536, 'a');
    EXPECT_THROW(route::writeRouteBytes(longName), platform::Failure);
    longName[0].nameBytes.chop(1);
    // The expected size is the 2-byte count, the fixed part of one record and the name bytes, so a
    // shortened name would be noticed too.
    EXPECT_EQ(route::writeRouteBytes(longName).size(), 2 + route::kRecordFixedBytes + 65535);
    EXPECT_THROW(route::writeRouteBytes(std::vector<route::FileStop>(32768)), platform::Failure);
}

} // namespace
