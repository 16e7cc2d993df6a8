// What the extras file beside the settings file keeps, through a shutdown and the next start of
// the board: a route folder whose path code page 932 cannot hold (route setting still finds the
// route), the board's zoom and "always on top", and the ticket-number paging with its page time.

#include "control/Board.h"
#include "control/SettingsIo.h"
#include "control/frmCtl.h"
#include "panel/Form1.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Time.h"
#include "route/RouteData.h"
#include "optionsdialog/frmOption.h"
#include "settingsfile/mdlIniIoEx.h"
#include "widgets/M_Degit.h"
#include "TestSupport.h"
#include "FakeClock.h"
#include "MessageBoxRecorder.h"
#include "PanelWidgets.h"

#include <QAction>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Plays several program runs inside one test: the board is destroyed and built again under the
// same program path, so the new one can know of the old one only through the files that were
// saved.
class ExtrasOnTheBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = testsupport::tempFolder();
        platform::setProgramPathOverride(root + QStringLiteral("/bin/miratos"));
        // The program's folder has to exist, because settings for a program whose folder is gone
        // are written to the per-user configuration folder instead.
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("bin")));
    }
    void TearDown() override
    {
        // The board goes first, so that the test's program path is still in force while it is
        // being destroyed.
        board.reset();
        platform::setProgramPathOverride(QString());
    }

    // Starts a new board without saving the old one; a test that wants its changes back calls
    // SaveSettings first. The reset comes before make_unique because a plain assignment would
    // build the new board while the old one still existed.
    void restart()
    {
        board.reset();
        board = std::make_unique<Board>();
        board->start();
    }

    // Types route 1 and section 1 on the keypad: 10 and 11 are the keys that choose the route and
    // section displays, and each is followed by the digit 1.
    void setRoute1()
    {
        frmCtl &ctl = board->control();
        for (int key : {10, 1, 11, 1})
            ctl.CommandButton1[static_cast<size_t>(key)]->click();
        ctl.Command1[1]->click();
    }

    QString root;
    platform::FakeClock clock;
    platform::MessageBoxRecorder messages;
    // The dialog's controls into the board's options, as its "OK" copies them.
    void takeOptions() { board->optionsDialog().GetOptionInfo(board->optionValues()); }

    // Declared last and so destroyed first, while the fake clock and the message recorder are
    // still there.
    std::unique_ptr<Board> board;
};

} // namespace

TEST_F(ExtrasOnTheBoard, RouteSettingFindsTheFolderAfterARestart)
{
    struct Row {
        const char *what;
        QString folder;
    };
    // The last row needs no help from the extras file but runs after two rows that do, so a path
    // left over from them would show up as the wrong folder.
    const std::vector<Row> rows = {
        {.what = "ü", .folder = QStringLiteral("/home/ü/路線")},
        {.what = "𠮷", .folder = QStringLiteral("/𠮷田/路線")},
        {.what = "code page 932 only", .folder = QStringLiteral("/home/bus/路線")},
    };
    for (const Row &row : rows) {
        // The row's folder looks absolute but is appended to the temporary root, so nothing is
        // created outside it.
        const QString folder = root + row.folder;
        ASSERT_TRUE(QDir().mkpath(folder));
        // QFile::copy does not overwrite and would fail on a file that is already there.
        QFile::remove(folder + QStringLiteral("/1.hy3"));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(MIRATOS_BINARY_DIR "/demo/1.hy3"), folder + QStringLiteral("/1.hy3")));

        restart();
        board->optionsDialog().Text2[0]->setText(folder);
        // The typed text has to be in the board's options before the save, just as when the
        // operator presses "OK".
        takeOptions();
        mdlIniIoEx::SaveSettings(*board);
        ASSERT_TRUE(messages.entries().isEmpty())
            << row.what << messages.texts().join(QLatin1Char('\n')).toStdString();

        restart();
        ASSERT_TRUE(messages.entries().isEmpty())
            << row.what << messages.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(board->optionsDialog().Text2[0]->text(), folder) << row.what;
        setRoute1();
        // No message means that 1.hy3 was found through the reloaded path; comparing the text
        // above would not prove that the folder can be opened.
        EXPECT_TRUE(messages.entries().isEmpty())
            << row.what << ": " << messages.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_GE(board->route().StopCount, 2) << row.what;
        messages.clear();
    }
}

TEST_F(ExtrasOnTheBoard, ZoomAndAlwaysOnTopComeBackAfterARestart)
{
    restart();
    Form1 &panel = board->panel();
    EXPECT_EQ(panel.zoom(), 1);
    // The actions run from x1 upwards, so index 2 is x3 and the panel grows from 548 x 286 to 1644
    // x 858.
    panel.zoomActions()[2]->trigger();
    panel.alwaysOnTopAction()->trigger();
    ASSERT_EQ(panel.size(), QSize(548 * 3, 286 * 3));
    panel.move(120, 40);
    mdlIniIoEx::SaveSettings(*board);
    ASSERT_TRUE(messages.entries().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    const QString extras = mdlIniIoEx::extrasPath(mdlIniIoEx::settingsPath());
    EXPECT_TRUE(QFileInfo::exists(extras));
    // Kept for the second save below: zoom and "always on top" must not change the length of the
    // settings file.
    const qint64 settingsSize = QFileInfo(mdlIniIoEx::settingsPath()).size();

    restart();
    ASSERT_TRUE(messages.entries().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    // A new reference is needed, since the restart destroyed the window that panel referred to.
    Form1 &again = board->panel();
    EXPECT_EQ(again.zoom(), 3);
    EXPECT_EQ(again.size(), QSize(548 * 3, 286 * 3));
    EXPECT_TRUE(again.zoomActions()[2]->isChecked());
    EXPECT_TRUE(again.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(again.alwaysOnTopAction()->isChecked());
    // Qt hides a window when its flags change, so a panel put on top during start-up has to be
    // shown again.
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(again.pos(), QPoint(120, 40));
    // The cells grow with the window: 76 x 29 at x1 becomes 228 x 87.
    EXPECT_EQ(testsupport::widgets(again).Degit[1]->size(), QSize(76 * 3, 29 * 3));

    // Back to x1 and not on top: the next start is the plain board, and the extras file is gone.
    again.zoomActions()[0]->trigger();
    again.alwaysOnTopAction()->trigger();
    mdlIniIoEx::SaveSettings(*board);
    EXPECT_EQ(QFileInfo(mdlIniIoEx::settingsPath()).size(), settingsSize);
    // With both values back at their defaults there is nothing to keep, and the save removes the
    // file instead of leaving the old values for the next start.
    EXPECT_FALSE(QFileInfo::exists(extras));
    restart();
    EXPECT_EQ(board->panel().zoom(), 1);
    EXPECT_EQ(board->panel().size(), QSize(548, 286));
    EXPECT_FALSE(board->panel().windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(ExtrasOnTheBoard, TicketPagingAndItsPageTimeComeBackAfterARestart)
{
    restart();
    mdlIniIoEx::SaveSettings(*board);
    // The settings file before paging is turned on, for the byte comparison below. A file that
    // cannot be opened gives an empty array, which the next check catches.
    const QByteArray plain = [] {
        QFile f(mdlIniIoEx::settingsPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(plain.isEmpty());
    const QString extras = mdlIniIoEx::extrasPath(mdlIniIoEx::settingsPath());
    EXPECT_FALSE(QFileInfo::exists(extras)) << "off by default: nothing to keep";

    Form1 &panel = board->panel();
    EXPECT_FALSE(panel.ticketPagingAction()->isChecked());
    panel.ticketPagingAction()->trigger();
    // The menu's actions carry their seconds as data, so the entry is found by value and not by
    // its place or text.
    for (QAction *time : panel.ticketPageTimeMenu()->actions())
        if (time->data().toInt() == 5)
            time->trigger();
    mdlIniIoEx::SaveSettings(*board);
    ASSERT_TRUE(messages.entries().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFileInfo::exists(extras));
    QFile settings(mdlIniIoEx::settingsPath());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_EQ(settings.readAll(), plain) << "the settings file keeps its bytes";

    restart();
    Form1 &again = board->panel();
    EXPECT_TRUE(again.ticketPagingAction()->isChecked());
    EXPECT_EQ(again.boardView().ticketPaging, true);
    EXPECT_EQ(again.boardView().ticketPageSeconds, 5);
    // Collects all checked entries, so a second one left checked beside "5 秒" would fail as well.
    QStringList checked;
    for (QAction *time : again.ticketPageTimeMenu()->actions())
        if (time->isChecked())
            checked << time->text();
    EXPECT_EQ(checked, QStringList{QStringLiteral("5 秒")});

    // Off and back to 3 s: the extras file goes again.
    again.ticketPagingAction()->trigger();
    for (QAction *time : again.ticketPageTimeMenu()->actions())
        if (time->data().toInt() == 3)
            time->trigger();
    mdlIniIoEx::SaveSettings(*board);
    EXPECT_FALSE(QFileInfo::exists(extras));
}
