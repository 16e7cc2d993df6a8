// The real program, started as a child on the test's X server with the demo's settings, ends in
// order on SIGTERM, SIGINT and SIGHUP after a sound has played: the settings file is written again
// and the program dies of the very signal (after its shutdown), as a shell expects. A sound
// starts SDL's audio, which used to install SDL's own handlers in place of the program's.

#include "TestSupport.h"
#include "WmSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct SignalCase {
    int signo;
    const char *name;
};

class EndSignalsWm : public ::testing::TestWithParam<SignalCase> {
protected:
    void SetUp() override { wmtest::requireWindowManager(); }

    // Whether the child's SDL audio thread ("SDLAudioP…") runs: a sound has reached the device.
    bool audioStarted() const
    {
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(m_child.pid));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("SDLAudio"))
                return true;
        }
        return false;
    }

    wmtest::ChildProgram m_child;
};

TEST_P(EndSignalsWm, EndInOrderAfterASound)
{
    if (IsSkipped())
        return;
    const SignalCase &c = GetParam();
    // The program in a folder of its own, where its settings file lives.
    const QString folder = testsupport::tempFolder();
    const QString program = wmtest::copyProgramWithDemoSettings(folder);
    ASSERT_FALSE(program.isEmpty());
    const QString settings = folder + QStringLiteral("/miratos.in4");
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(settings).constData(), &before), 0);
    ASSERT_TRUE(m_child.start(program));

    // The keypad digit 1 on the control panel plays the reset sound.
    QString window;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !(window = wmtest::visibleWindow(QStringLiteral("^集中操作盤$"))).isEmpty(); }, 15000))
        << "the control panel never showed";
    QTest::qWait(300);
    ASSERT_EQ(wmtest::run(QStringLiteral("xdotool"),
                          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}),
              0);
    ASSERT_EQ(wmtest::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("1")}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return audioStarted(); }, 5000)) << "no sound was played";
    QTest::qWait(200);

    ASSERT_EQ(::kill(m_child.pid, c.signo), 0);
    int status = 0;
    pid_t ended = 0;
    const QDeadlineTimer deadline(15000);
    while ((ended = ::waitpid(m_child.pid, &status, WNOHANG)) == 0 && !deadline.hasExpired())
        QTest::qWait(20);
    ASSERT_EQ(ended, m_child.pid) << c.name << " did not end the program";
    m_child.pid = -1;
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signo);
    EXPECT_FALSE(WCOREDUMP(status));

    // The shutdown saved the settings: the safe writer replaced the file.
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(settings).constData(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "the settings file was not written at the end";
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.tmp-*")}, QDir::Files | QDir::Hidden), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalsWm,
                         ::testing::Values(SignalCase{SIGTERM, "SIGTERM"}, SignalCase{SIGINT, "SIGINT"},
                                           SignalCase{SIGHUP, "SIGHUP"}),
                         [](const ::testing::TestParamInfo<SignalCase> &p) {
                             return std::string(p.param.name);
                         });

} // namespace
