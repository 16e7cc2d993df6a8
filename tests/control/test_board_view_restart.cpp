// The board's zoom and "always on top", chosen from the display panel's menu, through a shutdown
// and the next start of the board.

#include "control/Board.h"
#include "control/SettingsIo.h"
#include "panel/Form1.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Time.h"
#include "settingsfile/mdlIniIoEx.h"
#include "widgets/M_Degit.h"
#include "TestSupport.h"
#include "FakeClock.h"
#include "MessageBoxRecorder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every board a test starts here resolves its files from the same temporary root, so what one
// board saved is what the next one loads. The clock and the message recorder are declared before
// the board and so outlive it.
class BoardViewRestart : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = testsupport::tempFolder();
        platform::setProgramPathOverride(root + QStringLiteral("/bin/miratos"));
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("bin")));
    }
    void TearDown() override
    {
        // The board goes while the override still stands, so nothing it does on closing can
        // resolve to the real program folder.
        board.reset();
        platform::setProgramPathOverride(QString());
    }

    void restart()
    {
        // Without this the new Board would be built while the old one still lives, since the
        // assignment frees the old one only after make_unique returns. References into the old
        // board, such as its panel, are dead from here on.
        board.reset();
        board = std::make_unique<Board>();
        board->start();
    }

    QString root;
    platform::FakeClock clock;
    platform::MessageBoxRecorder messages;
    std::unique_ptr<Board> board;
};

} // namespace

TEST_F(BoardViewRestart, ZoomAndAlwaysOnTopComeBackAfterARestart)
{
    restart();
    Form1 &panel = board->panel();
    EXPECT_EQ(panel.zoom(), 1);
    // Action 2 is x3, so the 548 by 286 panel becomes 1644 by 858.
    panel.zoomActions()[2]->trigger();
    panel.alwaysOnTopAction()->trigger();
    ASSERT_EQ(panel.size(), QSize(548 * 3, 286 * 3));
    panel.move(120, 40);
    mdlIniIoEx::SaveSettings(*board);
    ASSERT_TRUE(messages.entries().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    const QString extras = mdlIniIoEx::extrasPath(mdlIniIoEx::settingsPath());
    EXPECT_TRUE(QFileInfo::exists(extras));
    // Size with x3 and on top chosen; the same size after both are undone shows that the view
    // choices do not change the settings file's length.
    const qint64 settingsSize = QFileInfo(mdlIniIoEx::settingsPath()).size();

    restart();
    ASSERT_TRUE(messages.entries().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    Form1 &again = board->panel();
    EXPECT_EQ(again.zoom(), 3);
    EXPECT_EQ(again.size(), QSize(548 * 3, 286 * 3));
    EXPECT_TRUE(again.zoomActions()[2]->isChecked());
    EXPECT_TRUE(again.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(again.alwaysOnTopAction()->isChecked());
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(again.pos(), QPoint(120, 40));
    EXPECT_EQ(again.Degit[1]->size(), QSize(76 * 3, 29 * 3));

    // Back to x1 and not on top: the next start is the plain board, and the extras file is gone.
    again.zoomActions()[0]->trigger();
    again.alwaysOnTopAction()->trigger();
    mdlIniIoEx::SaveSettings(*board);
    EXPECT_EQ(QFileInfo(mdlIniIoEx::settingsPath()).size(), settingsSize);
    EXPECT_FALSE(QFileInfo::exists(extras));
    restart();
    EXPECT_EQ(board->panel().zoom(), 1);
    EXPECT_EQ(board->panel().size(), QSize(548, 286));
    EXPECT_FALSE(board->panel().windowFlags() & Qt::WindowStaysOnTopHint);
}
