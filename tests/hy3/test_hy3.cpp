/*
 * Follows route data from CSV to route bytes and back: importRouteCsv turns bytes into stops or a
 * list of problems, writeRouteBytes and inspectRouteBytes carry stops through the binary form, and
 * exportRouteCsv writes them as CSV again. The import tests build on two shared texts, kSmallCsv
 * and kHead, and pin down the encoding found, the limits accepted and the place of each problem.
 * checkRoute is run over sound and damaged images. Hy3Program starts the built program on files in
 * a temporary folder and compares what it writes with what the library calls give. The last test
 * reads the built demo route and adopts it into a RouteState.
 */
#include "RouteFixtures.h"
#include "TestSupport.h"
#include "hy3/RouteCheck.h"
#include "hy3/RouteCsv.h"
#include "platform/Cp932.h"
#include "route/RouteData.h"
#include "route/RouteFile.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using hy3::CsvEncoding;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// ASSERT needs a function returning void and leaves just this helper, so the calling test carries
// on after a failed open. The bytes are flushed when file is destroyed on return, before the
// caller starts a program that reads them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

std::string problemsText(const hy3::CsvImport &result)
{
    std::string text;
    for (const hy3::CsvProblem &p : result.problems)
        text += hy3::formatProblem(QStringLiteral("t.csv"), p).toStdString() + "\n";
    return text;
}

// Rows are of unequal width: missing and empty fields read as 0, and the full-width digits as 190.
// The blank line gives no stop, and the quotes keep the comma inside the second name.
const QString kSmallCsv = QStringLiteral("停留所名,整理券番号,1,2,3\n"
                                         "中央駅前,1,180\n"
                                         "\"本町, 一丁目\",2,190,180,0\n"
                                         "\n"
                                         "市民病院～東口,3,-1,１９０,\n");

void expectSmallStops(const hy3::CsvImport &result)
{
    ASSERT_TRUE(result.ok()) << problemsText(result);
    ASSERT_EQ(result.stops.size(), 3u);
    EXPECT_EQ(result.stops[0].nameBytes, platform::toCp932(QStringLiteral("中央駅前")));
    EXPECT_EQ(result.stops[0].ticketNumber, 1);
    // columns is indexed by the number in the heading, so columns[1] is the field after the ticket
    // number.
    EXPECT_EQ(result.stops[0].columns[1], 180);
    EXPECT_EQ(result.stops[0].columns[2], 0);
    EXPECT_EQ(result.stops[1].nameBytes, platform::toCp932(QStringLiteral("本町, 一丁目")));
    EXPECT_EQ(result.stops[1].columns[2], 180);
    // The wave dash is 81 60 in code page 932.
    EXPECT_TRUE(result.stops[2].nameBytes.contains(QByteArray("\x81\x60")));
    EXPECT_EQ(result.stops[2].columns[1], -1);
    EXPECT_EQ(result.stops[2].columns[2], 190);
    EXPECT_EQ(result.stops[2].columns[3], 0);
}

TEST(CsvImport, ReadsEachEncodingAlike)
{
    struct Case {
        const char *label;
        QByteArray bytes;
        // The same text in five byte forms must give the same stops; the CRLF one is reported as
        // plain CP932, and the one without a final newline still keeps its last row.
        CsvEncoding encoding;
    } cases[] = {
        {.label = "Utf8", .bytes = kSmallCsv.toUtf8(), .encoding = CsvEncoding::Utf8},
        {.label = "Utf8Bom", .bytes = "\xEF\xBB\xBF" + kSmallCsv.toUtf8(), .encoding = CsvEncoding::Utf8Bom},
        {.label = "Cp932", .bytes = platform::toCp932(kSmallCsv), .encoding = CsvEncoding::Cp932},
        {.label = "Cp932Crlf",
         .bytes = platform::toCp932(kSmallCsv).replace("\n", "\r\n"),
         .encoding = CsvEncoding::Cp932},
        {.label = "Utf8NoFinalNewline",
         .bytes = kSmallCsv.toUtf8().chopped(1),
         .encoding = CsvEncoding::Utf8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const hy3::CsvImport result = hy3::importRouteCsv(c.bytes);
        EXPECT_EQ(result.encoding, c.encoding);
        expectSmallStops(result);
    }
}

struct ErrorCase {
    const char *label;
    QString csv;
    // Lines and columns count from 1, and column is the field's place in the row, not its heading:
    // heading 2 is column 4, after the name and the ticket number.
    int line;
    int column;
    const char *message; // a part of the message
};

// GoogleTest finds this through the namespace of ErrorCase; without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const ErrorCase &c, std::ostream *os)
{
    *os << c.label;
}

class CsvImportErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CsvImportErrors, NameLineAndColumn)
{
    const ErrorCase &c = GetParam();
    const hy3::CsvImport result = hy3::importRouteCsv(c.csv.toUtf8());
    ASSERT_FALSE(result.ok());
    const hy3::CsvProblem &p = result.problems.front();
    EXPECT_EQ(p.line, c.line) << problemsText(result);
    EXPECT_EQ(p.column, c.column) << problemsText(result);
    EXPECT_TRUE(p.message.contains(QString::fromUtf8(c.message))) << problemsText(result);
}

QString manyStops(int n)
{
    QString csv = QStringLiteral("停留所名,整理券番号,1\n");
    for (int i = 1; i <= n; ++i)
        csv += QStringLiteral("停%1,%1,180\n").arg(i);
    return csv;
}

// Heading k is field k + 2, so with 151 headings the first one past 150 is field 153. The single
// stop has no fares, which is accepted.
QString wideHeader(int columns)
{
    QString csv = QStringLiteral("停留所名,整理券番号");
    for (int k = 1; k <= columns; ++k)
        csv += QStringLiteral(",%1").arg(k);
    return csv + QStringLiteral("\n駅,1\n");
}

const QString kHead = QStringLiteral("停留所名,整理券番号,1,2,3\n");

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvImportErrors,
    ::testing::Values(
        ErrorCase{.label = "Empty", .csv = QString(), .line = 1, .column = 1, .message = "見出し行"},
        ErrorCase{.label = "BlankLinesOnly",
                  .csv = QStringLiteral("\n  \n,,\n"),
                  .line = 1,
                  .column = 1,
                  .message = "見出し行"},
        ErrorCase{.label = "HeaderName",
                  .csv = QStringLiteral("名前,整理券番号,1\n駅,1,180\n"),
                  .line = 1,
                  .column = 1,
                  .message = "停留所名"},
        ErrorCase{.label = "HeaderTicket",
                  .csv = QStringLiteral("停留所名,番号,1\n駅,1,180\n"),
                  .line = 1,
                  .column = 2,
                  .message = "整理券番号"},
        ErrorCase{.label = "HeaderGap",
                  .csv = QStringLiteral("停留所名,整理券番号,1,2,4\n駅,1,180\n"),
                  .line = 1,
                  .column = 5,
                  .message = "「3」"},
        ErrorCase{
            .label = "HeaderTooWide", .csv = wideHeader(151), .line = 1, .column = 153, .message = "150"},
        ErrorCase{
            .label = "NoStops", .csv = kHead, .line = 2, .column = 1, .message = "停留所の行がありません"},
        ErrorCase{.label = "TooManyStops", .csv = manyStops(302), .line = 303, .column = 1, .message = "301"},
        ErrorCase{.label = "ValueTooHigh",
                  .csv = kHead + QStringLiteral("駅,1,180\n東,2,180,40000\n"),
                  .line = 3,
                  .column = 4,
                  .message = "列 2 の値 40000"},
        ErrorCase{.label = "ValueTooLow",
                  .csv = kHead + QStringLiteral("駅,1,-32769\n"),
                  .line = 2,
                  .column = 3,
                  .message = "-32768～32767"},
        ErrorCase{.label = "ValueHuge",
                  .csv = kHead + QStringLiteral("駅,1,99999999999999999999\n"),
                  .line = 2,
                  .column = 3,
                  .message = "範囲"},
        ErrorCase{.label = "TicketNotInteger",
                  .csv = kHead + QStringLiteral("駅,abc,180\n"),
                  .line = 2,
                  .column = 2,
                  .message = "整理券番号「abc」"},
        ErrorCase{.label = "Fraction",
                  .csv = kHead + QStringLiteral("駅,1,180,1.5\n"),
                  .line = 2,
                  .column = 4,
                  .message = "整数ではありません"},
        ErrorCase{.label = "NameNotCp932",
                  .csv = kHead + QStringLiteral("駅,1\nソウル한국,2\n"),
                  .line = 3,
                  .column = 1,
                  .message = "4 文字目「한」(U+D55C)"},
        ErrorCase{.label = "NameEmoji",
                  .csv = kHead + QStringLiteral("駅,1\nバス🚌,2\n"),
                  .line = 3,
                  .column = 1,
                  .message = "(U+1F68C)"},
        ErrorCase{.label = "ValueBeyondHeader",
                  .csv = kHead + QStringLiteral("駅,1,180,0,0,5\n"),
                  .line = 2,
                  .column = 6,
                  .message = "見出しにない列"},
        ErrorCase{.label = "UnclosedQuote",
                  .csv = kHead + QStringLiteral("駅,1\n\"東口,2,180\n"),
                  .line = 3,
                  .column = 1,
                  .message = "閉じていません"},
        ErrorCase{.label = "StrayQuote",
                  .csv = kHead + QStringLiteral("駅,1\n東\"口,2,180\n"),
                  .line = 3,
                  .column = 1,
                  .message = "引用符"},
        // A quoted name over two lines: the next row's line is still counted right.
        ErrorCase{.label = "AfterMultiLineName",
                  .csv = kHead + QStringLiteral("\"中央\n駅前\",1\n東,x\n"),
                  .line = 4,
                  .column = 2,
                  .message = "「x」"}),
    [](const auto &p) { return std::string(p.param.label); });

TEST(CsvImport, ListsEveryProblem)
{
    const hy3::CsvImport result =
        hy3::importRouteCsv((kHead + QStringLiteral("駅,1,180\n東,x,40000\nバス🚌,3,1,2,3,4\n")).toUtf8());
    ASSERT_EQ(result.problems.size(), 4u) << problemsText(result);
    const std::pair<int, int> at[] = {{3, 2}, {3, 3}, {4, 1}, {4, 6}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(result.problems[i].line, at[i].first);
        EXPECT_EQ(result.problems[i].column, at[i].second);
    }
    EXPECT_TRUE(hy3::formatProblem(QStringLiteral("r.csv"), result.problems[0])
                    .startsWith(QStringLiteral("r.csv: 3行目 2列目: 整理券番号")));
}

TEST(CsvImport, InvalidCp932BytesAreAnError)
{
    // Not UTF-8, so read as CP932; 0x81 0x20 is no character there.
    QByteArray bytes = platform::toCp932(kHead + QStringLiteral("駅,1\n"));
    // 0x93 0x8C is 東; the space after 0x81 ends the escape and is itself the 0x20 that cannot
    // follow that lead byte.
    bytes += "\x93\x8C\x81 ,2\n";
    const hy3::CsvImport result = hy3::importRouteCsv(bytes);
    EXPECT_EQ(result.encoding, CsvEncoding::Cp932);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.problems.front().line, 3);
    EXPECT_EQ(result.problems.front().column, 1);
}

TEST(CsvImport, LimitsAreAccepted)
{
    const hy3::CsvImport stops = hy3::importRouteCsv(manyStops(301).toUtf8());
    EXPECT_TRUE(stops.ok()) << problemsText(stops);
    EXPECT_EQ(stops.stops.size(), 301u);
    const hy3::CsvImport wide = hy3::importRouteCsv(wideHeader(150).toUtf8());
    EXPECT_TRUE(wide.ok()) << problemsText(wide);
    // The ticket number takes the lowest signed 16-bit value and a fare the highest, and
    // full-width signs and digits are read like plain ones.
    const hy3::CsvImport values =
        hy3::importRouteCsv((kHead + QStringLiteral("駅,-32768,32767,＋５,－７\n")).toUtf8());
    ASSERT_TRUE(values.ok()) << problemsText(values);
    EXPECT_EQ(values.stops[0].ticketNumber, -32768);
    EXPECT_EQ(values.stops[0].columns[1], 32767);
    EXPECT_EQ(values.stops[0].columns[2], 5);
    EXPECT_EQ(values.stops[0].columns[3], -7);
}

// Stops with names that need quoting and characters that differ between CP932 and strict Shift_JIS.
std::vector<route::FileStop> trickyStops()
{
    const QString names[] = {QStringLiteral("中央駅前"),
                             QStringLiteral("本町\"一\"丁目"),
                             QStringLiteral(" 前の空白"),
                             QStringLiteral("髙島屋前①"),
                             QStringLiteral("東口～西口"),
                             QStringLiteral("二行\n目"),
                             QString(),
                             QStringLiteral("a,b")};
    std::vector<route::FileStop> stops;
    int n = 0;
    for (const QString &name : names) {
        route::FileStop s;
        s.nameBytes = platform::toCp932(name);
        // n goes up here, before the fare is worked out from it: the first stop gets ticket 1 and
        // fare 180, the eighth ticket 8 and fare 250.
        s.ticketNumber = static_cast<qint16>(++n);
        s.columns[1] = static_cast<qint16>(170 + 10 * n);
        s.columns[23] = -1;
        stops.push_back(s);
    }
    // One use of column 40 widens the export for the whole table, since the rows share one header;
    // without it the header would end at column 24.
    stops[2].columns[40] = -32768;
    stops[3].columns[24] = 3;
    return stops;
}

TEST(CsvRoundTrip, RouteBytesSurviveExportAndImport)
{
    const QByteArray bytes = route::writeRouteBytes(trickyStops());
    const route::FileImage image = route::inspectRouteBytes(bytes);
    // Names that do not come back from Unicode to the same CP932 bytes would make the byte
    // comparison below fail, so their absence is settled first.
    EXPECT_TRUE(hy3::inexactNames(image.stops).empty());
    const QByteArray csv = hy3::exportRouteCsv(image.stops);
    EXPECT_TRUE(csv.startsWith(QStringLiteral("停留所名,整理券番号,1,2,").toUtf8()));
    EXPECT_TRUE(csv.contains(",39,40\n")) << "rows are as wide as the highest column used";
    const hy3::CsvImport back = hy3::importRouteCsv(csv);
    ASSERT_TRUE(back.ok()) << problemsText(back);
    EXPECT_EQ(route::writeRouteBytes(back.stops), bytes);
    EXPECT_EQ(hy3::exportRouteCsv(back.stops), csv);
    const hy3::CsvImport withBom = hy3::importRouteCsv(hy3::exportRouteCsv(image.stops, true));
    EXPECT_EQ(withBom.encoding, CsvEncoding::Utf8Bom);
    EXPECT_EQ(withBom.stops, back.stops);
}

TEST(CsvRoundTrip, DemoRouteExportsAsWritten)
{
    const QByteArray csv = readFile(QStringLiteral(MIRATOS_SOURCE_DIR "/data/demo/1.csv"));
    const hy3::CsvImport demo = hy3::importRouteCsv(csv);
    ASSERT_TRUE(demo.ok()) << problemsText(demo);
    // The demo file has to be in the very form the exporter writes, quoting and width included; an
    // edit by hand that reads the same but is written otherwise fails here.
    EXPECT_EQ(hy3::exportRouteCsv(demo.stops), csv);

    // A usable demo: about 25 stops, fares from 180 up to about 480, a name long enough to scroll.
    EXPECT_GE(demo.stops.size(), 20u);
    EXPECT_LE(demo.stops.size(), 30u);
    // The starting values give way to the fares found; a table without fares keeps 32767 and fails
    // the check for 180.
    int lowest = 32767, highest = 0;
    qsizetype longestName = 0;
    for (const route::FileStop &s : demo.stops) {
        longestName = qMax(longestName, platform::fromCp932(s.nameBytes).size());
        // Fares are looked for in columns 1 to 23; 0 and negative values do not count as fares and
        // are passed over.
        for (int k = 1; k <= 23; ++k)
            if (const int fare = s.columns[static_cast<size_t>(k)]; fare > 0) {
                lowest = qMin(lowest, fare);
                highest = qMax(highest, fare);
            }
    }
    EXPECT_EQ(lowest, 180);
    EXPECT_GE(highest, 450);
    EXPECT_LE(highest, 500);
    EXPECT_GT(longestName, 8);
}

TEST(CsvRoundTrip, InexactNamesAreFound)
{
    std::vector<route::FileStop> stops(3);
    stops[0].nameBytes = "\x89\x77"; // 駅: exact
    stops[1].nameBytes = "\x81";     // a lead byte alone
    stops[2].nameBytes = "\xED\x40"; // a character CP932 also codes as FA 5C
    // The result holds stop numbers counted from 1, not indexes: the second and third entries are
    // 2 and 3.
    EXPECT_EQ(hy3::inexactNames(stops), (std::vector<int>{2, 3}));
}

TEST(RouteCheck, ReportsWhatRouteSettingWouldDo)
{
    struct Case {
        const char *label;
        // numberedStops takes the stated count and the number of stops written after it, so (5, 3)
        // is a file that ends early.
        QByteArray bytes;
        bool sound;
        // Taken over the complete stops, whose last one has its number plus 100: 103 when three of
        // five stops are there, 401 for 301.
        int highestFare;
        // The first section that would be refused, or 0 when there is none. It follows the stated
        // count: 10 stops allow sections up to 9, and the truncated file still gives 5, though
        // three stops are complete.
        int firstRefused;
        const char *says;
    } cases[] = {
        {.label = "Sound",
         .bytes = fixtures::numberedStops(10, 10),
         .sound = true,
         .highestFare = 110,
         .firstRefused = 10,
         .says = "10～300（区間は 9 まで"},
        {.label = "Full",
         .bytes = fixtures::numberedStops(301, 301),
         .sound = true,
         .highestFare = 401,
         .firstRefused = 0,
         .says = "なし"},
        {.label = "Empty",
         .bytes = {},
         .sound = false,
         .highestFare = 0,
         .firstRefused = 1,
         .says = "停留所がありません"},
        {.label = "OneStop",
         .bytes = fixtures::numberedStops(1, 1),
         .sound = false,
         .highestFare = 101,
         .firstRefused = 1,
         .says = "1～300（すべて）"},
        {.label = "Truncated",
         .bytes = fixtures::numberedStops(5, 3),
         .sound = false,
         .highestFare = 103,
         .firstRefused = 5,
         .says = "完全な停留所は 3 件（5 件のうち）"},
        {.label = "Trailing",
         .bytes = fixtures::numberedStops(3, 3) + "zz",
         .sound = false,
         .highestFare = 103,
         .firstRefused = 3,
         .says = "余分な 2 バイト"},
        {.label = "TooMany",
         .bytes = fixtures::numberedStops(302, 302),
         .sound = false,
         .highestFare = 402,
         .firstRefused = 0,
         .says = "302 番目"},
        {.label = "Overflow",
         .bytes = fixtures::numberedStops(-32768, 0),
         .sound = false,
         .highestFare = 0,
         .firstRefused = 1,
         .says = "オーバーフロー"},
        {.label = "Negative",
         .bytes = fixtures::numberedStops(-2, 0),
         .sound = false,
         .highestFare = 0,
         .firstRefused = 1,
         .says = "負"},
        {.label = "Section300",
         .bytes = fixtures::numberedStops(300, 300),
         .sound = true,
         .highestFare = 400,
         .firstRefused = 300,
         .says = "300（区間は 299 まで"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const hy3::CheckReport report = hy3::checkRoute(route::inspectRouteBytes(c.bytes));
        EXPECT_EQ(report.sound, c.sound);
        EXPECT_EQ(report.highestFare, c.highestFare);
        EXPECT_EQ(report.firstRefusedSection, c.firstRefused);
        EXPECT_TRUE(report.lines.join('\n').contains(QString::fromUtf8(c.says)))
            << report.lines.join('\n').toStdString();
    }
}

class Hy3Program : public ::testing::Test {
protected:
    struct Run {
        int exitCode;
        QByteArray out, err;
    };
    static Run run(const QStringList &args)
    {
        QProcess process;
        process.start(QStringLiteral(MIRATOS_BINARY_DIR "/bin/hy3"), args);
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }
};

TEST_F(Hy3Program, ImportExportCheck)
{
    const QString dir = testsupport::tempFolder();
    const QString csv = dir + QStringLiteral("/route.csv");
    const QString hy3 = dir + QStringLiteral("/5.hy3");
    writeFile(csv, platform::toCp932(kSmallCsv));

    Run r = run({QStringLiteral("import"), csv, QStringLiteral("-o"), hy3});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The program read CP932, and this compares its result with an import of the same text as
    // UTF-8, so the encoding must leave no trace in the route file.
    EXPECT_EQ(readFile(hy3), route::writeRouteBytes(hy3::importRouteCsv(kSmallCsv.toUtf8()).stops));

    r = run({QStringLiteral("export"), hy3});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, hy3::exportRouteCsv(route::inspectRouteBytes(readFile(hy3)).stops));

    r = run({QStringLiteral("check"), hy3});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral("停留所の数: 3")));

    // A faulty CSV leaves the existing route file alone and says where the fault is.
    writeFile(csv, (kHead + QStringLiteral("駅,1\n東,2,40000\n")).toUtf8());
    r = run({QStringLiteral("import"), csv, QStringLiteral("-o"), hy3});
    // Status 1 is for faulty data; 2, below, is for a command that is not known.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("route.csv: 3行目 3列目: ")))
        << r.err.toStdString();
    // Still the bytes of the first import: a failed one must not truncate or replace its output.
    EXPECT_EQ(readFile(hy3), route::writeRouteBytes(hy3::importRouteCsv(kSmallCsv.toUtf8()).stops));

    writeFile(hy3, fixtures::numberedStops(4, 2));
    EXPECT_EQ(run({QStringLiteral("check"), hy3}).exitCode, 1);
    EXPECT_EQ(run({QStringLiteral("frobnicate"), hy3}).exitCode, 2);
    r = run({QStringLiteral("--help")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral("停留所名,整理券番号,1,2,3")));
}

} // namespace

namespace {

TEST(DemoRoute, BuiltFileIsReadByRouteSetting)
{
    route::RouteState state;
    // The file comes from the build folder, so the demo route has to be built before this test
    // runs.
    route::ReadOutcome outcome =
        route::readRouteFile(QStringLiteral(MIRATOS_BINARY_DIR "/demo/1.hy3"), state.SectionNumber);
    // adopt() takes over the outcome's route, so the test stops here unless one was read.
    ASSERT_EQ(outcome.kind, route::ReadOutcome::Read) << outcome.description.toStdString();
    state.adopt(outcome);
    EXPECT_EQ(state.StopCount, 26);
    EXPECT_EQ(state.table[1].StopName, QStringLiteral("中央駅前"));
    EXPECT_EQ(state.table[26].Columns[24], 3);
}

} // namespace
