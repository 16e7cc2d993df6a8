#include "BoardFixture.h"

#include "platform/Cp932.h"
#include "route/RouteData.h"
#include "speech/mdlM_Tape.h"
#include "widgets/ChimeiCtl_DX.h"
#include "TestSupport.h"
#include "PanelWidgets.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// A board whose speech engine records what it is asked to say (or cannot be created).
class AnnouncementTest : public BoardTest {
protected:
    void prepareBoard(Board &b) override
    {
        b.tape().setEngineFactory([this]() -> std::unique_ptr<SpeechEngine> {
            if (!engineAvailable)
                return nullptr;
            return std::make_unique<boardtest::RecordingEngine>(&said);
        });
    }
    void SetUp() override
    {
        BoardTest::SetUp();
        options().Text2[1]->setText(folder);
        takeOptions();
        boardtest::writeRoute(folder, QStringLiteral("1"), boardtest::numberedStops(5));
    }
    void writeTape(const QString &text)
    {
        QFile f(folder + QStringLiteral("/1tp.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(platform::toCp932(text));
    }
    bool buttonsEnabled()
    {
        return ctl().cmdTapeNext->isEnabled() && ctl().cmdTapeBack->isEnabled() &&
               ctl().cmdTapeStop->isEnabled() && ctl().cmdTapeSet->isEnabled();
    }

    bool engineAvailable = true;
    QStringList said;
};

TEST_F(AnnouncementTest, LoadAtRouteSettingEnablesTheButtonsAndNextStepsTheBoard)
{
    EXPECT_TRUE(ctl().grpM_Tape->isEnabled());
    EXPECT_EQ(ctl().grpM_Tape->title(), QStringLiteral("音合使用可"));
    EXPECT_FALSE(buttonsEnabled());

    writeTape(QStringLiteral(
        "ご乗車ありがとうございます,0,0\r\n次は、停留所2です。,1,0\r\n次は、停留所3です。,1,0\r\n"));
    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_TRUE(buttonsEnabled());
    EXPECT_EQ(routeState().CurrentIndex, 0);

    ctl().cmdTapeNext->click(); // line 1: no step
    EXPECT_EQ(routeState().CurrentIndex, 0);
    ctl().cmdTapeNext->click(); // line 2: steps to stop 2
    EXPECT_EQ(routeState().CurrentIndex, 1);
    EXPECT_TRUE(
        testsupport::widgets(panel()).ChimeiCtl->accessibleName().endsWith(QStringLiteral("停留所2")));
    ctl().cmdTapeNext->click();
    // At the last line further presses say nothing, but its step flag still moves the board.
    ctl().cmdTapeNext->click();
    EXPECT_EQ(routeState().CurrentIndex, 3);
    EXPECT_EQ(said,
              QStringList({QStringLiteral("ご乗車ありがとうございます"),
                           QStringLiteral("次は、停留所2です。"), QStringLiteral("次は、停留所3です。")}));

    // "戻し" from line 3 to line 2 (step flag 1) steps the board back.
    ctl().cmdTapeBack->click();
    EXPECT_EQ(routeState().CurrentIndex, 2);
    EXPECT_EQ(said.last(), QStringLiteral("次は、停留所2です。"));
}

TEST_F(AnnouncementTest, DisplayClearLocksTheGroupAndRestoreFollowsSpeechAvailability)
{
    writeTape(QStringLiteral("a,0,0\r\n"));
    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("1"));
    // Check1 toggles: one click clears the display, the next restores it.
    ctl().Check1->click();
    EXPECT_FALSE(ctl().grpM_Tape->isEnabled());
    ctl().Check1->click();
    EXPECT_TRUE(ctl().grpM_Tape->isEnabled());

    // A failed load disables the group; restoring the display enables it again all the same.
    writeTape(QStringLiteral("a,notanumber,0\r\n"));
    // Setting the same route again loads the rewritten file, whose second field is not a number.
    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_FALSE(ctl().grpM_Tape->isEnabled());
    ctl().Check1->click();
    ctl().Check1->click();
    EXPECT_TRUE(ctl().grpM_Tape->isEnabled());
}

TEST_F(AnnouncementTest, PreAnnouncementSoundsUseTheirChannels)
{
    const QString always = boardtest::writeWav(folder, QStringLiteral("always.wav"));
    const QString flag1 = boardtest::writeWav(folder, QStringLiteral("flag1.wav"));
    options().txtSelectSound[3]->setText(always);
    options().txtSelectSound[4]->setText(flag1);
    options().Option2[2]->setChecked(true);
    takeOptions();
    writeTape(QStringLiteral("a,0,1\r\nb,0,1\r\n"));
    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("1"));
    clearSoundLog();
    ctl().cmdTapeNext->click();
    ctl().cmdTapeNext->click();
    EXPECT_EQ(opensOn(QStringLiteral("S3")), QStringList({always, always}));
    ctl().cmdTapeBack->click();
    EXPECT_EQ(opensOn(QStringLiteral("S2")), QStringList{flag1});
}

class NoSpeechTest : public AnnouncementTest {
protected:
    void SetUp() override
    {
        engineAvailable = false;
        AnnouncementTest::SetUp();
        // The engine is asked for at its first use; here at once.
        board->tape().StartPendingSpeech();
    }
};

TEST_F(NoSpeechTest, GroupStaysDisabledWithItsCaption)
{
    EXPECT_FALSE(ctl().grpM_Tape->isEnabled());
    EXPECT_EQ(ctl().grpM_Tape->title(), QStringLiteral("音合使用不可"));
    writeTape(QStringLiteral("a,0,0\r\n"));
    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_FALSE(ctl().grpM_Tape->isEnabled());
    // With an engine this pair of clicks enables the group even after a failed load. Without one
    // it must stay disabled.
    ctl().Check1->click();
    ctl().Check1->click();
    EXPECT_FALSE(ctl().grpM_Tape->isEnabled());
}

} // namespace

#include "sound/Mixer.h"
#include "sound/mdlSndAPI.h"

namespace {

// The real engine: with the demo announcements loaded, "送り" puts speech on the board's mixer.
class RealSpeechTest : public BoardTest {};

TEST_F(RealSpeechTest, NextSpeaksTheDemoRoutesFirstSentence)
{
    const QString demo = QStringLiteral(MIRATOS_BINARY_DIR "/demo");
    options().Text2[0]->setText(demo);
    options().Text2[1]->setText(demo);
    takeOptions();
    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("1"));
    ASSERT_TRUE(board->tape().SpeechAvailable());
    ASSERT_TRUE(ctl().cmdTapeNext->isEnabled());
    ctl().cmdTapeNext->click();
    // Synthesis runs on the engine's thread; its audio reaches the mixer through the event loop.
    const QString alias = QStringLiteral("speech");
    for (int i = 0; i < 500 && !board->sound().mixer().isPlaying(alias); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(board->sound().mixer().isPlaying(alias));
    ctl().cmdTapeStop->click();
    EXPECT_FALSE(board->sound().mixer().isPlaying(alias));
}

} // namespace
