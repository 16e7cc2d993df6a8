// The settings file and its extras file change together: a saver killed at random moments, run
// after run, never leaves a pair a reader takes as one settings file with the other one's extras,
// and the next save removes what a killed one left. MIRATOS_KILL_LOOP_SECONDS makes a longer run
// (the default is a few seconds); the counts are printed.
#include "KillLoopPairs.h"
#include "TestSupport.h"

#include "platform/Failure.h"
#include "platform/SafeWrite.h"
#include "settingsfile/mdlIniIoEx.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

extern char **environ;

namespace {

using mdlIniIoEx::BoardView;
using mdlIniIoEx::SettingsRecords;

// 0 or 1: the generation both files belong to; -1 for a mismatched pair.
int generationRead(const QString &path)
{
    SettingsRecords loaded;
    BoardView view;
    mdlIniIoEx::loadRecordsFile(path, loaded, &view);
    for (int n : {0, 1}) {
        BoardView wantedView;
        const SettingsRecords wanted = killloop::generation(n, &wantedView);
        if (loaded.folderInfo.TapeDataFolder != wanted.folderInfo.TapeDataFolder)
            continue;
        const bool whole = loaded.folderInfo.FareDataFolder == wanted.folderInfo.FareDataFolder &&
                           loaded.soundInfo.StepSnd3 == wanted.soundInfo.StepSnd3 && view == wantedView;
        return whole ? n : -1;
    }
    return -1;
}

QStringList strays(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.tmp-*")}, QDir::Files | QDir::Hidden);
}

// Stops a save at its n-th rename, as a kill just before it would (the writer then removes its
// temporary file, which a kill leaves for the next save).
class StopAtRename : public platform::WriterCalls {
public:
    explicit StopAtRename(int n)
        : m_n(n)
    {
    }
    int rename(const char *from, const char *to) override
    {
        if (++m_calls == m_n) {
            errno = EIO;
            return -1;
        }
        return platform::WriterCalls::rename(from, to);
    }

private:
    int m_n;
    int m_calls = 0;
};

// Every point between the renames of a save leaves the old pair or the new one: a save to a pair
// with extras, a first save of extras, and a save that leaves nothing for the extras file.
TEST(SettingsPair, ASaveStoppedBeforeEitherRenameLeavesTheOldPair)
{
    struct Row {
        const char *what;
        SettingsRecords before, after;
        BoardView beforeView, afterView;
    };
    BoardView view0, view1;
    const SettingsRecords g0 = killloop::generation(0, &view0);
    const SettingsRecords g1 = killloop::generation(1, &view1);
    SettingsRecords plain;
    plain.folderInfo.TapeDataFolder = QStringLiteral("/home/bus/放送C");
    const std::vector<Row> rows = {
        {"one pair to another", g0, g1, view0, view1},
        {"a pair without extras to one with", plain, g1, {}, view1},
        {"a pair with extras to one without", g0, plain, view0, {}},
        {"only the view changes", g0, g0, view0, view1},
    };
    const auto read = [](const QString &path, SettingsRecords &records, BoardView &view) {
        records = {};
        mdlIniIoEx::loadRecordsFile(path, records, &view);
    };
    for (const Row &row : rows) {
        for (int stopAt = 1; stopAt <= 3; ++stopAt) {
            SCOPED_TRACE(std::string(row.what) + ", stopped at rename " + std::to_string(stopAt));
            const QString path = testsupport::tempFolder() + QStringLiteral("/miratos.in4");
            mdlIniIoEx::saveRecordsFile(path, row.before, row.beforeView);
            bool stopped = false;
            {
                StopAtRename calls(stopAt);
                testsupport::InstalledCalls installed(&calls);
                try {
                    mdlIniIoEx::saveRecordsFile(path, row.after, row.afterView);
                } catch (const platform::Failure &) {
                    stopped = true;
                }
            }
            SettingsRecords loaded;
            BoardView view;
            read(path, loaded, view);
            const bool old = loaded == row.before && view == row.beforeView;
            const bool whole = loaded == row.after && view == row.afterView;
            EXPECT_TRUE(old || whole) << "a mismatched pair";
            // Stopped at its first rename, nothing of the new pair is in place yet; a save that went
            // through leaves the new pair (and one stopped later may too, when the settings file's
            // bytes did not change).
            if (stopped && stopAt == 1) {
                EXPECT_TRUE(old);
            }
            if (!stopped) {
                EXPECT_TRUE(whole);
            }
            // Whatever was left, the next save makes the new pair.
            mdlIniIoEx::saveRecordsFile(path, row.after, row.afterView);
            read(path, loaded, view);
            EXPECT_EQ(loaded, row.after);
            EXPECT_EQ(view, row.afterView);
        }
    }
}

TEST(KillLoop, SettingsPairsStayWholeAndStraysGo)
{
    const QString folder = testsupport::tempFolder();
    const QString path = folder + QStringLiteral("/miratos.in4");
    {
        BoardView view;
        mdlIniIoEx::saveRecordsFile(path, killloop::generation(0, &view), view);
    }
    const qint64 seconds = qEnvironmentVariableIsSet("MIRATOS_KILL_LOOP_SECONDS")
                               ? qEnvironmentVariable("MIRATOS_KILL_LOOP_SECONDS").toLongLong()
                               : 3;
    const QByteArray saver = MIRATOS_BINARY_DIR "/bin/killloop_settings_saver";
    const QByteArray target = QFile::encodeName(path);
    char *const argv[] = {const_cast<char *>(saver.constData()), const_cast<char *>(target.constData()),
                          nullptr};

    int runs = 0, mismatched = 0, strayRuns = 0, changed = 0;
    int last = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000) {
        pid_t pid = -1;
        ASSERT_EQ(::posix_spawn(&pid, saver.constData(), nullptr, nullptr, argv, environ), 0);
        // Anywhere from the saver's start to a few dozen saves.
        const long micros = QRandomGenerator::global()->bounded(2000, 60000);
        const timespec pause{0, micros * 1000};
        ::nanosleep(&pause, nullptr);
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended by itself, status " << WEXITSTATUS(status);
        ++runs;
        const int read = generationRead(path);
        if (read < 0)
            ++mismatched;
        else if (read != last)
            ++changed;
        if (read >= 0)
            last = read;
        if (!strays(folder).isEmpty())
            ++strayRuns;
    }
    // The next save of the same file removes every stray a killed saver left.
    BoardView view;
    mdlIniIoEx::saveRecordsFile(path, killloop::generation(1, &view), view);
    const QStringList left = strays(folder);
    std::printf("kill loop over the settings save: %d runs, %d mismatched pairs, %d runs left strays, "
                "%d strays left after the next save, %d runs changed the pair\n",
                runs, mismatched, strayRuns, int(left.size()), changed);
    EXPECT_EQ(mismatched, 0);
    EXPECT_EQ(left, QStringList());
    EXPECT_GT(changed, 0) << "no kill came after a save: the loop tested nothing";
    EXPECT_EQ(generationRead(path), 1);
}

} // namespace
