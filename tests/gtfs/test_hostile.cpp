// Hostile feeds run through a real "hy3 gtfs import" child process: each is refused with
// "file:line: message" and exit status 1, and the child's peak memory (from wait4) stays under the
// bound the reader promises. The figure wait4 gives also holds the memory the child started with
// as a copy of this test program, so it is an upper bound. Outputs that are files of the feed are
// refused too.

#include "FeedFixtures.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

extern char **environ;

namespace {

constexpr qint64 kPeakBoundKb = 256 * 1024;

struct ChildRun {
    int status = -1;
    qint64 peakKb = 0;
    QString err;
};

// Runs hy3 with args, standard error into a file (standard output into outPath, /dev/null without
// one), and takes its exit status and peak resident size.
ChildRun runHy3(const QStringList &args, const QString &outPath = QString())
{
    ChildRun run;
    const QString errPath = QDir(testsupport::tempFolder()).filePath(QStringLiteral("err.txt"));
    std::vector<QByteArray> storage{QByteArrayLiteral(MIRATOS_BINARY_DIR "/bin/hy3")};
    for (const QString &a : args)
        storage.push_back(a.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray errName = QFile::encodeName(errPath);
    posix_spawn_file_actions_addopen(&actions, 2, errName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const QByteArray outName = outPath.isEmpty() ? QByteArray("/dev/null") : QFile::encodeName(outPath);
    posix_spawn_file_actions_addopen(&actions, 1, outName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Under the address checks freed memory waits in a quarantine of 256 MB and stays resident; a
    // small one leaves the program's own peak.
    std::vector<QByteArray> environment;
    QByteArray asan = qgetenv("ASAN_OPTIONS");
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0)
            environment.emplace_back(*e);
    environment.push_back("ASAN_OPTIONS=" + asan + (asan.isEmpty() ? "" : ":") + "quarantine_size_mb=8");
    std::vector<char *> envp;
    for (QByteArray &e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << argv[0];
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    EXPECT_EQ(wait4(pid, &status, 0, &usage), pid);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKb = usage.ru_maxrss;
    QFile err(errPath);
    if (err.open(QIODevice::ReadOnly))
        run.err = QString::fromUtf8(err.readAll());
    return run;
}

// The entry's recorded unpacked size in the local header and the central directory, set to size.
void recordUnpackedSize(const QString &zipPath, const QByteArray &entry, quint32 size)
{
    QFile file(zipPath);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    auto put32 = [&](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    int patched = 0;
    for (qsizetype at = bytes.indexOf("PK\x03\x04"); at >= 0; at = bytes.indexOf("PK\x03\x04", at + 4))
        if (bytes.mid(at + 30, entry.size()) == entry) {
            put32(at + 22, size);
            ++patched;
        }
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4))
        if (bytes.mid(at + 46, entry.size()) == entry) {
            put32(at + 24, size);
            ++patched;
        }
    ASSERT_EQ(patched, 2);
    file.seek(0);
    file.write(bytes);
}

fixtures::Tables goodFeed()
{
    fixtures::Tables t = fixtures::feed("stop_id,stop_name,zone_id\nA,甲駅,ZA\nB,乙町,ZB\n", {"A", "B"});
    t[QStringLiteral("fare_rules.txt")] = "fare_id,route_id,origin_id,destination_id\nF,R1,ZA,ZB\n";
    t[QStringLiteral("fare_attributes.txt")] =
        "fare_id,price,currency_type,payment_method,transfers\nF,180,JPY,0,0\n";
    return t;
}

QByteArray manyStops(int rows)
{
    QByteArray csv = "stop_id,stop_name,zone_id\n";
    csv.reserve(rows * 16);
    for (int i = 0; i < rows; ++i)
        csv += "S" + QByteArray::number(i) + ",x,Z\n";
    return csv;
}

QByteArray manyColumns(int columns)
{
    QByteArray header = "route_id";
    for (int i = 1; i < columns; ++i)
        header += ",c" + QByteArray::number(i);
    return header + "\nR1\n";
}

TEST(HostileFeed, RefusedAtTheFaultyLineInBoundedMemory)
{
    struct Case {
        const char *label;
        QString table;
        QByteArray bytes;
        QString error;            // the whole first line of standard error
        quint32 recordedSize = 0; // a size written into the zip's headers instead of the real one
    } cases[] = {
        {.label = "HeaderOfCommas",
         .table = "routes.txt",
         .bytes = QByteArray(3 * 1024 * 1024, ','),
         .error = "routes.txt:1: 行が長すぎます（16384 バイトまで）"},
        {.label = "LongLineAfterGoodRows",
         .table = "stops.txt",
         .bytes = "stop_id,stop_name\nA,a\nB,b\nC," + QByteArray(100000, 'x') + "\n",
         .error = "stops.txt:4: 行が長すぎます（16384 バイトまで）"},
        {.label = "QuotedFieldOverManyLines",
         .table = "stops.txt",
         .bytes = "stop_id,stop_name\nA,\"" + QByteArray(20000, '\n') + "\"\n",
         .error = "stops.txt:2: 行が長すぎます（16384 バイトまで）"},
        {.label = "Rows",
         .table = "stops.txt",
         .bytes = manyStops(50001),
         .error = "stops.txt:50002: 行が多すぎます（50000 行まで）"},
        {.label = "ColumnsOfTheHeader",
         .table = "routes.txt",
         .bytes = manyColumns(1001),
         .error = "routes.txt:1: 欄が多すぎます（1000 欄まで）"},
        {.label = "LongFieldOfStopTimes",
         .table = "stop_times.txt",
         .bytes =
             "trip_id,stop_id,stop_sequence,stop_headsign\nT1,A,1," + QByteArray(201, 'h') + "\nT1,B,2\n",
         .error = "stop_times.txt:2:4: 欄が長すぎます（200 バイトまで）"},
        {.label = "ColumnsOfARow",
         .table = "routes.txt",
         .bytes = "route_id,route_short_name\nR1,a\nR2," + QByteArray(3000, ',') + "\n",
         .error = "routes.txt:3: 欄が多すぎます（1000 欄まで）"},
        {.label = "UnpackedSize",
         .table = "trips.txt",
         .bytes = "route_id,service_id,trip_id\nR1,S,T1\n",
         .error = "trips.txt: 展開すると 3000000000 バイトになります（10485760 バイトまで）",
         .recordedSize = 3000000000u},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        fixtures::Tables tables = goodFeed();
        tables[c.table] = c.bytes;
        const QString zip = fixtures::writeZip(tables, QString());
        if (c.recordedSize != 0)
            recordUnpackedSize(zip, c.table.toUtf8(), c.recordedSize);
        const QString out = testsupport::tempFolder();
        const ChildRun run =
            runHy3({"gtfs", "import", zip, "--route", "R1", "--pattern", "1", "--number", "7", "-o", out});
        EXPECT_EQ(run.status, 1) << run.err.toStdString();
        EXPECT_EQ(run.err.section(QLatin1Char('\n'), 0, 0), c.error) << run.err.toStdString();
        EXPECT_LT(run.peakKb, kPeakBoundKb);
        EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
        std::printf("[ peak RSS ] %-26s %6.1f MB (zip %lld bytes)\n", c.label,
                    static_cast<double>(run.peakKb) / 1024.0, static_cast<long long>(QFile(zip).size()));
    }
}

// A table that unpacks far beyond its packed size is refused as a bomb: when the zip says so at once,
// and while it streams when the zip's headers understate it.
TEST(HostileFeed, UnpackingFarBeyondThePackedSizeIsABomb)
{
    const QByteArray blankLines = "trip_id,stop_id,stop_sequence\n" + QByteArray(12 * 1024 * 1024, '\n');
    fixtures::Tables tables = goodFeed();
    tables[QStringLiteral("stop_times.txt")] = blankLines;
    for (const bool understated : {false, true}) {
        SCOPED_TRACE(understated ? "understated" : "recorded");
        const QString zip = fixtures::writeZip(tables, QString());
        if (understated)
            recordUnpackedSize(zip, "stop_times.txt", 1000);
        const ChildRun run = runHy3({"gtfs", "import", zip, "--route", "R1", "--pattern", "1", "--number",
                                     "7", "-o", testsupport::tempFolder()});
        EXPECT_EQ(run.status, 1) << run.err.toStdString();
        const QString first = run.err.section(QLatin1Char('\n'), 0, 0);
        // Recorded: refused before a byte is unpacked; understated: at the line reached.
        const QRegularExpression expected(
            understated ? QStringLiteral("^stop_times\\.txt:[0-9]+: zip の中の [0-9]+ バイトから 100 "
                                         "倍を超えて展開されます（爆弾とみなしました）$")
                        : QStringLiteral("^stop_times\\.txt: zip の中の [0-9]+ バイトから 12582942 "
                                         "バイトに展開されます（100 倍を超えるので爆弾とみなしました）$"));
        EXPECT_TRUE(expected.match(first).hasMatch()) << first.toStdString();
        EXPECT_LT(run.peakKb, kPeakBoundKb);
        std::printf("[ peak RSS ] Ratio%-21s %6.1f MB (zip %lld bytes): %s\n",
                    understated ? "Understated" : "", static_cast<double>(run.peakKb) / 1024.0,
                    static_cast<long long>(QFile(zip).size()), first.toStdString().c_str());
    }
}

// A stop named with thousands of characters code page 932 cannot hold: the import is quick, the
// summary lists a screenful and counts the rest.
TEST(HostileFeed, ManyReplacedCharactersListAScreenful)
{
    QString name;
    for (int i = 0; i < 5000; ++i)
        name += QChar(0xD55C); // 한, outside code page 932
    fixtures::Tables tables = goodFeed();
    tables[QStringLiteral("stops.txt")] =
        "stop_id,stop_name,zone_id\nA,甲駅,ZA\nB," + name.toUtf8() + ",ZB\n";
    const QString out = testsupport::tempFolder();
    const ChildRun run = runHy3({"gtfs", "import", fixtures::writeFolder(tables), "--route", "R1",
                                 "--pattern", "1", "--number", "7", "-o", out});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The name and the announcement of stop 2.
    EXPECT_TRUE(run.err.contains(QStringLiteral("置き換えた文字 (〓): 10000\n"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("    ほか 9980 文字\n"))) << run.err.toStdString();
    EXPECT_EQ(run.err.count(QStringLiteral("(U+d55c)")), 20);
    EXPECT_LT(run.err.count(QLatin1Char('\n')), 40);
    EXPECT_LT(run.peakKb, kPeakBoundKb);
    std::printf("[ peak RSS ] %-26s %6.1f MB\n", "ReplacedCharacters",
                static_cast<double>(run.peakKb) / 1024.0);
}

// A feed of about a megabyte whose listing is far larger: 4,830 patterns (every ordered pair of 70
// stops), each naming two stops of 16,000 characters, so about 155 MB of text. The listing, in text
// and in JSON, goes out as it is made: the child's peak stays under the bound, far below the output.
TEST(HostileFeed, ListingsLargerThanTheBoundAreWrittenAsTheyAreMade)
{
    constexpr int kStops = 70;
    constexpr int kNameChars = 16000;
    QByteArray stops = "stop_id,stop_name\n";
    for (int s = 0; s < kStops; ++s)
        stops += "S" + QByteArray::number(s) + "," + QByteArray(kNameChars, char('a' + s % 26)) + "\n";
    QByteArray trips = "route_id,trip_id,trip_headsign\n";
    QByteArray times = "trip_id,stop_id,stop_sequence\n";
    int patterns = 0;
    for (int a = 0; a < kStops; ++a)
        for (int b = 0; b < kStops; ++b) {
            if (a == b)
                continue;
            const QByteArray trip = "T" + QByteArray::number(patterns++);
            trips += "R1," + trip + ",h\n";
            times +=
                trip + ",S" + QByteArray::number(a) + ",1\n" + trip + ",S" + QByteArray::number(b) + ",2\n";
        }
    fixtures::Tables tables;
    tables[QStringLiteral("routes.txt")] = "route_id,route_short_name\nR1,甲\n";
    tables[QStringLiteral("stops.txt")] = stops;
    tables[QStringLiteral("trips.txt")] = trips;
    tables[QStringLiteral("stop_times.txt")] = times;
    const QString feed = fixtures::writeZip(tables, QString());
    const qint64 leastOutput = qint64(patterns) * 2 * kNameChars;
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "text");
        const QString outPath = QDir(testsupport::tempFolder()).filePath(QStringLiteral("out.txt"));
        QStringList args{"gtfs", "routes", feed};
        if (json)
            args << QStringLiteral("--json");
        const ChildRun run = runHy3(args, outPath);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        QFile out(outPath);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        EXPECT_GT(out.size(), leastOutput);
        EXPECT_LT(run.peakKb, kPeakBoundKb);
        // The end of the listing: its last pattern (S69 → S68) and, in JSON, the closing of the document.
        out.seek(out.size() - 4 * kNameChars);
        const QByteArray tail = out.readAll();
        const QByteArray last = QByteArray(kNameChars, char('a' + 68 % 26));
        EXPECT_TRUE(tail.contains(last)) << "the last stop of the last pattern";
        if (json) {
            EXPECT_TRUE(tail.contains("\"pattern\": " + QByteArray::number(patterns) + ",\n"));
            EXPECT_TRUE(tail.endsWith("\n            ],\n            \"route_id\": \"R1\",\n"
                                      "            \"short_name\": \"甲\"\n        }\n    ]\n}\n"));
        } else {
            EXPECT_TRUE(tail.contains("  パターン " + QByteArray::number(patterns) +
                                      "  方向 -  h  2 停留所  1 便  "));
            EXPECT_TRUE(tail.endsWith(last + "\n"));
        }
        std::printf("[ peak RSS ] Listing%-19s %6.1f MB (zip %lld bytes, output %lld bytes)\n",
                    json ? "Json" : "Text", static_cast<double>(run.peakKb) / 1024.0,
                    static_cast<long long>(QFile(feed).size()), static_cast<long long>(out.size()));
        out.close();
        QFile::remove(outPath);
    }
}

// An output that resolves through a link to a file of the feed is refused, --force or not, and the
// feed stays as it was.
TEST(HostileFeed, OutputsNeverTouchTheFeed)
{
    for (const bool force : {false, true}) {
        for (const bool sub : {false, true}) {
            SCOPED_TRACE(std::string(force ? "force" : "no force") + (sub ? " sub-folder" : ""));
            const QString root = fixtures::writeFolder({});
            const QString feed = sub ? QDir(root).filePath(QStringLiteral("feed")) : root;
            QDir().mkpath(feed);
            const fixtures::Tables tables = goodFeed();
            for (const auto &[name, bytes] : tables) {
                QFile f(QDir(feed).filePath(name));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(bytes);
            }
            const QString out = testsupport::tempFolder();
            ASSERT_TRUE(QFile::link(QDir(feed).filePath(QStringLiteral("stops.txt")),
                                    QDir(out).filePath(QStringLiteral("7.hy3"))));
            QStringList args{"gtfs", "import",   root, "--route", "R1", "--pattern",
                             "1",    "--number", "7",  "-o",      out};
            if (force)
                args << QStringLiteral("--force");
            const ChildRun run = runHy3(args);
            EXPECT_EQ(run.status, 1) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(QStringLiteral("7.hy3: 書きません（出力が入力と同じファイルです）")))
                << run.err.toStdString();
            QFile stops(QDir(feed).filePath(QStringLiteral("stops.txt")));
            ASSERT_TRUE(stops.open(QIODevice::ReadOnly));
            EXPECT_EQ(stops.readAll(), tables.at(QStringLiteral("stops.txt")));
            EXPECT_FALSE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("7tp.csv"))));
        }
    }
    // The zip itself as an output, through a link.
    const QString zip = fixtures::writeZip(goodFeed(), QString());
    const QString out = testsupport::tempFolder();
    ASSERT_TRUE(QFile::link(zip, QDir(out).filePath(QStringLiteral("7tp.csv"))));
    const qint64 size = QFileInfo(zip).size();
    const ChildRun run = runHy3(
        {"gtfs", "import", zip, "--route", "R1", "--pattern", "1", "--number", "7", "-o", out, "--force"});
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("7tp.csv: 書きません"))) << run.err.toStdString();
    EXPECT_EQ(QFileInfo(zip).size(), size);
}

} // namespace
