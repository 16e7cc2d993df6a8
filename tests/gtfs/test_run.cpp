// "hy3 gtfs import --run FILE [--speed K]": a run file whose presses come at the trip's times.

#include "FeedFixtures.h"
#include "TestSupport.h"
#include "gtfs/RunPlan.h"
#include "hy3/GtfsCommand.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs the import command in-process with --run and checks the run file, the messages and the exit
// status. pressesOf turns a written file back into Press records and checks its format on the way,
// so the tests compare plain seconds and key names. Expected times come from the feed's own
// stop_times.txt through sampleDepartures for the sample trip, and from a table for the synthetic
// ones. The presses stand in a fixed order: route setting, greeting, stops, end. Indexes such as
// presses[2 + i] rest on it. Refused imports give status 1 for bad feed times and 2 for bad
// options, and leave the output folder as it was.
const QString kSample = QStringLiteral(MIRATOS_SOURCE_DIR "/data/gtfs/kawasaki-sample");

// One line of a run file: its time in seconds, whichever notation the line used, and its keys in
// written order. The closing line is a Press too, with the single key "end".
struct Press {
    double time;
    QStringList keys;
};

// The presses of a run file, checked against its format: a time ("12.5", "m:ss(.fff)",
// "h:mm:ss(.fff)") and key names of the key map, times never going back; "#" lines are comments.
std::vector<Press> pressesOf(const QByteArray &text)
{
    // "end" is in the list so that the closing line passes the same check as the key presses.
    static const QStringList keyNames = {"0", "1",  "2",  "3",     "4",     "5",     "6",    "7",  "8",
                                         "9", "R",  "S",  "Enter", "Right", "Space", "Left", "C",  "Delete",
                                         "N", "F5", "F6", "F7",    "A",     "Z",     "Esc",  "end"};
    // The first group takes the leading number whether it means minutes or hours; the second is
    // filled only when there are three parts. "1:15.500" gives 1, nothing, 15.5, so 75.5 s;
    // "1:02:03.250" gives 1, 2, 3.25, so 3723.25 s. The sums below therefore test the second group
    // first.
    static const QRegularExpression time(
        QStringLiteral("^(?:(\\d+):)?(?:(\\d{1,2}):)?(\\d+(?:\\.\\d{1,3})?)$"));
    std::vector<Press> presses;
    // Counts blank and comment lines as well, so that a failure message points at the real line of
    // the file.
    int lineNumber = 0;
    for (const QString &line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        ++lineNumber;
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char('#')))
            continue;
        // Runs of spaces make no empty key, and a line that is not blank has at least one field
        // for takeFirst. Taking the time out leaves just the key names in fields.
        QStringList fields = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QRegularExpressionMatch m = time.match(fields.takeFirst());
        // A bad time is recorded as a failure but does not stop the parse; the line then counts as
        // 0 s and may also fail the order check below.
        EXPECT_TRUE(m.hasMatch()) << "line " << lineNumber << ": " << t.toStdString();
        double seconds = m.captured(3).toDouble();
        if (!m.captured(2).isEmpty())
            seconds += 60 * m.captured(2).toDouble() + 3600 * m.captured(1).toDouble();
        else if (!m.captured(1).isEmpty())
            seconds += 60 * m.captured(1).toDouble();
        for (const QString &k : fields) {
            EXPECT_TRUE(keyNames.contains(k)) << "line " << lineNumber << ": " << k.toStdString();
        }
        if (!presses.empty()) {
            EXPECT_GE(seconds, presses.back().time) << "line " << lineNumber;
        }
        presses.push_back({seconds, fields});
    }
    return presses;
}

// A missing file reads as empty, which pressesOf turns into no presses, so the callers' size
// assertions catch it.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The departures of trip in the sample's stop_times.txt, in seconds, in stop_sequence order (the file
// lists them in that order).
std::vector<int> sampleDepartures(const QString &trip)
{
    // Lines are split at plain commas; the field count drops the empty piece after the last
    // newline, and the trip comparison drops the header. Field 2 is the departure. The chosen
    // trip's rows must have it filled as H:MM:SS, since the three parts are indexed unchecked.
    std::vector<int> times;
    for (const QByteArray &line : readFile(kSample + QStringLiteral("/stop_times.txt")).split('\n')) {
        const QList<QByteArray> f = line.split(',');
        if (f.size() < 3 || QString::fromUtf8(f[0]) != trip)
            continue;
        const QList<QByteArray> hms = f[2].split(':');
        times.push_back(hms[0].toInt() * 3600 + hms[1].toInt() * 60 + hms[2].toInt());
    }
    return times;
}

TEST(RunFromTimetable, SampleTripPressesAtItsTimes)
{
    const QString trip = QStringLiteral("21000-0-平日（月～金）-001");
    const std::vector<int> day = sampleDepartures(trip);
    // Must stop the test on failure: the loops below index day up to 20.
    ASSERT_EQ(day.size(), 21u);
    for (const double speed : {1.0, 10.0}) {
        SCOPED_TRACE(speed);
        const QString dir = testsupport::tempFolder();
        const QString run = QDir(dir).filePath(QStringLiteral("57.run"));
        hy3::CommandOutput output;
        QStringList args{"import",   kSample, "--route", "21000-0", "--trip", trip,
                         "--number", "57",    "-o",      dir,       "--run",  run};
        // At normal speed the option is left out, so the first round also covers the default.
        if (speed != 1.0)
            args << "--speed" << QString::number(speed);
        ASSERT_EQ(hy3::gtfsCommand(args, output), 0) << output.err.toStdString();
        const std::vector<Press> presses = pressesOf(readFile(run));
        // Route setting, the greeting, a press at each stop's departure but the terminal's, the end.
        ASSERT_EQ(presses.size(), 2u + 20u + 1u);
        EXPECT_EQ(presses[0].time, gtfs::kRunRouteSetting);
        // The number is keyed digit by digit, so 57 becomes "5" and "7".
        EXPECT_EQ(presses[0].keys, (QStringList{"R", "5", "7", "S", "1", "Enter"}));
        EXPECT_EQ(presses[1].time, gtfs::kRunGreeting);
        EXPECT_EQ(presses[1].keys, QStringList{"A"});
        for (size_t i = 0; i < 20; ++i) {
            SCOPED_TRACE(i);
            const Press &p = presses[2 + i];
            EXPECT_EQ(p.keys, QStringList{"A"});
            // Speed divides only the time elapsed since the first departure, not the fixed lead
            // before it. At speed 10, a stop 120 s after the first is pressed 12 s after it.
            const double timetable = gtfs::kRunFirstDeparture + (day[i] - day[0]) / speed;
            // A stop whose minute the one before it shares is passed between that minute and the next.
            if (i > 0 && day[i] == day[i - 1]) {
                // The exact moment is left open here; the press must fall strictly between its
                // neighbours. That works for two stops sharing a minute, but with three in a row
                // the upper bound would equal the shared time itself.
                EXPECT_GT(p.time, presses[1 + i].time);
                EXPECT_LT(p.time, gtfs::kRunFirstDeparture + (day[i + 1] - day[0]) / speed);
            } else {
                EXPECT_NEAR(p.time, timetable, 0.001);
            }
        }
        const Press &end = presses.back();
        EXPECT_EQ(end.keys, QStringList{"end"});
        // The later of two moments counts: a wait after the arrival at the terminal, or a wait
        // after the last press, presses[21]. The second keeps the end clear of that press when the
        // two come close together.
        EXPECT_NEAR(end.time,
                    qMax(gtfs::kRunFirstDeparture + (day[20] - day[0]) / speed + gtfs::kRunEndAfterArrival,
                         presses[21].time + gtfs::kRunEndAfterLastPress),
                    0.001);
        EXPECT_TRUE(output.err.contains(QStringLiteral("走行: ") + run)) << output.err.toStdString();
    }
}

// Times spread where the feed repeats or leaves out a time; a trip without a first or last time, and
// options that do not fit, are refused with nothing written.
TEST(RunFromTimetable, TimesOfASyntheticTrip)
{
    const QByteArray stops =
        "stop_id,stop_name,zone_id\nA,甲駅,ZA\nB,乙町,ZB\nC,丙橋,ZC\nD,丁台,ZD\nE,戊坂,ZE\n";
    // Replaces just stop_times.txt in the fixture feed, so the stops, route and trip T1 stay the
    // same and a case differs by its times alone.
    auto feedWith = [&](const QByteArray &times) {
        fixtures::Tables t = fixtures::feed(stops, {"A", "B", "C", "D", "E"});
        t[QStringLiteral("stop_times.txt")] =
            "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n" + times;
        return fixtures::writeFolder(t);
    };
    struct Case {
        const char *label;
        QByteArray times;
        QStringList extra;
        // 1 where the timetable itself cannot be used, 2 where an option is wrong.
        int status;
        // In "Plain" the first departure, 8:00:30, maps to 15 s, so 8:02:00 is 15 + 90 = 105, and
        // the end is 15 + 390 + 5 = 410. In "SameMinuteAndMissing" C repeats B's time and D has
        // none, so both are spread evenly between B at 75 and E at 315: 240 / 3 = 80 gives 155 and
        // 235. In "Faster" 25:08:00 counts on past midnight, 61680 s after 8:00:00.
        std::vector<double> departures; // the presses after the greeting, then end
        QString err;
    } cases[] = {
        {.label = "Plain",
         .times = "T1,8:00:00,8:00:30,A,1\nT1,8:02:00,8:02:00,B,2\nT1,8:03:00,8:03:20,C,3\nT1,8:05:00,8:05:"
                  "00,D,4\n"
                  "T1,8:07:00,8:07:00,E,5\n",
         .extra = {},
         .status = 0,
         .departures = {15, 105, 185, 285, 410},
         .err = {}},
        {.label = "SameMinuteAndMissing",
         .times = "T1,8:00:00,8:00:00,A,1\nT1,8:01:00,8:01:00,B,2\nT1,8:01:00,8:01:00,C,3\nT1,,,D,4\n"
                  "T1,8:05:00,8:05:00,E,5\n",
         .extra = {},
         .status = 0,
         .departures = {15, 75, 155, 235, 320},
         .err = {}},
        {.label = "Faster",
         .times = "T1,8:00:00,8:00:00,A,1\nT1,8:02:00,8:02:00,B,2\nT1,8:04:00,8:04:00,C,3\nT1,8:06:00,8:06:"
                  "00,D,4\n"
                  "T1,25:08:00,25:08:00,E,5\n",
         .extra = {"--speed", "60"},
         .status = 0,
         .departures = {15, 17, 19, 21, 15 + 61680 / 60.0 + 5},
         .err = {}},
        {.label = "NoFirstTime",
         .times = "T1,,,A,1\nT1,8:02:00,8:02:00,B,2\nT1,8:03:00,8:03:00,C,3\nT1,8:04:00,8:04:00,D,4\n"
                  "T1,8:05:00,8:05:00,E,5\n",
         .extra = {},
         .status = 1,
         .departures = {},
         .err = "便 T1 の最初か最後の停留所に時刻がありません"},
        {.label = "NotATime",
         .times = "T1,8:00:00,8:00:00,A,1\nT1,8.02,8.02,B,2\nT1,8:03:00,8:03:00,C,3\nT1,8:04:00,8:04:00,D,4\n"
                  "T1,8:05:00,8:05:00,E,5\n",
         .extra = {},
         .status = 1,
         .departures = {},
         .err = "stop_times.txt:3: 時刻が H:MM:SS ではありません"},
        {.label = "SpeedZero",
         .times = "T1,8:00:00,8:00:00,A,1\nT1,8:05:00,8:05:00,E,2\n",
         .extra = {"--speed", "0"},
         .status = 2,
         .departures = {},
         .err = "--speed は 0.1～1000 の数です"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QString dir = testsupport::tempFolder();
        const QString run = QDir(dir).filePath(QStringLiteral("9.run"));
        hy3::CommandOutput output;
        const int status =
            hy3::gtfsCommand(QStringList{"import", feedWith(c.times), "--route", "R1", "--pattern", "1",
                                         "--number", "9", "-o", dir, "--run", run} +
                                 c.extra,
                             output);
        EXPECT_EQ(status, c.status) << output.err.toStdString();
        if (c.status != 0) {
            EXPECT_TRUE(output.err.contains(c.err)) << output.err.toStdString();
            EXPECT_TRUE(QDir(dir).isEmpty()) << "something was written";
            continue;
        }
        const std::vector<Press> presses = pressesOf(readFile(run));
        // The 2 stands for route setting and greeting; departures already includes the end, so
        // five stops give four presses and the end.
        ASSERT_EQ(presses.size(), 2 + c.departures.size());
        EXPECT_EQ(presses[0].keys, (QStringList{"R", "9", "S", "1", "Enter"}));
        for (size_t i = 0; i < c.departures.size(); ++i)
            EXPECT_NEAR(presses[2 + i].time, c.departures[i], 0.001) << i;
    }
}

TEST(RunFromTimetable, OptionsThatDoNotFit)
{
    const QString feed = fixtures::writeFolder(
        fixtures::feed("stop_id,stop_name,zone_id\nA,甲駅,ZA\nB,乙町,ZB\n", {"A", "B"}));
    const QString dir = testsupport::tempFolder();
    // Both cases are wrong use of options, so the status is 2 and the folder must stay empty. In
    // the second, the clash must be noticed although the route file does not exist yet.
    struct Case {
        const char *label;
        QStringList args;
        QString err;
    } cases[] = {
        {.label = "SpeedWithoutRun", .args = {"--speed", "2"}, .err = "--speed は --run と使います"},
        {.label = "RunIsTheRouteFile",
         .args = {"--run", dir + "/4.hy3"},
         .err = "--run のファイルが運賃データか"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        hy3::CommandOutput output;
        EXPECT_EQ(hy3::gtfsCommand(QStringList{"import", feed, "--route", "R1", "--pattern", "1", "--number",
                                               "4", "-o", dir} +
                                       c.args,
                                   output),
                  2);
        EXPECT_TRUE(output.err.contains(c.err)) << output.err.toStdString();
        EXPECT_TRUE(QDir(dir).isEmpty());
    }
}

// A run file that is a link to the route or announcement file already there is refused before
// anything is written, --force or not: the route stays whole.
TEST(RunFromTimetable, RunLinkedToAnOutputOfThePairIsRefused)
{
    const QString feed = fixtures::writeFolder(
        fixtures::feed("stop_id,stop_name,zone_id\nA,甲駅,ZA\nB,乙町,ZB\n", {"A", "B"}));
    for (const char *target : {"4.hy3", "4tp.csv"}) {
        SCOPED_TRACE(target);
        const QString dir = testsupport::tempFolder();
        for (const char *name : {"4.hy3", "4tp.csv"}) {
            // Declared inside the loop so that the destructor closes the file and flushes "old"
            // before the command runs.
            QFile old(QDir(dir).filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        const QString run = QDir(dir).filePath(QStringLiteral("4.run"));
        // The link has a name of its own, so comparing file names alone would not reveal that
        // writing the run file would overwrite half of the pair.
        ASSERT_TRUE(QFile::link(QDir(dir).filePath(QString::fromLatin1(target)), run));
        hy3::CommandOutput output;
        EXPECT_EQ(hy3::gtfsCommand({"import", feed, "--route", "R1", "--pattern", "1", "--number", "4", "-o",
                                    dir, "--run", run, "--force"},
                                   output),
                  2);
        EXPECT_TRUE(output.err.contains("--run のファイルが運賃データか")) << output.err.toStdString();
        EXPECT_EQ(readFile(QDir(dir).filePath(QStringLiteral("4.hy3"))), QByteArray("old"));
        EXPECT_EQ(readFile(QDir(dir).filePath(QStringLiteral("4tp.csv"))), QByteArray("old"));
    }
}

TEST(RunFromTimetable, TimesAsTheRunFileWritesThem)
{
    // Whole seconds are written without a fraction, others with three digits, and the hour part
    // appears from 3600 s on. 599.9994 shows that less than a millisecond is dropped without
    // tipping the text over to 10:00. These forms all match the time pattern in pressesOf.
    const std::pair<double, const char *> cases[] = {{0, "0:00"},        {5, "0:05"},
                                                     {75.5, "1:15.500"}, {599.9994, "9:59.999"},
                                                     {3600, "1:00:00"},  {3723.25, "1:02:03.250"}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(gtfs::runTime(seconds), QString::fromUtf8(text)) << seconds;
}

} // namespace
