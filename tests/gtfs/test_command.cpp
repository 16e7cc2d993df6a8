/*
 * Runs hy3::gtfsCommand inside the test process with a list of arguments and a CommandOutput, then
 * checks the exit status, the text left in err or out, and the files found in the output folder.
 * Status 2 answers arguments that cannot be used, 1 a feed or an output that is refused, and 0 a
 * finished listing or import. Each test builds its own feed folder or zip path and its own output
 * folder, and compares exact folder listings, so it relies on testsupport::tempFolder being empty
 * at the start. Several tests put a FIFO, a link or another special file where a regular file
 * belongs, to check that the command returns an error without blocking or writing anything.
 */
#include "FeedFixtures.h"
#include "TestSupport.h"
#include "gtfs/Feed.h"
#include "gtfs/Importer.h"
#include "hy3/GtfsCommand.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The zones ZA and ZB are the ones the fare rule in smallFeed names; change them together.
const QByteArray kStops = "stop_id,stop_name,zone_id\nA,甲駅,ZA\nB,乙町,ZB\n";

// Takes the tables of fixtures::feed for a trip from A to B and adds one fare: rule F on route R1
// from zone ZA to ZB, priced 180 JPY. The fare matches only because A lies in ZA and B in ZB.
// Returns the path of the folder written, so a test may replace single tables in it.
QString smallFeed()
{
    fixtures::Tables t = fixtures::feed(kStops, {"A", "B"});
    t[QStringLiteral("fare_rules.txt")] = "fare_id,route_id,origin_id,destination_id\nF,R1,ZA,ZB\n";
    t[QStringLiteral("fare_attributes.txt")] =
        "fare_id,price,currency_type,payment_method,transfers\nF,180,JPY,0,0\n";
    return fixtures::writeFolder(t);
}

// Gives empty bytes both for an empty file and for one that cannot be opened, so a comparison with
// non-empty bytes also fails when the file is missing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The table of cases shares one good feed, one broken feed and one output folder. Arguments that
// make no sense give 2, a route or a table that fails once the feed is read gives 1, and the
// single good import gives 0.
TEST(GtfsCommand, ExitStatusOfEachOutcome)
{
    const QString feed = smallFeed();
    const QString out = testsupport::tempFolder();
    fixtures::Tables broken = fixtures::feed(kStops, {"A", "B"});
    broken[QStringLiteral("stop_times.txt")] = "trip_id,stop_id,stop_sequence\nT1,A,1\nT1,B,one\n";
    const QString brokenFeed = fixtures::writeFolder(broken);
    struct Case {
        const char *label;
        QStringList args;
        int status;
        QString err; // a part of standard error
    } cases[] = {
        {.label = "NoSubcommand", .args = {}, .status = 2, .err = "routes か import"},
        {.label = "UnknownSubcommand", .args = {"convert", feed}, .status = 2, .err = "知らないコマンド"},
        {.label = "UnknownOption", .args = {"routes", feed, "--yaml"}, .status = 2, .err = "yaml"},
        {.label = "TwoFeeds", .args = {"routes", feed, feed}, .status = 2, .err = "1 つ"},
        {.label = "NoRoute",
         .args = {"import", feed, "--pattern", "1", "--number", "5", "-o", out},
         .status = 2,
         .err = "--route"},
        {.label = "EmptyRoute",
         .args = {"import", feed, "--route", "", "--pattern", "1", "--number", "5", "-o", out},
         .status = 2,
         .err = "--route"},
        {.label = "PatternAndTrip",
         .args = {"import", feed, "--route", "R1", "--pattern", "1", "--trip", "T1", "--number", "5"},
         .status = 2,
         .err = "--pattern か --trip"},
        {.label = "NeitherPatternNorTrip",
         .args = {"import", feed, "--route", "R1", "--number", "5"},
         .status = 2,
         .err = "--pattern か --trip"},
        {.label = "NoNumber",
         .args = {"import", feed, "--route", "R1", "--pattern", "1", "-o", out},
         .status = 2,
         .err = "--number"},
        {.label = "NumberTooLong",
         .args = {"import", feed, "--route", "R1", "--pattern", "1", "--number", "123456", "-o", out},
         .status = 2,
         .err = "5 桁"},
        {.label = "NumberNotANumber",
         .args = {"import", feed, "--route", "R1", "--pattern", "1", "--number", "5a", "-o", out},
         .status = 2,
         .err = "5 桁"},
        {.label = "NoOutputFolder",
         .args = {"import", feed, "--route", "R1", "--pattern", "1", "--number", "5", "-o", out + "/none"},
         .status = 2,
         .err = "出力フォルダー"},
        {.label = "NoFeed",
         .args = {"routes", out + "/nothing-here"},
         .status = 2,
         .err = "フォルダーでも .zip ファイルでもありません"},
        {.label = "UnknownRoute",
         .args = {"import", feed, "--route", "R9", "--pattern", "1", "--number", "5", "-o", out},
         .status = 1,
         .err = "系統 R9"},
        {.label = "MalformedFeed", .args = {"routes", brokenFeed}, .status = 1, .err = "stop_times.txt:3:3:"},
        {.label = "Imported",
         .args = {"import", feed, "--route", "R1", "--pattern", "1", "--number", "00012", "-o", out},
         .status = 0,
         .err = "停留所: 2"},
    };
    // The cases run in order into the same folder, and only the last one should write. A refused
    // import that wrote files anyway, say 5.hy3, would show up in the listing after the loop.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        hy3::CommandOutput output;
        EXPECT_EQ(hy3::gtfsCommand(c.args, output), c.status) << output.err.toStdString();
        // The successful import is checked the same way: its summary, with the stop count, also
        // goes to err.
        EXPECT_TRUE(output.err.contains(c.err)) << output.err.toStdString();
    }
    // Only the imported route's two files were written, under the number without leading zeros.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), (QStringList{"12.hy3", "12tp.csv"}));
}

// Either file of the pair is enough to stop the import, so each round puts just one of them in
// place, in a folder of its own.
TEST(GtfsCommand, RefusesAnExistingFileUnlessForced)
{
    const QString feed = smallFeed();
    for (const QString &existing : {QStringLiteral("7.hy3"), QStringLiteral("7tp.csv")}) {
        SCOPED_TRACE(existing.toStdString());
        const QString out = testsupport::tempFolder();
        {
            // The inner scope closes the file, which flushes "old" to disk before the command
            // looks at it.
            QFile file(QDir(out).filePath(existing));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        const QStringList args{"import", feed, "--route", "R1", "--pattern", "1", "--number", "7", "-o", out};
        hy3::CommandOutput refused;
        EXPECT_EQ(hy3::gtfsCommand(args, refused), 1);
        EXPECT_TRUE(refused.err.contains("--force")) << refused.err.toStdString();
        // Nothing was written: the old file is untouched and the other one not made.
        EXPECT_EQ(readFile(QDir(out).filePath(existing)), QByteArray("old"));
        // With 7.hy3 in place this also shows that 7tp.csv was not made, and the other way round.
        EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{existing});

        hy3::CommandOutput forced;
        // The same arguments with --force added: the old file is replaced and the missing one
        // made.
        EXPECT_EQ(hy3::gtfsCommand(args + QStringList{"--force"}, forced), 0) << forced.err.toStdString();
        EXPECT_NE(readFile(QDir(out).filePath(existing)), QByteArray("old"));
        // No temporary file is left beside them.
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), (QStringList{"7.hy3", "7tp.csv"}));
    }
}

// Opening a FIFO for reading normally waits until someone opens the other end, and nobody does
// here. There is no time limit in this test, so a command that opened one that way would never
// return.
TEST(GtfsCommand, RefusesFifosInPlaceOfFilesWithoutHanging)
{
    // A failed ASSERT inside the lambda returns only from the lambda: the test is marked as failed
    // but goes on to the next step.
    auto fifo = [](const QString &path) { ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0); };
    // A FIFO as a table of the feed.
    const QString feed = smallFeed();
    // mkfifo fails when the name is taken, so the regular table has to go first.
    QFile::remove(QDir(feed).filePath("stops.txt"));
    fifo(QDir(feed).filePath("stops.txt"));
    hy3::CommandOutput table;
    EXPECT_EQ(hy3::gtfsCommand({"routes", feed}, table), 1);
    EXPECT_TRUE(table.err.startsWith("stops.txt: 読めません")) << table.err.toStdString();
    // A FIFO as the feed.
    const QString zip = QDir(testsupport::tempFolder()).filePath("feed.zip");
    fifo(zip);
    hy3::CommandOutput whole;
    // Status 2 and not 1: here the path given as the feed is itself unusable, while above the
    // folder was fine and one table in it was not.
    EXPECT_EQ(hy3::gtfsCommand({"routes", zip}, whole), 2);
    // A FIFO as the output, even with --force.
    const QString out = testsupport::tempFolder();
    // --force allows an old regular file to be replaced, not a FIFO.
    fifo(QDir(out).filePath("3.hy3"));
    hy3::CommandOutput write;
    EXPECT_EQ(hy3::gtfsCommand({"import", smallFeed(), "--route", "R1", "--pattern", "1", "--number", "3",
                                "-o", out, "--force"},
                               write),
              1);
    EXPECT_TRUE(write.err.contains("3.hy3: 書きません")) << write.err.toStdString();
    // When the second file may not be written, the first is not written either.
    const QString half = testsupport::tempFolder();
    // The FIFO takes the place of the second file, so 4.hy3 could be written if the targets were
    // checked one at a time. Both have to be checked before the first is written.
    fifo(QDir(half).filePath("4tp.csv"));
    hy3::CommandOutput second;
    EXPECT_EQ(hy3::gtfsCommand({"import", smallFeed(), "--route", "R1", "--pattern", "1", "--number", "4",
                                "-o", half, "--force"},
                               second),
              1);
    EXPECT_TRUE(second.err.contains("4tp.csv: 書きません")) << second.err.toStdString();
    // QDir::Files alone leaves FIFOs out; QDir::System brings them in, and QDir::Hidden would show
    // a temporary file with a leading dot.
    EXPECT_EQ(QDir(half).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"4tp.csv"});
}

// Parses the listing back and checks its values; JsonListingIsTheDocumentQJsonWrites checks the
// exact bytes. The route names and the headsign come from fixtures::feed, since smallFeed sets
// only stops and fares.
TEST(GtfsCommand, ListsRoutesAsJson)
{
    hy3::CommandOutput output;
    ASSERT_EQ(hy3::gtfsCommand({"routes", smallFeed(), "--json"}, output), 0) << output.err.toStdString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(output.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << output.out.toStdString();
    const QJsonArray routes = doc.object().value("routes").toArray();
    // Has to be an ASSERT, because routes[0] below needs an element.
    ASSERT_EQ(routes.size(), 1);
    const QJsonObject route = routes[0].toObject();
    EXPECT_EQ(route.value("route_id").toString(), QStringLiteral("R1"));
    EXPECT_EQ(route.value("short_name").toString(), QStringLiteral("甲1"));
    EXPECT_EQ(route.value("long_name").toString(), QStringLiteral("本線"));
    const QJsonObject pattern = route.value("patterns").toArray()[0].toObject();
    EXPECT_EQ(pattern.value("pattern").toInt(), 1);
    EXPECT_EQ(pattern.value("stops").toInt(), 2);
    EXPECT_EQ(pattern.value("trips").toInt(), 1);
    // The direction is a JSON string, not a number: toString() on a number would give an empty
    // string and fail here.
    EXPECT_EQ(pattern.value("direction_id").toString(), QStringLiteral("0"));
    EXPECT_EQ(pattern.value("headsign").toString(), QStringLiteral("終点行き"));
    EXPECT_EQ(pattern.value("first_stop").toString(), QStringLiteral("甲駅"));
    EXPECT_EQ(pattern.value("last_stop").toString(), QStringLiteral("乙町"));
}

// The pair's journal N.pair as a link to a table of the feed, or as a FIFO: refused before anything
// is written, the table as it was.
TEST(GtfsCommand, RefusesAJournalThatIsAFileOfTheFeedOrNotAFile)
{
    // Writing a journal through the link would overwrite stops.txt, and opening the FIFO could
    // block, so the two rounds guard against different damage.
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "fifo" : "link to stops.txt");
        const QString feed = smallFeed();
        const QString stops = QDir(feed).filePath(QStringLiteral("stops.txt"));
        // Taken before the import, to compare with the table afterwards.
        const QByteArray before = readFile(stops);
        const QString out = testsupport::tempFolder();
        const QString journal = QDir(out).filePath(QStringLiteral("5.pair"));
        if (fifo)
            ASSERT_EQ(mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
        else
            ASSERT_TRUE(QFile::link(stops, journal));
        hy3::CommandOutput output;
        EXPECT_EQ(hy3::gtfsCommand({"import", feed, "--route", "R1", "--pattern", "1", "--number", "5", "-o",
                                    out, "--force"},
                                   output),
                  1);
        EXPECT_TRUE(output.err.contains(QStringLiteral("5.pair: 書きません（"))) << output.err.toStdString();
        EXPECT_EQ(readFile(stops), before);
        // Neither 5.hy3 nor 5tp.csv may appear. QDir::System is needed for the round with the
        // FIFO.
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList{"5.pair"});
    }
}

// Stop names so long that the announcement file would pass the size the board reads: refused with
// nothing written; just under it, imported.
TEST(GtfsCommand, RefusesAnAnnouncementFileLargerThanTheBoardReads)
{
    // The names are ASCII, one byte a character. 60 names of 15000 make 900000 bytes, under the
    // limit of 1048576; 70 of 16000 make 1120000, over it.
    const struct {
        int stops;
        int nameChars;
        int status;
    } cases[] = {{60, 15000, 0}, {70, 16000, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stops);
        QByteArray stops = "stop_id,stop_name\n";
        QStringList ids;
        for (int i = 0; i < c.stops; ++i) {
            ids << QStringLiteral("S%1").arg(i);
            // Each row holds one very long name, so the total grows through the number of stops
            // while a single row stays near 16000 bytes. The letters repeat after 26 stops, but
            // the ids stay distinct.
            stops += "S" + QByteArray::number(i) + "," + QByteArray(c.nameChars, char('a' + i % 26)) + "\n";
        }
        const QString out = testsupport::tempFolder();
        hy3::CommandOutput output;
        EXPECT_EQ(hy3::gtfsCommand({"import", fixtures::writeFolder(fixtures::feed(stops, ids)), "--route",
                                    "R1", "--pattern", "1", "--number", "5", "-o", out},
                                   output),
                  c.status)
            << output.err.toStdString();
        const QFileInfo tape(QDir(out).filePath(QStringLiteral("5tp.csv")));
        if (c.status == 0) {
            // The lower bound shows that the long names really reached the file, so the accepted
            // case does come close to the limit.
            EXPECT_GT(tape.size(), 800 * 1024);
            EXPECT_LE(tape.size(), 1024 * 1024);
        } else {
            EXPECT_TRUE(output.err.contains(QStringLiteral("5tp.csv: 書きません（")));
            EXPECT_TRUE(output.err.contains(QStringLiteral("表示器が読むのは 1048576 バイトまでです")));
            EXPECT_TRUE(QDir(out).isEmpty());
        }
    }
}

// The JSON listing, written route by route and pattern by pattern, is byte for byte what
// QJsonDocument writes for the whole document: routes without patterns, no routes at all, texts
// that need escapes, several routes and patterns, and the sample feed.
TEST(GtfsCommand, JsonListingIsTheDocumentQJsonWrites)
{
    // The stop names carry a quote (doubled in CSV), a backslash, a slash and a tab, each of which
    // a JSON writer must either escape or deliberately leave alone.
    fixtures::Tables mixed =
        fixtures::feed("stop_id,stop_name\nA,\"甲\"\"駅\"\nB,乙\\町\nC,丙/\t橋\n", {"A", "B", "C"});
    // R0 has no trips and so gives an empty list of patterns, and the short name of R2 is a
    // control character, which JSON must escape.
    mixed[QStringLiteral("routes.txt")] =
        "route_id,route_short_name,route_long_name\nR0,,空\nR1,甲1,\"本\"\"線\"\nR2,\u0001,\n";
    // T2 has no headsign and T4 no direction, so empty texts are listed too.
    mixed[QStringLiteral("trips.txt")] =
        "route_id,trip_id,trip_headsign,direction_id\nR1,T1,終点行き,0\nR1,T2,,1\nR1,T3,x,0\nR2,T4,y,\n";
    // T2 runs from C to A, unlike T1 and T3, which gives R1 more than one pattern. The sequence of
    // T4 starts at 5, not 1.
    mixed[QStringLiteral("stop_times.txt")] =
        "trip_id,stop_id,stop_sequence\nT1,A,1\nT1,B,2\nT2,C,1\nT2,A,2\n"
        "T3,A,1\nT3,B,2\nT4,B,5\nT4,C,6\n";
    fixtures::Tables empty = fixtures::feed("stop_id,stop_name\nA,a\n", {});
    // A header without rows: the table is there, but the list of routes is empty.
    empty[QStringLiteral("routes.txt")] = "route_id,route_short_name\n";
    const struct {
        const char *label;
        QString feed;
    } cases[] = {
        {"Mixed", fixtures::writeFolder(mixed)},
        {"NoRoutes", fixtures::writeFolder(empty)},
        {"Sample", QStringLiteral(MIRATOS_SOURCE_DIR "/data/gtfs/kawasaki-sample")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QJsonArray routes;
        // The expected document is built from the same listRoutes data, so this test compares the
        // way the listing is written, not the way the feed is read.
        for (const gtfs::RouteSummary &r : gtfs::listRoutes(gtfs::Feed(c.feed))) {
            QJsonArray patterns;
            // QJsonObject keeps its keys sorted, so the order given here does not matter: the
            // bytes start with direction_id, then first_stop. A listing written by hand has to
            // follow that sorted order.
            for (const gtfs::Pattern &p : r.patterns)
                patterns.append(QJsonObject{{"pattern", p.number},
                                            {"direction_id", p.directionId},
                                            {"headsign", p.headsign},
                                            {"stops", p.stopCount},
                                            {"trips", p.tripCount},
                                            {"first_trip", p.firstTripId},
                                            {"first_stop", p.firstStop},
                                            {"last_stop", p.lastStop}});
            routes.append(QJsonObject{{"route_id", r.routeId},
                                      {"short_name", r.shortName},
                                      {"long_name", r.longName},
                                      {"patterns", patterns}});
        }
        const QByteArray whole =
            QJsonDocument(QJsonObject{{"routes", routes}}).toJson(QJsonDocument::Indented);
        hy3::CommandOutput output;
        ASSERT_EQ(hy3::gtfsCommand({"routes", c.feed, "--json"}, output), 0) << output.err.toStdString();
        EXPECT_EQ(output.out.toUtf8(), whole);
        // Written straight to a stream, the same bytes.
        const QString path = QDir(testsupport::tempFolder()).filePath(QStringLiteral("routes.json"));
        FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
        ASSERT_NE(file, nullptr);
        hy3::CommandOutput streamed;
        // With a stream set, the listing goes there and out stays empty.
        streamed.outStream = file;
        ASSERT_EQ(hy3::gtfsCommand({"routes", c.feed, "--json"}, streamed), 0);
        // Closing flushes what stdio still buffers; reading the file before this could miss its
        // end.
        std::fclose(file);
        EXPECT_TRUE(streamed.out.isEmpty());
        EXPECT_EQ(readFile(path), whole);
    }
}

} // namespace

namespace {

// Outputs that are not regular files are refused before the feed is read, even with --force, and
// stay as they were.
TEST(GtfsCommand, RefusesOutputsThatAreNotRegularFiles)
{
    const QString feed = smallFeed();
    // The kinds fail in different ways if opened like a file: a FIFO can block, and reading the
    // zero device never reaches an end.
    for (const testsupport::NotADocument kind :
         {testsupport::NotADocument::Fifo, testsupport::NotADocument::Socket,
          testsupport::NotADocument::Directory, testsupport::NotADocument::DevZero}) {
        SCOPED_TRACE(testsupport::nameOf(kind));
        const QString out = testsupport::tempFolder();
        // Placed at the second file of the pair, so the equal listings below also show that 7.hy3
        // was not written first.
        ASSERT_TRUE(testsupport::makeNotADocument(kind, QDir(out).filePath(QStringLiteral("7tp.csv"))));
        const QStringList before = QDir(out).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);
        hy3::CommandOutput output;
        // Not a status the command is expected to return, so the check for 1 passes only if the
        // call really set it.
        int status = -1;
        ASSERT_TRUE(testsupport::finishesWithin(5000, [&] {
            status = hy3::gtfsCommand(
                {"import", feed, "--route", "R1", "--pattern", "1", "--number", "7", "-o", out, "--force"},
                output);
        }));
        EXPECT_EQ(status, 1) << output.err.toStdString();
        EXPECT_TRUE(output.err.contains(QStringLiteral("書きません"))) << output.err.toStdString();
        EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::System | QDir::Hidden), before);
    }
}

// A table that is not a regular file is refused unread instead of blocking the import.
TEST(GtfsCommand, TablesThatAreNotRegularFilesAreRefused)
{
    for (const testsupport::NotADocument kind : testsupport::kNotDocuments) {
        SCOPED_TRACE(testsupport::nameOf(kind));
        const QString feed = smallFeed();
        const QString table = QDir(feed).filePath(QStringLiteral("stops.txt"));
        // The name must be free before the special file can take it.
        ASSERT_TRUE(QFile::remove(table));
        ASSERT_TRUE(testsupport::makeNotADocument(kind, table));
        hy3::CommandOutput output;
        int status = -1;
        ASSERT_TRUE(testsupport::finishesWithin(5000, [&] {
            status = hy3::gtfsCommand({"routes", feed}, output);
        })) << "blocked";
        // Any failure will do here, as the kinds need not share one status; the message has to
        // name the table.
        EXPECT_NE(status, 0) << output.err.toStdString();
        EXPECT_TRUE(output.err.contains(QStringLiteral("stops.txt"))) << output.err.toStdString();
    }
}

} // namespace
