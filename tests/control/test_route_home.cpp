// A home for the routes of an installed program: hy3 gtfs import --user-routes writes a route into
// the user's data folder (made when missing) and says where; the installed board finds it there
// after the folders of its options, while the demo routes in share/miratos stay usable; and a
// route found nowhere is named with every file looked for.
#include "control/Board.h"
#include "control/frmCtl.h"
#include "platform/OwnFiles.h"
#include "platform/Files.h"
#include "route/RouteData.h"
#include "optionsdialog/frmOption.h"
#include "FakeClock.h"
#include "MessageBoxRecorder.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

class RouteHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousDir = QDir::currentPath();
        m_previousData = qgetenv("XDG_DATA_HOME");
        home = testsupport::tempFolder();
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data")));
        prefix = testsupport::tempFolder() + QStringLiteral("/usr");
        data = prefix + QStringLiteral("/share/miratos");
        ASSERT_TRUE(testsupport::copyTree(QStringLiteral(MIRATOS_BINARY_DIR "/demo"), data));
        ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/bin")));
        platform::setProgramPathOverride(prefix + QStringLiteral("/bin/miratos"));
        ASSERT_TRUE(QDir::setCurrent(testsupport::tempFolder()));
    }
    void TearDown() override
    {
        board.reset();
        platform::setProgramPathOverride(QString());
        QDir::setCurrent(m_previousDir);
        qputenv("XDG_DATA_HOME", m_previousData);
    }

    // route setting on the keypad: 系統, the digits, 区間, 1, リセット.
    void setRoute(int number)
    {
        frmCtl &ctl = board->control();
        ctl.CommandButton1[10]->click();
        for (const QChar d : QString::number(number))
            ctl.CommandButton1[static_cast<size_t>(d.digitValue())]->click();
        ctl.CommandButton1[11]->click();
        ctl.CommandButton1[1]->click();
        ctl.Command1[1]->click();
    }

    platform::FakeClock clock;
    platform::MessageBoxRecorder messages;
    std::unique_ptr<Board> board;
    QString home, prefix, data;
    QString m_previousDir;
    QByteArray m_previousData;
};

TEST_F(RouteHome, AnImportedRouteIsFoundBesideTheDemoRoutes)
{
    const QString routes = home + QStringLiteral("/data/miratos/routes");
    ASSERT_EQ(platform::userRoutesFolder(), routes);
    ASSERT_FALSE(QFileInfo::exists(routes));

    // The tool, run from some other folder, writes into the user's folder and says where.
    QProcess hy3;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    hy3.setProcessEnvironment(env);
    hy3.setWorkingDirectory(testsupport::tempFolder());
    hy3.start(QStringLiteral(MIRATOS_BINARY_DIR "/bin/hy3"),
              {QStringLiteral("gtfs"), QStringLiteral("import"),
               QStringLiteral(MIRATOS_SOURCE_DIR "/data/gtfs/kawasaki-sample"), QStringLiteral("--route"),
               QStringLiteral("21000-0"), QStringLiteral("--pattern"), QStringLiteral("1"),
               QStringLiteral("--number"), QStringLiteral("58"), QStringLiteral("--user-routes")});
    ASSERT_TRUE(hy3.waitForFinished(30000));
    ASSERT_EQ(hy3.exitCode(), 0) << hy3.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(hy3.readAllStandardOutput()).trimmed(), routes);
    EXPECT_TRUE(QFileInfo(routes + QStringLiteral("/58.hy3")).isFile());
    EXPECT_TRUE(QFileInfo(routes + QStringLiteral("/58tp.csv")).isFile());
    EXPECT_TRUE(QDir(hy3.workingDirectory()).isEmpty()) << "written into the current folder too";

    // With -o as well, the tool refuses, writing nothing.
    hy3.start(QStringLiteral(MIRATOS_BINARY_DIR "/bin/hy3"),
              {QStringLiteral("gtfs"), QStringLiteral("import"),
               QStringLiteral(MIRATOS_SOURCE_DIR "/data/gtfs/kawasaki-sample"), QStringLiteral("--route"),
               QStringLiteral("21000-0"), QStringLiteral("--pattern"), QStringLiteral("1"),
               QStringLiteral("--number"), QStringLiteral("59"), QStringLiteral("--user-routes"),
               QStringLiteral("-o"), home});
    ASSERT_TRUE(hy3.waitForFinished(30000));
    EXPECT_EQ(hy3.exitCode(), 2);
    EXPECT_FALSE(QFileInfo::exists(routes + QStringLiteral("/59.hy3")));

    // The installed board, at its first start, reads its demo routes from share/miratos and the
    // imported one from the user's folder, with its announcements.
    board = std::make_unique<Board>();
    board->start();
    ASSERT_EQ(board->optionsDialog().Text2[0]->text(), data);
    setRoute(58);
    ASSERT_TRUE(messages.entries().isEmpty()) << messages.texts().join(u'\n').toStdString();
    EXPECT_GT(board->route().StopCount, 10);
    EXPECT_TRUE(board->control().cmdTapeNext->isEnabled()) << "the announcements were not found";
    const int imported = board->route().StopCount;
    setRoute(1);
    ASSERT_TRUE(messages.entries().isEmpty()) << messages.texts().join(u'\n').toStdString();
    EXPECT_NE(board->route().StopCount, imported) << "the demo route 1 was not read";

    // A route in neither folder: the message names both files.
    setRoute(99);
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries().first().text, QStringLiteral("指定した系統のデータがありません...\r\n") +
                                                   data + QStringLiteral("/99.hy3\r\n") + routes +
                                                   QStringLiteral("/99.hy3"));
}

// A program run from its build tree is not installed: only the options' folder counts.
TEST(RouteHomeBuildTree, OnlyTheOptionsFolder)
{
    platform::setProgramPathOverride(testsupport::tempFolder() + QStringLiteral("/miratos"));
    EXPECT_EQ(platform::routeFolders(QStringLiteral("/routes/")), QStringList{QStringLiteral("/routes/")});
    platform::setProgramPathOverride(QString());
}

} // namespace
