// A run played live on the board shown by a window manager reaches the stops its render shows.

#include "TestSupport.h"
#include "WmSupport.h"

#include "control/Board.h"
#include "control/SettingsIo.h"
#include "panel/Form1.h"
#include "platform/SafeWrite.h"
#include "record/Commands.h"
#include "record/LivePlayer.h"
#include "run/RunFile.h"
#include "PanelWidgets.h"
#include "widgets/ChimeiCtl_DX.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The run, and where the board is compared: before each press line after the first, when the
// work of the one before has ended (each step plays its chime to its end first), and at the end.
constexpr const char *kRun = "0 R 1 Enter\n4 Right\n6 Right\n8 Left Right Right\n14 end\n";
constexpr qint64 kChecks[] = {4000, 6000, 8000};

struct Seen {
    QString name;
    int position;
    friend bool operator==(const Seen &, const Seen &) = default;
};

Seen seen(Board &board)
{
    return {testsupport::widgets(board.panel()).ChimeiCtl->accessibleName(), board.route().CurrentIndex};
}

void PrintTo(const Seen &s, std::ostream *os)
{
    *os << s.name.toStdString() << "@" << s.position;
}

TEST(PlayRun, ReachesTheStopsOfTheRender)
{
    wmtest::requireWindowManager();
    if (::testing::Test::IsSkipped())
        return;
    const QString folder = testsupport::tempFolder();
    const QString settings = folder + QStringLiteral("/demo.in4");
    QProcess tool;
    tool.start(QStringLiteral(MIRATOS_BINARY_DIR_TESTS "/bin/demo_settings"), {settings});
    ASSERT_TRUE(tool.waitForFinished(30000));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral(MIRATOS_BINARY_DIR_TESTS "/demo")));
    const QByteArray text = kRun;
    const QString runPath = folder + QStringLiteral("/run.txt");
    ASSERT_TRUE(platform::writeDocument(runPath, text).ok());

    QList<Seen> rendered;
    record::RenderRequest request;
    request.run = runPath;
    request.output = folder + QStringLiteral("/f%d.png");
    request.settings = settings;
    request.fps = 30;
    // The frame just before each press.
    request.onFrame = [&rendered](Board &board, qint64 index, const QImage &) {
        for (qint64 at : kChecks) {
            if (index == (at - 1) * 30 / 1000)
                rendered.append(seen(board));
        }
    };
    request.onFinished = [&rendered](Board &board, record::VirtualRun &) { rendered.append(seen(board)); };
    ASSERT_EQ(record::renderRun(request), 0);
    ASSERT_EQ(rendered.size(), int(std::size(kChecks)) + 1);

    QList<Seen> played;
    {
        Board board;
        board.LoadSettings = [&settings](Board &b) { mdlIniIoEx::LoadSettingsFrom(b, settings); };
        board.start();
        ASSERT_TRUE(wmtest::settle(&board.panel()));
        const run::ReadResult read = run::parseRun(text);
        ASSERT_TRUE(read.ok());
        record::LivePlayer player(board, read.run);
        QEventLoop loop;
        QObject::connect(&player, &record::LivePlayer::aboutToPress, [&](int index) {
            if (index > 0)
                played.append(seen(board));
        });
        QObject::connect(&player, &record::LivePlayer::finished, &loop, [&] {
            played.append(seen(board));
            loop.quit();
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        player.start();
        loop.exec();
        EXPECT_TRUE(player.isFinished());
    }
    QDir::setCurrent(previous);
    // Route 1 set, then the stops after one, two and (back one, on two) three steps.
    EXPECT_EQ(played, rendered);
    EXPECT_EQ(rendered.first().position + 3, rendered.last().position);
}

TEST(PlayCommand, EndsWithItsRun)
{
    wmtest::requireWindowManager();
    if (::testing::Test::IsSkipped())
        return;
    const QString runPath = testsupport::tempFolder() + QStringLiteral("/run.txt");
    ASSERT_TRUE(platform::writeDocument(runPath, "0 F6\n0.5 F7 F5\n1.5 end\n").ok());
    QProcess program;
    QElapsedTimer timer;
    timer.start();
    program.start(QStringLiteral(MIRATOS_BINARY_DIR_TESTS "/bin/miratos"),
                  {QStringLiteral("--play"), runPath});
    ASSERT_TRUE(program.waitForFinished(30000))
        << "still running: the end of the run did not end the program";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // It played the run in real time.
    EXPECT_GE(timer.elapsed(), 1500);
}

} // namespace
