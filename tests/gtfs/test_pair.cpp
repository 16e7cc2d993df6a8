// The route file and its announcement file change together: what the board's readers find after a
// write stopped at each step, and a kill loop over the import.

#include "FeedFixtures.h"
#include "TestSupport.h"
#include "hy3/GtfsCommand.h"
#include "route/RouteData.h"
#include "route/RoutePair.h"
#include "tapefile/TapeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QByteArray sha(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// What the board reads for route 5 of folder: the route file's and the announcement file's bytes.
struct Seen {
    QByteArray route;
    QByteArray tape;
};

Seen seen(const QString &folder)
{
    const QString dir = folder + QLatin1Char('/');
    return {readBytes(route::pairedReadPath(dir + QStringLiteral("5.hy3"))),
            readBytes(tapefile::findFile(dir, QStringLiteral("5")))};
}

QStringList temporariesIn(const QString &folder)
{
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (name.contains(QStringLiteral(".tmp-")) || name.endsWith(QStringLiteral(".pair")))
            found << name;
    return found;
}

const QByteArray kOldRoute = "old route";
const QByteArray kOldTape = "old,0,1\r\n";
const QByteArray kNewRoute = "new route";
const QByteArray kNewTape = "new,0,1\r\n";

// A journal as a writer killed after writing it leaves, with the temporary files it names.
void leaveJournal(const QString &folder, bool tapeRenamed, bool routeRenamed, bool temporariesKept = true)
{
    const QString dir = folder + QLatin1Char('/');
    const QString tapeTemp = dir + QStringLiteral("5tp.csv.tmp-AbC123");
    const QString routeTemp = dir + QStringLiteral("5.hy3.tmp-XyZ789");
    writeBytes(dir + QStringLiteral("5.hy3"), routeRenamed ? kNewRoute : kOldRoute);
    writeBytes(dir + QStringLiteral("5tp.csv"), tapeRenamed ? kNewTape : kOldTape);
    if (temporariesKept && !tapeRenamed)
        writeBytes(tapeTemp, kNewTape);
    if (temporariesKept && !routeRenamed)
        writeBytes(routeTemp, kNewRoute);
    writeBytes(dir + QStringLiteral("5.pair"), "miratos-pair 1\n5tp.csv\t" + tapeTemp.toUtf8() + '\t' +
                                                   sha(kNewTape) + "\n5.hy3\t" + routeTemp.toUtf8() + '\t' +
                                                   sha(kNewRoute) + '\n');
}

TEST(RoutePair, ReadersFindBothOldOrBothNewAtEachStep)
{
    struct Case {
        const char *label;
        std::function<void(const QString &)> make;
        bool expectNew;
    } cases[] = {
        {.label = "NoJournal",
         .make =
             [](const QString &f) {
                 writeBytes(f + "/5.hy3", kOldRoute);
                 writeBytes(f + "/5tp.csv", kOldTape);
             },
         .expectNew = false},
        {.label = "JournalWrittenNothingRenamed",
         .make = [](const QString &f) { leaveJournal(f, false, false); },
         .expectNew = true},
        {.label = "AnnouncementsRenamed",
         .make = [](const QString &f) { leaveJournal(f, true, false); },
         .expectNew = true},
        {.label = "BothRenamed",
         .make = [](const QString &f) { leaveJournal(f, true, true); },
         .expectNew = true},
        // The writer names a temporary file of the journal's folder by its name alone.
        {.label = "TemporariesByName",
         .make =
             [](const QString &f) {
                 leaveJournal(f, true, false);
                 writeBytes(f + "/5.pair", "miratos-pair 1\n5tp.csv\t5tp.csv.tmp-AbC123\t" + sha(kNewTape) +
                                               "\n5.hy3\t5.hy3.tmp-XyZ789\t" + sha(kNewRoute) + '\n');
             },
         .expectNew = true},
        // A journal whose temporary files are gone (or never held its bytes) is not followed.
        {.label = "TemporariesGone",
         .make = [](const QString &f) { leaveJournal(f, false, false, false); },
         .expectNew = false},
        {.label = "TemporaryHoldsOtherBytes",
         .make =
             [](const QString &f) {
                 leaveJournal(f, false, false);
                 writeBytes(f + "/5.hy3.tmp-XyZ789", "half");
                 writeBytes(f + "/5tp.csv.tmp-AbC123", "half");
             },
         .expectNew = false},
        {.label = "NotAJournal",
         .make =
             [](const QString &f) {
                 leaveJournal(f, false, false);
                 writeBytes(f + "/5.pair",
                            "5.hy3\t" + (f + "/5.hy3.tmp-XyZ789").toUtf8() + '\t' + sha(kNewRoute));
             },
         .expectNew = false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QString folder = testsupport::tempFolder();
        c.make(folder);
        const Seen s = seen(folder);
        EXPECT_EQ(s.route, c.expectNew ? kNewRoute : kOldRoute);
        EXPECT_EQ(s.tape, c.expectNew ? kNewTape : kOldTape);
    }
}

// The first import killed after its journal: no old files at all, and the new pair under its
// temporary names.
TEST(RoutePair, FirstWriteKilledBeforeItsRenames)
{
    const QString folder = testsupport::tempFolder();
    leaveJournal(folder, false, false);
    QFile::remove(folder + "/5.hy3");
    QFile::remove(folder + "/5tp.csv");
    const Seen s = seen(folder);
    EXPECT_EQ(s.route, kNewRoute);
    EXPECT_EQ(s.tape, kNewTape);
}

TEST(RoutePair, NextWriteFinishesTheJournalAndRemovesStrays)
{
    const QString folder = testsupport::tempFolder();
    leaveJournal(folder, true, false);
    // Strays of any age: a temporary file of each name and of another name that is not ours.
    writeBytes(folder + "/5.hy3.tmp-Qq1234", "stray");
    writeBytes(folder + "/5tp.csv.tmp-Rr5678", "stray");
    writeBytes(folder + "/5.pair.tmp-Ss9012", "stray");
    writeBytes(folder + "/6.hy3.tmp-Tt3456", "another route's");
    const route::PairWriteResult r =
        route::writePair(folder, QStringLiteral("5"), "third route", "third,0,1\r\n");
    ASSERT_TRUE(r.status.ok()) << r.failedPath.toStdString();
    EXPECT_TRUE(r.finishedJournal);
    EXPECT_EQ(r.straysRemoved, 3); // the journal's own temporary file went with its rename
    EXPECT_EQ(temporariesIn(folder), QStringList{"6.hy3.tmp-Tt3456"});
    const Seen s = seen(folder);
    EXPECT_EQ(s.route, QByteArray("third route"));
    EXPECT_EQ(s.tape, QByteArray("third,0,1\r\n"));
}

// A feed of three stops whose names all start with prefix.
QString feedNamed(const QString &prefix)
{
    const QByteArray stops =
        QStringLiteral("stop_id,stop_name,zone_id\nA,%1駅,ZA\nB,%1町,ZB\nC,%1橋,ZC\n").arg(prefix).toUtf8();
    return fixtures::writeFolder(fixtures::feed(stops, {"A", "B", "C"}));
}

QStringList importArgs(const QString &feed, const QString &out)
{
    return {"gtfs", "import", feed, "--route", "R1", "--pattern", "1", "--number", "5", "-o", out, "--force"};
}

pid_t startHy3(const QStringList &args)
{
    std::vector<QByteArray> owned{QByteArray(MIRATOS_BINARY_DIR "/bin/hy3")};
    for (const QString &a : args)
        owned.push_back(a.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

int waitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Imports of two feeds in turn into one folder, each killed at a random moment or left to finish;
// after each the board's readers must find one feed's pair whole. MIRATOS_KILL_LOOP_SECONDS sets
// the length (2 s by default).
TEST(RoutePair, KillLoopOverTheImport)
{
    const QString feeds[2] = {feedNamed(QStringLiteral("甲")), feedNamed(QStringLiteral("乙"))};
    // Each feed's pair, from an import left alone.
    Seen expected[2];
    qint64 nanos = 0;
    for (int k = 0; k < 2; ++k) {
        const QString clean = testsupport::tempFolder();
        QElapsedTimer timer;
        timer.start();
        const int status = waitFor(startHy3(importArgs(feeds[k], clean)));
        nanos += timer.nsecsElapsed();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        expected[k] = seen(clean);
        ASSERT_FALSE(expected[k].route.isEmpty());
        ASSERT_FALSE(expected[k].tape.isEmpty());
    }
    const qint64 runMicros = nanos / 2000;
    qint64 shortestMicros = runMicros;

    const double seconds = qEnvironmentVariableIsSet("MIRATOS_KILL_LOOP_SECONDS")
                               ? qEnvironmentVariable("MIRATOS_KILL_LOOP_SECONDS").toDouble()
                               : 2.0;
    const QString folder = testsupport::tempFolder();
    int runs = 0, killed = 0, mismatched = 0, straysSeen = 0, oldPairs = 0, newPairs = 0, throughJournal = 0;
    QElapsedTimer loop;
    loop.start();
    while (loop.elapsed() < seconds * 1000 || runs < 20) {
        const int k = runs % 2;
        const Seen before = seen(folder);
        QElapsedTimer run;
        run.start();
        const pid_t pid = startHy3(importArgs(feeds[k], folder));
        // Kill anywhere in the run, and every other time in its last quarter, where the files are
        // written: just before the shortest run seen to finish.
        const double at = QRandomGenerator::global()->generateDouble();
        const qint64 delay = runs % 2 == 0 ? static_cast<qint64>(at * 1.3 * runMicros)
                                           : static_cast<qint64>((0.75 + 0.27 * at) * shortestMicros);
        ::usleep(static_cast<useconds_t>(delay));
        ::kill(pid, SIGKILL);
        const int status = waitFor(pid);
        if (WIFEXITED(status))
            shortestMicros = qMin(shortestMicros, run.nsecsElapsed() / 1000);
        ++runs;
        if (WIFSIGNALED(status))
            ++killed;
        const Seen after = seen(folder);
        // Killed between the renames: the route still under its temporary name.
        if (route::pairedReadPath(folder + QStringLiteral("/5.hy3")) != folder + QStringLiteral("/5.hy3"))
            ++throughJournal;
        const bool isNew = after.route == expected[k].route && after.tape == expected[k].tape;
        // The state before was checked whole in the run before (or is the empty folder).
        const bool isOld = after.route == before.route && after.tape == before.tape;
        if (isNew) {
            ++newPairs;
        } else if (isOld) {
            ++oldPairs;
        } else {
            ++mismatched;
        }
        // A finished import leaves nothing of its own behind.
        if (WIFEXITED(status)) {
            EXPECT_EQ(temporariesIn(folder), QStringList()) << "run " << runs;
        }
        straysSeen += static_cast<int>(temporariesIn(folder).size());
    }
    // The next write removes what the killed ones left.
    ASSERT_EQ(waitFor(startHy3(importArgs(feeds[0], folder))), 0);
    const QStringList left = temporariesIn(folder);
    std::printf(
        "kill loop: %d runs (%d killed), %d mismatched pairs, %d old and %d new pairs seen (%d of them "
        "with the route still under its temporary name), %d temporaries seen after runs, %lld strays left "
        "after the next write; one import %lld us\n",
        runs, killed, mismatched, oldPairs, newPairs, throughJournal, straysSeen,
        static_cast<long long>(left.size()), static_cast<long long>(runMicros));
    EXPECT_EQ(mismatched, 0);
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    EXPECT_EQ(seen(folder).route, expected[0].route);
    // The loop reached both ends: some imports killed, some finished.
    EXPECT_GT(killed, 0);
    EXPECT_GT(newPairs, 0);
}

} // namespace
