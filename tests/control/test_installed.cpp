/*
 * Builds an installation tree in a temporary folder, starts a board whose program path points into
 * it, and checks that the folders, sounds, ticket plug-in, announcements and reading table are
 * found from there. SetUp has to complete the tree and set the program path before it constructs
 * the Board. The current folder is the temporary one, not the data folder, so a file name resolved
 * against it does not reach the demo files. A test without the fixture loads the desktop icon and
 * looks for its colours pixel by pixel.
 */
#include "control/Board.h"
#include "control/frmCtl.h"
#include "panel/Form1.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/OwnFiles.h"
#include "platform/Time.h"
#include "preview/SeirikenPicture.h"
#include "route/RouteData.h"
#include "optionsdialog/frmOption.h"
#include "settingsfile/mdlIniIoEx.h"
#include "sound/mdlSndAPI.h"
#include "speech/ReadingTable.h"
#include "FakeClock.h"
#include "MessageBoxRecorder.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// The program as installed: <prefix>/bin/miratos with the demo data in <prefix>/share/miratos,
// started for the first time from some other folder.
class InstalledProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept first, so that TearDown, which runs even when an assertion below ends SetUp early,
        // has a folder to return to.
        m_previousDir = QDir::currentPath();
        prefix = testsupport::tempFolder() + QStringLiteral("/usr");
        data = prefix + QStringLiteral("/share/miratos");
        ASSERT_TRUE(testsupport::copyTree(QStringLiteral(MIRATOS_BINARY_DIR "/demo"), data));
        // The reading table comes from the source tree, apart from the demo folder copied above.
        // QFile::copy() does not overwrite, so this fails if that folder ever brings its own
        // miratos.yomi.
        ASSERT_TRUE(QFile::copy(QStringLiteral(MIRATOS_SOURCE_DIR "/data/demo/miratos.yomi"),
                                data + QStringLiteral("/miratos.yomi")));
        ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/bin")));
        // Only the path is set; no program file is created in bin.
        platform::setProgramPathOverride(prefix + QStringLiteral("/bin/miratos"));
        ASSERT_TRUE(QDir::setCurrent(testsupport::tempFolder()));
        board = std::make_unique<Board>();
        board->start();
        // Drops what start-up sent, so the chime looked for later can only come from the test's
        // own key presses.
        board->sound().clearCommandLog();
    }
    void TearDown() override
    {
        // The board goes while its program path and current folder still hold.
        board.reset();
        platform::setProgramPathOverride(QString());
        QDir::setCurrent(m_previousDir);
    }

    platform::FakeClock clock;
    platform::MessageBoxRecorder messages;
    std::unique_ptr<Board> board;
    QString prefix, data;
    QString m_previousDir;
};

TEST_F(InstalledProgram, FindsItsDemoDataInShare)
{
    EXPECT_EQ(platform::installedDataFolder(), QDir::cleanPath(data));
    ASSERT_TRUE(messages.entries().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    frmCtl &ctl = board->control();
    // The route and announcement folders, the sounds and the plug-in are those installed.
    EXPECT_EQ(board->optionsDialog().Text2[0]->text(), data);
    EXPECT_EQ(board->optionsDialog().txtSeiriPlgDir->text(), data + QStringLiteral("/plugins/Minimal.4SP"));

    // Keys 10 and 11 select route and section, so this enters route 1, section 1.
    for (int key : {10, 1, 11, 1})
        ctl.CommandButton1[static_cast<size_t>(key)]->click();
    ctl.Command1[1]->click();
    ASSERT_TRUE(messages.entries().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(board->route().StopCount, 20);
    // The full installed path is looked for, so a chime opened from another folder does not count.
    bool chimed = false;
    for (const QString &c : board->sound().commandLog())
        chimed = chimed || c.contains(data + QStringLiteral("/sounds/chime_route.wav"));
    EXPECT_TRUE(chimed) << board->sound().commandLog().join(u'\n').toStdString();
    EXPECT_TRUE(ctl.cmdTapeNext->isEnabled()) << "the announcements were not found";
    const QImage ticket = ctl.picSeirikenPrev->image();
    // The scan ends at the first pixel darker than mid-grey; an empty image leaves the flag false
    // and fails the check.
    bool inked = false;
    for (int y = 0; y < ticket.height() && !inked; ++y)
        for (int x = 0; x < ticket.width() && !inked; ++x)
            inked = qGray(ticket.pixel(x, y)) < 128;
    EXPECT_TRUE(inked) << "the installed plug-in drew no ticket";

    // The demo reading table comes along into the program's own place.
    ReadingTable table;
    EXPECT_EQ(table.load(ReadingTable::defaultPath()), ReadingTable::LoadResult::Loaded);
    EXPECT_FALSE(table.entries().isEmpty());
}

} // namespace

namespace {

// The icon is a picture Qt can read (its SVG plug-in is installed): a dark board with amber digits.
TEST(DesktopIcon, IsAReadableFareBoard)
{
    const QImage icon(QStringLiteral(MIRATOS_SOURCE_DIR "/data/desktop/icon.svg"));
    ASSERT_FALSE(icon.isNull()) << "no SVG image plug-in, or not an SVG";
    EXPECT_EQ(icon.size(), QSize(128, 128));
    testsupport::saveArtifact(icon, QStringLiteral("icon"));
    bool dark = false, amber = false;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const QColor c = icon.pixelColor(x, y);
            // The alpha test matters: a fully transparent black pixel has lightness 0 and would
            // otherwise pass as the dark board.
            dark = dark || (c.alpha() == 255 && c.lightness() < 60);
            // The limit on blue keeps white out, which meets the red and green limits as well.
            amber = amber || (c.red() > 200 && c.green() > 150 && c.blue() < 150);
        }
    EXPECT_TRUE(dark);
    EXPECT_TRUE(amber);
}

} // namespace
