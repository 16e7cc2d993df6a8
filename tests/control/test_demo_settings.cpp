#include "control/Board.h"
#include "control/frmCtl.h"
#include "panel/Form1.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Time.h"
#include "preview/SeirikenPicture.h"
#include "route/RouteData.h"
#include "optionsdialog/frmOption.h"
#include "sound/mdlSndAPI.h"
#include "speech/mdlM_Tape.h"
#include "widgets/ChimeiCtl_DX.h"
#include "widgets/M_Degit.h"
#include "TestSupport.h"
#include "FakeClock.h"
#include "MessageBoxRecorder.h"
#include "PanelWidgets.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// The settings file ./run.sh seeds for the demo: written by the demo_settings tool, loaded by a
// board started inside build/demo, it must select the demo's chimes, names without the prefix (the
// board's picture has the "次は" sign) and a ticket.
class DemoSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousDir = QDir::currentPath();
        const QString program = testsupport::tempFolder() + QStringLiteral("/miratos");
        platform::setProgramPathOverride(program);
        QProcess tool;
        tool.start(QStringLiteral(MIRATOS_BINARY_DIR "/bin/demo_settings"),
                   {program + QStringLiteral(".in4")});
        ASSERT_TRUE(tool.waitForFinished(30000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        ASSERT_TRUE(QDir::setCurrent(QStringLiteral(MIRATOS_BINARY_DIR "/demo")));
        board = std::make_unique<Board>();
        board->start();
        board->sound().clearCommandLog();
    }
    void TearDown() override
    {
        board.reset();
        platform::setProgramPathOverride(QString());
        QDir::setCurrent(m_previousDir);
    }
    // The files opened on a channel, in order.
    QStringList opened(const QString &channel) const
    {
        QStringList files;
        const QString alias = QStringLiteral(" alias ") + platform::programBaseName() + channel;
        for (const QString &c : board->sound().commandLog())
            if (c.startsWith(QStringLiteral("open \"")) && c.contains(alias))
                files << c.section(QLatin1Char('"'), 1, 1);
        return files;
    }
    QImage shot(QWidget *w)
    {
        if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
            platform::SystemClock().waitPainting(500);
            return QGuiApplication::primaryScreen()
                ->grabWindow(0, w->frameGeometry().x(), w->frameGeometry().y(), w->frameGeometry().width(),
                             w->frameGeometry().height())
                .toImage();
        }
        return w->grab().toImage();
    }

    platform::FakeClock clock;
    platform::MessageBoxRecorder messages;
    std::unique_ptr<Board> board;
    QString m_previousDir;
};

TEST_F(DemoSettings, ChimesNamesAndTicketAlongTheDemoRoute)
{
    ASSERT_TRUE(messages.entries().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    frmCtl &ctl = board->control();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(screen.contains(ctl.frameGeometry().topLeft()));

    for (int key : {10, 1, 11, 1})
        ctl.CommandButton1[static_cast<size_t>(key)]->click();
    ctl.Command1[1]->click();
    ASSERT_TRUE(messages.entries().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_GE(board->route().StopCount, 20);
    // Every key clicks; the reset chimes.
    EXPECT_EQ(opened(QStringLiteral("S1")).count(QStringLiteral("sounds/click.wav")), 4);
    EXPECT_TRUE(opened(QStringLiteral("S1")).contains(QStringLiteral("sounds/chime_route.wav")));

    board->sound().clearCommandLog();
    // Twelve steps to "緑ヶ丘", a short name that stands still, shown without the prefix.
    for (int i = 0; i < 12; ++i)
        ctl.Command2[1]->click();
    EXPECT_EQ(opened(QStringLiteral("S2")), QStringList(12, QStringLiteral("sounds/chime_step.wav")));
    EXPECT_EQ(testsupport::widgets(board->panel()).ChimeiCtl->accessibleName(), QStringLiteral("緑ヶ丘"));
    EXPECT_EQ(testsupport::widgets(board->panel()).ChimeiCtl->TsugiwaMode(), 0);
    // The ticket of the stop is drawn on the white preview.
    const QImage ticket = ctl.picSeirikenPrev->image();
    bool inked = false;
    for (int y = 0; y < ticket.height() && !inked; ++y)
        for (int x = 0; x < ticket.width() && !inked; ++x)
            inked = qGray(ticket.pixel(x, y)) < 128;
    EXPECT_TRUE(inked);
    // The announcements are loaded and the speech group is ready.
    EXPECT_TRUE(ctl.cmdTapeNext->isEnabled());

    testsupport::saveArtifact(shot(&board->panel()), QStringLiteral("screen-panel"));
    ctl.Check4->click();
    ctl.move(screen.right() + 1 - ctl.frameGeometry().width(), ctl.y());
    testsupport::saveArtifact(shot(&ctl), QStringLiteral("screen-control"));
}

// Route 57, imported at build time from the sample feed of 川崎鶴見臨港バス: set on the keypad as a
// user would, stepped to a real stop, the board shows the stop's name and the fares of its tickets.
TEST_F(DemoSettings, Route57FromTheSampleFeed)
{
    frmCtl &ctl = board->control();
    for (int key : {10, 5, 7, 11, 1})
        ctl.CommandButton1[static_cast<size_t>(key)]->click();
    ctl.Command1[1]->click();
    ASSERT_TRUE(messages.entries().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(board->route().StopCount, 21);
    EXPECT_EQ(board->route().table[1].StopName, QStringLiteral("川崎駅西口"));
    // Twenty steps to the terminal 川崎駅西口, stop 21: ticket 1 (taken at 川崎駅西口) pays 280 yen,
    // ticket 20 (南幸町二丁目) 190 yen; nobody boards here, so there is no ticket 21.
    for (int i = 0; i < 20; ++i)
        ctl.Command2[1]->click();
    EXPECT_EQ(board->route().CurrentIndex, 20);
    EXPECT_TRUE(testsupport::widgets(board->panel())
                    .ChimeiCtl->accessibleName()
                    .contains(QStringLiteral("川崎駅西口")))
        << testsupport::widgets(board->panel()).ChimeiCtl->accessibleName().toStdString();
    const int fares[] = {280, 270, 270, 260, 260, 250, 250, 240, 240, 230, 230, 220,
                         220, 210, 210, 210, 200, 200, 200, 190, 0,   0,   0};
    for (int k = 1; k <= 23; ++k)
        EXPECT_EQ(testsupport::widgets(board->panel()).Degit[static_cast<size_t>(k)]->Value().toInt(),
                  fares[k - 1])
            << "cell " << k;
    // The announcements imported with the route are loaded.
    EXPECT_TRUE(ctl.cmdTapeNext->isEnabled());
    testsupport::saveArtifact(shot(&board->panel()), QStringLiteral("screen-route57"));
}

} // namespace
