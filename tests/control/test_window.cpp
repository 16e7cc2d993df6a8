/*
 * Checks the control panel window and its ties to the panel, the options dialog, the settings
 * record and the speech engine, from start-up to shutdown. Most tests work on a started board from
 * the fixture, act on real widgets by clicks, keys or slider actions, and read the effect on the
 * other windows. Modal steps are prepared first: an answer is queued, a hook is set or a timer is
 * posted before the call that would block. Options pass through two stages, as taking them over
 * fills the stored values and SetProp then applies these to the panel.
 */
#include "BoardFixture.h"

#include "speech/mdlM_Tape.h"

#include "companion/Companion.h"
#include "companion/DialogHook.h"
#include "control/ControlIndex.h"
#include "control/Controls.h"
#include "control/SetProp.h"
#include "panel/mdlModelPanel.h"
#include "platform/Failure.h"
#include "platform/Files.h"
#include "route/RouteData.h"
#include "optionsdialog/OptionWidgets.h"
#include "settingsfile/Records.h"
#include "widgets/ChimeiCtl_DX.h"
#include "widgets/M_Degit.h"
#include "TestSupport.h"
#include "FakeClock.h"
#include "MessageBoxRecorder.h"
#include "PanelWidgets.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using boardtest::numberedStops;
using boardtest::writeRoute;

namespace {

// Adds nothing to the board fixture; it gives these tests a suite name of their own.
class WindowTest : public BoardTest {};

// Pins what the operator sees before any route is set: blank fares, numbered labels, window places
// and sizes, and which controls already work.
TEST_F(WindowTest, StartUpState)
{
    // Blank fare cells: value 0 shown as unlit "8"s only.
    for (int i = 1; i <= 23; ++i) {
        // The cell holds a real 0 and still shows nothing lit, so both the value and the shown
        // text are checked.
        EXPECT_EQ(testsupport::widgets(panel()).Degit[i]->Value().toInt(), 0) << i;
        EXPECT_TRUE(testsupport::widgets(panel()).Degit[i]->shownText().trimmed().isEmpty()) << i;
    }
    for (int n = 1; n <= 23; ++n) {
        EXPECT_EQ(testsupport::widgets(panel()).lblSeiriNum[n]->text(),
                  mdlModelPanel::FullWidthNumber(n, false))
            << n;
        EXPECT_FALSE(testsupport::widgets(panel()).lblSeiriNum[n]->isHidden()) << n;
    }
    // The loop compares with the program's own number helper. These two literals fix the actual
    // full-width digits for a one-digit and a two-digit label.
    EXPECT_EQ(testsupport::widgets(panel()).lblSeiriNum[1]->text(), QStringLiteral("１"));
    EXPECT_EQ(testsupport::widgets(panel()).lblSeiriNum[23]->text(), QStringLiteral("２３"));

    // The panel at the top-left corner, the control panel at the bottom-right, both shown.
    EXPECT_TRUE(panel().isVisible());
    EXPECT_TRUE(ctl().isVisible());
    EXPECT_FALSE(options().isVisible());
    EXPECT_EQ(panel().frameGeometry().topLeft(), QPoint(0, 0));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // QRect's bottomRight is the last pixel inside the rectangle, so equal corners mean that the
    // window ends exactly at the screen edge.
    EXPECT_EQ(ctl().frameGeometry().bottomRight(), screen.bottomRight());

    EXPECT_EQ(ctl().windowTitle(), QStringLiteral("集中操作盤"));
    EXPECT_EQ(ctl().size(), QSize(353, 173));
    EXPECT_EQ(panel().windowTitle(), QStringLiteral("ミラトス - 型番:") + platform::programBaseName());
    EXPECT_TRUE(ctl().isLoaded());
    EXPECT_FALSE(panel().mask().isEmpty()) << "the panel is rounded";

    // Stepping and display clear wait for a route; OFF is the backlight. The speech engine
    // starts with the window: its group is usable, its buttons wait for an announcement file.
    EXPECT_FALSE(ctl().Command2[0]->isEnabled());
    EXPECT_FALSE(ctl().Check1->isEnabled());
    EXPECT_TRUE(ctl().Option4[0]->isChecked());
    EXPECT_TRUE(ctl().grpM_Tape->isEnabled());
    EXPECT_EQ(ctl().grpM_Tape->title(), QStringLiteral("音合使用可"));
    EXPECT_FALSE(ctl().cmdTapeNext->isEnabled());
    // The labels repeat the scroll bars' real values: speed starts at 1, its smallest, and the
    // wait at 0.
    EXPECT_EQ(ctl().Label1[0]->text(), QStringLiteral("1"));
    EXPECT_EQ(ctl().Label1[1]->text(), QStringLiteral("0"));
    EXPECT_EQ(ctl().HScrollValue(0), 1);
    EXPECT_EQ(ctl().HScrollValue(1), 0);
    EXPECT_TRUE(ctl().Label2[0]->text().isEmpty());
    EXPECT_TRUE(ctl().Label2[2]->text().isEmpty());
    EXPECT_FALSE(ctl().KeypadOnRoute);
}

// Builds the board by hand, because the LoadSettings callback has to be in place before start()
// runs. The checks inside the callback describe the state at that moment: control panel shown and
// placed, main panel placed but still hidden.
TEST(BoardStartUp, SettingsAreReadLastBeforeThePanelShows)
{
    // The clock and the message recorder are declared before the board, so they are destroyed
    // after it.
    platform::FakeClock clock;
    platform::MessageBoxRecorder messages;
    Board board;
    // Without this flag a callback that was never called would let its inner checks pass
    // unnoticed.
    bool called = false;
    board.LoadSettings = [&](Board &b) {
        called = true;
        EXPECT_TRUE(b.control().isVisible());
        EXPECT_TRUE(b.control().isLoaded());
        EXPECT_FALSE(b.optionsDialog().isVisible());
        EXPECT_FALSE(b.panel().isVisible());
        EXPECT_EQ(b.panel().pos(), QPoint(0, 0));
        EXPECT_EQ(b.control().frameGeometry().bottomRight(),
                  QGuiApplication::primaryScreen()->geometry().bottomRight());
        // The options dialog is hooked to the board already.
        b.optionsDialog().Check1->setChecked(false);
        // Taking the options over and applying them hides the labels while the panel is still
        // invisible, so its first appearance already has the loaded settings.
        b.optionsDialog().GetOptionInfo(b.optionValues());
        b.optionsDialog().SetProp();
        EXPECT_TRUE(testsupport::widgets(b.panel()).lblSeiriNum[3]->isHidden());
        // Moves the window away from its default corner as a stored position would. The check
        // after start() shows that the default placement does not run again afterwards.
        b.control().move(40, 50);
    };
    board.start();
    EXPECT_TRUE(called);
    EXPECT_TRUE(board.panel().isVisible());
    EXPECT_EQ(board.control().pos(), QPoint(40, 50)) << "the stored position is kept";
    EXPECT_TRUE(messages.entries().isEmpty());
}

// Looks the texts up in the translation context that Qt uses for standard dialog buttons. The test
// asks whether the word is contained, so extra characters around it do not matter.
TEST(BoardApplication, StandardTextsAreJapanese)
{
    Board::prepareApplication(*qApp);
    EXPECT_TRUE(
        QCoreApplication::translate("QPlatformTheme", "Cancel").contains(QStringLiteral("キャンセル")));
    EXPECT_TRUE(QCoreApplication::translate("QPlatformTheme", "&Yes").contains(QStringLiteral("はい")));
    EXPECT_TRUE(QCoreApplication::translate("QPlatformTheme", "&No").contains(QStringLiteral("いいえ")));
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed()) << "only the control panel ends the program";
}

TEST_F(WindowTest, KeysAreRounded)
{
    for (int i = 0; i < 12; ++i) {
        // The mask spans x 2 to 27 and y 2 to 24. The points (1, 1) and (28, 25) lie just outside
        // opposite corners, and (15, 12) lies well inside.
        const QRegion mask = ctl().CommandButton1[i]->mask();
        EXPECT_FALSE(mask.isEmpty()) << i;
        EXPECT_EQ(mask.boundingRect(), QRect(2, 2, 26, 23)) << i;
        EXPECT_TRUE(mask.contains(QPoint(15, 12))) << i;
        EXPECT_FALSE(mask.contains(QPoint(1, 1))) << i;
        EXPECT_FALSE(mask.contains(QPoint(28, 25))) << i;
    }
}

// The "No" path must have no side effects: the window stays, nothing is saved or ended, no channel
// is touched, and the name and the key regions remain.
TEST_F(WindowTest, CloseAnsweredNoChangesNothing)
{
    writeRoute(folder, QStringLiteral("1"), numberedStops(3));
    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("1"));
    // Starts the message list afresh, so that the question is the first and single entry below.
    messages.clear();
    clearSoundLog();
    int saved = 0;
    int ended = 0;
    // Both hooks are replaced by counters. That keeps the test from writing settings or ending the
    // process should the close go through.
    ctl().hooks.SaveSettings = [&] { ++saved; };
    ctl().hooks.EndProgram = [&] { ++ended; };

    // The answer has to be queued before close(), which asks the question and returns only once it
    // is answered.
    messages.queueAnswer(platform::MsgResult::No);
    // QWidget::close() returns false when the window refuses the close event.
    EXPECT_FALSE(ctl().close());
    ASSERT_EQ(messages.entries().size(), 1);
    const auto &ask = messages.entries().first();
    EXPECT_EQ(ask.text, QStringLiteral("ミラトスを終了しますか？"));
    EXPECT_EQ(ask.title, QStringLiteral("ミラトスの終了確認"));
    EXPECT_EQ(ask.icon, platform::MsgIcon::Question);
    EXPECT_EQ(ask.buttons, platform::MsgButtons::YesNo);

    EXPECT_TRUE(ctl().isVisible());
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(soundLog().isEmpty());
    EXPECT_EQ(testsupport::widgets(panel()).ChimeiCtl->accessibleName(), QStringLiteral("停留所1"));
    EXPECT_FALSE(ctl().KeyRegion[0].isEmpty());
}

// Records the shutdown as a list of steps, so that one comparison covers both which steps ran and
// their order.
TEST_F(WindowTest, CloseAnsweredYesShutsDownInOrder)
{
    writeRoute(folder, QStringLiteral("1"), numberedStops(3));
    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("1"));
    // Cleared here so that the entries counted when the engine goes are those of the shutdown.
    clearSoundLog();
    QStringList steps;
    // A speech engine that notes the board's state when it is released.
    class ReleasedEngine : public boardtest::RecordingEngine {
    public:
        using RecordingEngine::RecordingEngine;
        // The destructor body runs before the members are destroyed, so the callback can still be
        // called here. The owner must have set it, since calling an empty std::function throws.
        ~ReleasedEngine() override { released(); }
        std::function<void()> released;
    };
    QStringList said;
    board->tape().setEngineFactory([&]() -> std::unique_ptr<SpeechEngine> {
        auto engine = std::make_unique<ReleasedEngine>(&said);
        // Notes the shown name and the size of the sound log at the moment of release. After a
        // proper clear this reads "ReleaseSpeech::4": an empty name and four closed channels.
        // Released too early, it would read "ReleaseSpeech:停留所1:0".
        engine->released = [&] {
            steps << QStringLiteral("ReleaseSpeech:") +
                         testsupport::widgets(panel()).ChimeiCtl->accessibleName() + QLatin1Char(':') +
                         QString::number(soundLog().size());
        };
        return engine;
    });
    // Makes the engine now. Without an engine there would be no release to note.
    board->tape().InitSpeech();
    ctl().hooks.SaveSettings = [&] { steps << QStringLiteral("SaveSettings"); };
    ctl().hooks.EndProgram = [&] { steps << QStringLiteral("End"); };

    messages.queueAnswer(platform::MsgResult::Yes);
    EXPECT_TRUE(ctl().close());
    // Name cleared and the four channels closed before the speech engine goes, then save, then end.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("ReleaseSpeech::4"), QStringLiteral("SaveSettings"),
                                  QStringLiteral("End")}));
    // The channel aliases are the program's base name followed by S1 to S4, so the expected
    // entries are built from the same base.
    const QString base = platform::programBaseName();
    EXPECT_EQ(soundLog(), (QStringList{QStringLiteral("close ") + base + QStringLiteral("S1"),
                                       QStringLiteral("close ") + base + QStringLiteral("S2"),
                                       QStringLiteral("close ") + base + QStringLiteral("S3"),
                                       QStringLiteral("close ") + base + QStringLiteral("S4")}));
    // The stored regions are emptied at the end, whereas the masks set on the widgets stay, as the
    // check below shows for the first key.
    for (const QRegion &region : ctl().KeyRegion)
        EXPECT_TRUE(region.isEmpty());
    // The keys keep their outline; the panel keeps its shape.
    EXPECT_FALSE(ctl().CommandButton1[0]->mask().isEmpty());
}

// The bars run backwards: the left end is the larger value (2000 for speed, 3000 for wait) and
// moving right lowers it. HScrollValue gives the real value and not the slider position.
TEST_F(WindowTest, ScrollBarsRunFromMinimumOnTheLeft)
{
    ChimeiCtl_DX &chimei = *testsupport::widgets(panel()).ChimeiCtl;
    QScrollBar *speed = ctl().HScroll1[0];
    QScrollBar *wait = ctl().HScroll1[1];

    // Fully left: the minimum, which is the larger value.
    speed->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(ctl().HScrollValue(0), 2000);
    EXPECT_EQ(ctl().Label1[0]->text(), QStringLiteral("2000"));
    EXPECT_EQ(chimei.Speed(), 2000);
    EXPECT_EQ(chimei.ScrollStartWait(), 0) << "both values are sent";

    // A click on the right arrow lowers the value by one.
    speed->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(ctl().HScrollValue(0), 1999);
    speed->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // A page step also moves by one, so 1999 becomes 1998 and not a larger jump.
    EXPECT_EQ(ctl().HScrollValue(0), 1998);

    wait->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(chimei.ScrollStartWait(), 3000);
    EXPECT_EQ(ctl().Label1[1]->text(), QStringLiteral("3000"));
    wait->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(chimei.ScrollStartWait(), 0);
    // The wait was moved last, yet the speed must still be 1998, because a change of either bar
    // sends both values to the display.
    EXPECT_EQ(chimei.Speed(), 1998);

    // Dragging the thumb of the speed bar to the right end gives 1.
    speed->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(ctl().HScrollValue(0), 1);
    EXPECT_EQ(chimei.Speed(), 1);
}

TEST_F(WindowTest, ScrollBarClickOnTheRightArrowLowersTheValue)
{
    QScrollBar *speed = ctl().HScroll1[0];
    // A value in the middle leaves room to move both ways: the right arrow gives 99, and the left
    // one brings 100 back.
    ctl().setHScrollValue(0, 100);
    // The arrow at the bar's right end.
    QTest::mouseClick(speed, Qt::LeftButton, {}, QPoint(speed->width() - 3, speed->height() / 2));
    EXPECT_EQ(ctl().HScrollValue(0), 99);
    QTest::mouseClick(speed, Qt::LeftButton, {}, QPoint(2, speed->height() / 2));
    EXPECT_EQ(ctl().HScrollValue(0), 100);
}

// A restore with default scroll values must leave the display's speed and wait alone, and a
// restore with new ones must reach it. The second half reads the controls back into an empty
// record to show that nothing is lost on the way.
TEST_F(WindowTest, RestoredStartValuesFireNoChange)
{
    ChimeiCtl_DX &chimei = *testsupport::widgets(panel()).ChimeiCtl;
    const qint16 speed = chimei.Speed();
    const qint32 wait = chimei.ScrollStartWait();
    board->optionValues().ctrlDataInfo = CtrlDataInfo{};
    // The position is stored in units of 1/15 pixel: 1500 and 3000 put the window at (100, 200).
    board->optionValues().ctrlDataInfo.CtlLeft = 1500;
    board->optionValues().ctrlDataInfo.CtlTop = 3000;
    ctl().SetCtrlDataInfo();
    EXPECT_EQ(chimei.Speed(), speed);
    EXPECT_EQ(chimei.ScrollStartWait(), wait);
    EXPECT_EQ(ctl().pos(), QPoint(100, 200));

    board->optionValues().ctrlDataInfo.ScrollSpeedValue = 300;
    board->optionValues().ctrlDataInfo.ScrollWaitValue = 1200;
    board->optionValues().ctrlDataInfo.EntryPanel = 1;
    board->optionValues().ctrlDataInfo.PreviewOpen = 1;
    board->optionValues().ctrlDataInfo.NightFare = 1;
    ctl().SetCtrlDataInfo();
    EXPECT_EQ(chimei.Speed(), 300);
    EXPECT_EQ(chimei.ScrollStartWait(), 1200);
    EXPECT_EQ(ctl().PickerMode, 1);
    EXPECT_TRUE(ctl().Check4->isChecked());
    // Restoring PreviewOpen as 1 ticks the box and also widens the window from 353, just as a
    // click on it does.
    EXPECT_EQ(ctl().width(), 594) << "the preview opened";
    EXPECT_TRUE(ctl().Check2->isChecked());

    // Empties the record first, so that the values checked below can come only from the controls.
    board->optionValues().ctrlDataInfo = CtrlDataInfo{};
    ctl().GetCtrlDataInfo();
    const CtrlDataInfo &info = board->optionValues().ctrlDataInfo;
    // The pixel position 100 is turned back into 1500, so saving and loading does not shift the
    // window.
    EXPECT_EQ(info.CtlLeft, 1500);
    EXPECT_EQ(info.CtlTop, 3000);
    EXPECT_EQ(info.ScrollSpeedValue, 300);
    EXPECT_EQ(info.ScrollWaitValue, 1200);
    EXPECT_EQ(info.EntryPanel, 1);
    EXPECT_EQ(info.PreviewOpen, 1);
    EXPECT_EQ(info.NightFare, 1);
}

// A stored value that its control cannot take raises a platform failure. Settings applied before
// that point stay, as nothing is rolled back: with speed 500 and wait 3001, the speed ends at 500
// and the wait keeps its old 0.
TEST_F(WindowTest, RestoredValuesAControlCannotTakeFail)
{
    const struct {
        qint32 speed, wait;
        qint16 entry, preview, night;
        // 70000 does not fit in 16 bits and gives Overflow. 2001 fits, but lies outside the speed
        // bar's 1 to 2000, and gives IndexOutOfRange like the other bad values.
        int code;
        int speedAfter, waitAfter;
    } cases[] = {
        {.speed = 70000,
         .wait = 0,
         .entry = 0,
         .preview = 0,
         .night = 0,
         .code = platform::Overflow,
         .speedAfter = 1,
         .waitAfter = 0},
        {.speed = 2001,
         .wait = 0,
         .entry = 0,
         .preview = 0,
         .night = 0,
         .code = platform::IndexOutOfRange,
         .speedAfter = 1,
         .waitAfter = 0},
        {.speed = 0,
         .wait = 0,
         .entry = 0,
         .preview = 0,
         .night = 0,
         .code = platform::IndexOutOfRange,
         .speedAfter = 1,
         .waitAfter = 0},
        {.speed = 500,
         .wait = 3001,
         .entry = 0,
         .preview = 0,
         .night = 0,
         .code = platform::IndexOutOfRange,
         .speedAfter = 500,
         .waitAfter = 0},
        {.speed = 500,
         .wait = 200,
         .entry = 0,
         .preview = 3,
         .night = 0,
         .code = platform::IndexOutOfRange,
         .speedAfter = 500,
         .waitAfter = 200},
        {.speed = 500,
         .wait = 200,
         .entry = 0,
         .preview = 0,
         .night = 5,
         .code = platform::IndexOutOfRange,
         .speedAfter = 500,
         .waitAfter = 200},
        {.speed = 500,
         .wait = 200,
         .entry = 2,
         .preview = 0,
         .night = 1,
         .code = platform::IndexOutOfRange,
         .speedAfter = 500,
         .waitAfter = 200},
    };
    for (const auto &c : cases) {
        // Puts both bars back to their start values, because the case before may have left its
        // own. The expected values after a failure count on this.
        ctl().setHScrollValue(0, 1);
        ctl().setHScrollValue(1, 0);
        board->optionValues().ctrlDataInfo = CtrlDataInfo{};
        board->optionValues().ctrlDataInfo.ScrollSpeedValue = c.speed;
        board->optionValues().ctrlDataInfo.ScrollWaitValue = c.wait;
        board->optionValues().ctrlDataInfo.EntryPanel = c.entry;
        board->optionValues().ctrlDataInfo.PreviewOpen = c.preview;
        board->optionValues().ctrlDataInfo.NightFare = c.night;
        try {
            ctl().SetCtrlDataInfo();
            // Reached only when the restore did not throw, so a value accepted by mistake fails
            // the test.
            ADD_FAILURE() << "no failure for speed " << c.speed;
        } catch (const platform::Failure &f) {
            EXPECT_EQ(f.code(), c.code) << c.speed;
        }
        // Shows how far the restore got: the speed goes first, then the wait, and both are in
        // place before a bad entry, preview or night value stops it.
        EXPECT_EQ(ctl().HScrollValue(0), c.speedAfter) << c.speed;
        EXPECT_EQ(ctl().HScrollValue(1), c.waitAfter) << c.speed;
    }
    // The greyed state of the late-night box is taken; it doubles nothing.
    board->optionValues().ctrlDataInfo = CtrlDataInfo{};
    board->optionValues().ctrlDataInfo.NightFare = 2;
    ctl().SetCtrlDataInfo();
    // The record's numbers are not those of Qt::CheckState: 1 means ticked and 2 means greyed,
    // while Qt uses 2 for checked and 1 for partially checked. A plain cast between them would
    // swap the two.
    EXPECT_EQ(ctl().Check2->checkState(), Qt::PartiallyChecked);
    ctl().GetCtrlDataInfo();
    EXPECT_EQ(board->optionValues().ctrlDataInfo.NightFare, 2);
}

TEST_F(WindowTest, PickerSwitchBringsTheOtherFrameForward)
{
    // A point inside both frames: the keypad's "8" key, the lists' digit lists.
    const QPoint probe(2 + 60, -4 + 66);
    // Finds the picker in front by taking the topmost child at the probe point and climbing its
    // parents until one of the two frames is met. It returns that frame's index, or -1 if neither
    // is found.
    const auto frontFrame = [&]() -> int {
        QWidget *w = ctl().childAt(probe);
        for (; w != nullptr; w = w->parentWidget()) {
            if (w == ctl().Frame1[0])
                return 0;
            if (w == ctl().Frame1[1])
                return 1;
        }
        return -1;
    };
    EXPECT_EQ(frontFrame(), 1) << "the keypad is in front at first";

    // A double-click on the keypad's background sends it back.
    QTest::mouseDClick(ctl().Frame1[1], Qt::LeftButton, {}, QPoint(5, 100));
    // Mode and frame index run opposite ways: PickerMode 1 means that the lists, Frame1[0], are in
    // front, and mode 0 means the keypad, Frame1[1].
    EXPECT_EQ(ctl().PickerMode, 1);
    EXPECT_EQ(frontFrame(), 0);

    // A double-click on a child of the lists is not the frame's.
    QTest::mouseDClick(ctl().Label6, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(frontFrame(), 0);

    // The double-click goes to the frame's own background near its left edge, clear of the child
    // widgets, so it counts as the frame's and brings the keypad back.
    QTest::mouseDClick(ctl().Frame1[0], Qt::LeftButton, {}, QPoint(3, 150));
    EXPECT_EQ(ctl().PickerMode, 0);
    EXPECT_EQ(frontFrame(), 1);
}

// Opening the preview takes the window from 353 to 594 pixels wide and closing it returns to 353.
// The button's caption and tool tip change each time to describe the next click.
TEST_F(WindowTest, PreviewSwitchWidensAndNarrows)
{
    EXPECT_EQ(ctl().width(), 353);
    ctl().Check4->click();
    EXPECT_EQ(ctl().width(), 600 - 6);
    EXPECT_EQ(ctl().Check4->text(), QStringLiteral("<<"));
    EXPECT_EQ(ctl().Check4->toolTip(), QStringLiteral("整理券プレビューを隠します"));
    EXPECT_TRUE(ctl().picSeirikenPrev->isVisible());
    ctl().Check4->click();
    EXPECT_EQ(ctl().width(), 359 - 6);
    EXPECT_EQ(ctl().Check4->text(), QStringLiteral(">>"));
    EXPECT_EQ(ctl().Check4->toolTip(), QStringLiteral("整理券プレビューを開きます"));
}

TEST_F(WindowTest, VersionBoxDisablesThePanelMeanwhile)
{
    QString shown;
    bool panelEnabled = true;
    // The hook receives the dialog, notes its text and the panel's state, and accepts it, so the
    // click below returns without a user.
    companion::setDialogHook([&](QDialog &dialog) {
        if (auto *label = dialog.findChild<QLabel *>(QStringLiteral("text")))
            shown = label->text();
        panelEnabled = panel().isEnabled();
        dialog.accept();
    });
    ctl().Command8->click();
    // The hook refers to local variables of this test, so it is removed before they go out of
    // scope.
    companion::setDialogHook({});

    const QString expected = QStringLiteral("機種：") + platform::programBaseName() +
                             QStringLiteral("\r\nバージョン：%1.%2.%3  ServiceRelease 1\r\n\r\n")
                                 .arg(MIRATOS_VERSION_MAJOR)
                                 .arg(MIRATOS_VERSION_MINOR)
                                 .arg(MIRATOS_VERSION_PATCH);
    EXPECT_TRUE(ctl().versionText().startsWith(expected)) << ctl().versionText().toStdString();
    // The expected beginning holds three line breaks, so two more must come in the text after it.
    EXPECT_EQ(ctl().versionText().count(QStringLiteral("\r\n")), 5);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.contains(QStringLiteral("ServiceRelease 1")));
    EXPECT_FALSE(panelEnabled);
    EXPECT_TRUE(panel().isEnabled());
}

// Changes the prefix option from inside the modal dialog and checks that the name of the current
// stop is drawn again once the dialog closes.
TEST_F(WindowTest, OptionsButtonShowsTheDialogModallyAndRedrawsTheName)
{
    writeRoute(folder, QStringLiteral("1"), numberedStops(3));
    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("2"));
    ASSERT_EQ(testsupport::widgets(panel()).ChimeiCtl->accessibleName(), QStringLiteral("停留所2"));

    bool sawDisabled = false;
    // The click on the options button does not return while the dialog is open. The timer is
    // therefore posted first and fires inside the dialog's event loop.
    QTimer::singleShot(0, &options(), [&] {
        // Read before the dialog is closed, as both windows are enabled again by the time the
        // click returns.
        sawDisabled = options().isVisible() && !panel().isEnabled() && !ctl().isEnabled();
        options().Combo6->setCurrentIndex(1);
        takeOptions();
        options().Command4->click();
    });
    ctl().Command4->click();
    EXPECT_TRUE(sawDisabled);
    EXPECT_FALSE(options().isVisible());
    EXPECT_TRUE(panel().isEnabled());
    EXPECT_TRUE(ctl().isEnabled());
    // "OK" applied the prefix option; the name was drawn again with it.
    EXPECT_EQ(testsupport::widgets(panel()).ChimeiCtl->TsugiwaMode(), 1);
    EXPECT_EQ(testsupport::widgets(panel()).ChimeiCtl->accessibleName(), QStringLiteral("次は停留所2"));
}

// Gives each colour and selection a value of its own, so that a setting sent to the wrong property
// would show. takeOptions fills the stored values and SetProp brings them to the widgets.
TEST_F(WindowTest, SetPropAppliesTheDialogToTheBoard)
{
    options().Check1->setChecked(false);
    options().Command8[0]->setBackColor(0x00112233);
    options().Command8[1]->setBackColor(0x00445566);
    options().Command8[2]->setBackColor(0x00778899);
    options().Command9[0]->setBackColor(0x00010203);
    options().Command9[1]->setBackColor(0x00040506);
    options().Command9[2]->setBackColor(0x00070809);
    options().Combo3->setCurrentIndex(3);
    options().Check4->setChecked(true);
    options().Combo6->setCurrentIndex(2);
    options().Combo5->setCurrentIndex(1);
    options().Check5->setChecked(true);
    options().Combo2->setCurrentIndex(1);
    options().Command5[2]->setBackColor(0x000000FF);
    takeOptions();
    options().SetProp();

    for (int n = 1; n <= 23; ++n) {
        EXPECT_TRUE(testsupport::widgets(panel()).lblSeiriNum[n]->isHidden()) << n;
        EXPECT_EQ(testsupport::widgets(panel()).Degit[n]->BackColor(), 0x00112233u) << n;
        EXPECT_EQ(testsupport::widgets(panel()).Degit[n]->BaseForeColor(), 0x00445566u) << n;
        EXPECT_EQ(testsupport::widgets(panel()).Degit[n]->DegitForeColor(), 0x00778899u) << n;
    }
    // The clock cells take the digit colour chosen for the fare cells.
    for (M_Degit *clockCell : testsupport::widgets(panel()).TimeDegit)
        EXPECT_EQ(clockCell->DegitForeColor(), 0x00778899u);
    // Style 1 numbers the labels from 0.
    EXPECT_EQ(testsupport::widgets(panel()).lblSeiriNum[1]->text(), QStringLiteral("０"));
    const ChimeiCtl_DX &chimei = *testsupport::widgets(panel()).ChimeiCtl;
    EXPECT_EQ(chimei.BackColor(), 0x00010203u);
    EXPECT_EQ(chimei.ForeColor(), 0x00040506u);
    EXPECT_EQ(chimei.FontMode(), 3);
    EXPECT_TRUE(chimei.FontBold());
    EXPECT_EQ(chimei.TsugiwaMode(), 2);
    EXPECT_EQ(chimei.TsugiwaColor(), 0x00070809u);
    EXPECT_EQ(chimei.TsugiwaFontMode(), 1);
    EXPECT_TRUE(chimei.TsugiwaBold());
    // The labels take the colour of the backlight selected on the control panel (OFF).
    EXPECT_EQ(panel().seiriNumForeColor(1), 0x00FFFFFFu);

    // With ON2 selected, a new ON2 colour shows at the next apply.
    ctl().Option4[2]->click();
    EXPECT_EQ(panel().seiriNumForeColor(5), 0x000000FFu);
    options().Command5[2]->setBackColor(0x0000FF00);
    takeOptions();
    // Taking the options over changes just the stored colour; the labels keep the old one until
    // SetProp runs.
    EXPECT_EQ(panel().seiriNumForeColor(5), 0x000000FFu) << "nothing before the apply";
    options().SetProp();
    EXPECT_EQ(panel().seiriNumForeColor(5), 0x0000FF00u);

    // Labels shown again.
    options().Check1->setChecked(true);
    takeOptions();
    options().SetProp();
    EXPECT_FALSE(testsupport::widgets(panel()).lblSeiriNum[7]->isHidden());
}

TEST_F(WindowTest, SetPropPassesNoSelectionOn)
{
    // Applied without choosing anything, the font lists give -1, Qt's index for no selection. The
    // display keeps that for both font modes.
    options().SetProp();
    const ChimeiCtl_DX &chimei = *testsupport::widgets(panel()).ChimeiCtl;
    EXPECT_EQ(chimei.FontMode(), -1);
    EXPECT_EQ(chimei.TsugiwaFontMode(), -1);
    EXPECT_EQ(chimei.TsugiwaMode(), 0) << "the display stores -1 as 0";
}

// Each button gives the labels the colour stored for its mode. Labels 1 and 23, the two ends of
// the row, stand for the rest.
TEST_F(WindowTest, BacklightButtonsSwitchTheLabelColour)
{
    ctl().Option4[1]->click();
    EXPECT_TRUE(ctl().Option4[1]->isChecked());
    EXPECT_FALSE(ctl().Option4[0]->isChecked());
    EXPECT_EQ(ctl().selectedBacklight(), 1);
    EXPECT_EQ(panel().seiriNumForeColor(1), 0x00C0FFC0u);
    ctl().Option4[0]->click();
    EXPECT_EQ(panel().seiriNumForeColor(23), 0x00FFFFFFu);
    // A load re-applies the selected mode through the same switch, with the colour it read.
    board->optionValues().panelInfo.SeiriNumColorOff = 0x00123456;
    // Runs the switch again for the mode already selected, which is OFF here, so that the newly
    // stored colour reaches the labels without a change of button.
    ctl().Option4_Click(ctl().selectedBacklight());
    EXPECT_EQ(panel().seiriNumForeColor(23), 0x00123456u);
}

TEST_F(WindowTest, EveryControlHasItsCaptionAsAccessibleName)
{
    // The list picker's widgets do not exist until they are built, and the table below takes
    // pointers to some of them.
    ctl().buildListPicker();
    const struct {
        QWidget *w;
        const char *name;
    } named[] = {
        {.w = ctl().Command1[0], .name = "リセット"},
        {.w = ctl().Command1[1], .name = "リセット"},
        {.w = ctl().CommandButton1[7], .name = "7"},
        {.w = ctl().CommandButton1[10], .name = "系統"},
        {.w = ctl().CommandButton1[11], .name = "区間"},
        {.w = ctl().Command2[0], .name = "データ戻し"},
        {.w = ctl().Command2[1], .name = "データ送り"},
        {.w = ctl().Check1, .name = "表示消去"},
        {.w = ctl().Frame2, .name = "バックライト"},
        {.w = ctl().Option4[0], .name = "OFF"},
        {.w = ctl().Option4[1], .name = "ON1"},
        {.w = ctl().Option4[2], .name = "ON2"},
        {.w = ctl().HScroll1[0], .name = "ｽｸﾛｰﾙ速度"},
        {.w = ctl().HScroll1[1], .name = "ｽｸﾛｰﾙ間隔"},
        {.w = ctl().Check2, .name = "深夜料金"},
        {.w = ctl().Command4, .name = "設定..."},
        {.w = ctl().Command8, .name = "ﾊﾞｰｼﾞｮﾝ"},
        {.w = ctl().Check4, .name = ">>"},
        {.w = ctl().grpM_Tape, .name = "音合使用可"},
        {.w = ctl().cmdTapeBack, .name = "戻し"},
        {.w = ctl().cmdTapeNext, .name = "送り"},
        {.w = ctl().cmdTapeStop, .name = "■"},
        {.w = ctl().cmdTapeSet, .name = "調整"},
        {.w = ctl().List2[0], .name = "系　統"},
        {.w = ctl().List3[2], .name = "区間"},
        {.w = ctl().picSeirikenPrev, .name = "整理券プレビュー"},
        {.w = ctl().Label5, .name = "系統設定"},
        {.w = ctl().Label3[0], .name = "ｽｸﾛｰﾙ速度"},
    };
    // Asks the accessibility interface, as a screen reader would, so names derived from a caption
    // and names set explicitly are both covered.
    for (const auto &n : named)
        EXPECT_EQ(QAccessible::queryAccessibleInterface(n.w)->text(QAccessible::Name),
                  QString::fromUtf8(n.name))
            << n.name;

    // The displays read as what they show and say in their description which they are.
    pressKeys(QStringLiteral("K12S3"));
    // Returns name and description together: the name is the value shown, the description says
    // which display it is.
    const auto readout = [](QWidget *w) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        return std::make_pair(a->text(QAccessible::Name), a->text(QAccessible::Description));
    };
    // The keys "K12S3" enter route 12 and section 3, and the two displays report these numbers.
    EXPECT_EQ(readout(ctl().Label2[0]), std::make_pair(QStringLiteral("12"), QStringLiteral("系統")));
    EXPECT_EQ(readout(ctl().Label2[2]), std::make_pair(QStringLiteral("3"), QStringLiteral("区間")));
    ctl().setHScrollValue(1, 250);
    EXPECT_EQ(readout(ctl().Label1[1]), std::make_pair(QStringLiteral("250"), QStringLiteral("ｽｸﾛｰﾙ間隔")));
}

// Assistive tools must see the real values although the slider runs backwards: the range is 1 to
// 2000 and the start value is 1, not the slider's position at the right end.
TEST_F(WindowTest, ScrollBarsReportTheirRealValues)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(ctl().HScroll1[0]);
    ASSERT_NE(a, nullptr);
    QAccessibleValueInterface *v = a->valueInterface();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(a->role(), QAccessible::ScrollBar);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("ｽｸﾛｰﾙ速度"));
    EXPECT_EQ(v->currentValue().toInt(), 1);
    EXPECT_EQ(v->minimumValue().toInt(), 1);
    EXPECT_EQ(v->maximumValue().toInt(), 2000);
    // Setting the value through this interface has to reach the name display just as moving the
    // bar does.
    v->setCurrentValue(640);
    EXPECT_EQ(testsupport::widgets(panel()).ChimeiCtl->Speed(), 640);
    EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("640"));
}

// The list picker's controls are made when the lists first come to the front: they show, its
// button takes the focus only in front, and they come in the tab order where the window shows them, after the
// two picker frames and before the keypad, left to right.
TEST_F(WindowTest, ListPickerMadeLaterShowsAndKeepsItsTabOrder)
{
    // Collects the window's focus chain. The chain is circular, so the walk ends when it arrives
    // at the window again.
    const auto chain = [this] {
        QList<QWidget *> widgets;
        for (QWidget *w = ctl().nextInFocusChain(); w != &ctl(); w = w->nextInFocusChain())
            widgets.append(w);
        return widgets;
    };
    const QList<QWidget *> before = chain();
    // Also keeps the later comparison honest: the chain taken above holds none of the lists'
    // widgets.
    ASSERT_EQ(ctl().List2[0], nullptr) << "made at start although the keypad is in front";

    // Made while behind the keypad: no focus until they come to the front.
    ctl().buildListPicker();
    ASSERT_NE(ctl().List2[0], nullptr);
    EXPECT_EQ(ctl().List2[0]->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(ctl().Command1[0]->focusPolicy(), Qt::NoFocus);
    // Stands for a double-click on the keypad frame, which sends the keypad back and brings the
    // lists to the front.
    ctl().Frame1_DblClick(ctlindex::PickerKeypad);
    EXPECT_NE(ctl().Command1[0]->focusPolicy(), Qt::NoFocus);
    // The digit lists overlap one another: never Tab stops.
    EXPECT_EQ(ctl().List2[0]->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(ctl().List3[2]->focusPolicy(), Qt::NoFocus);
    // isVisibleTo looks at the widgets' own show state up to the window. Widgets added to a parent
    // that is already shown stay hidden until they are shown explicitly.
    for (QWidget *w : {static_cast<QWidget *>(ctl().List2[4]), static_cast<QWidget *>(ctl().List3[0]),
                       static_cast<QWidget *>(ctl().Command1[0]), static_cast<QWidget *>(ctl().Label5)})
        EXPECT_TRUE(w->isVisibleTo(&ctl())) << w->metaObject()->className();

    const QList<QWidget *> after = chain();
    QList<QWidget *> others;
    QList<int> lists;
    // Splits the chain into positions of widgets inside the lists' frame and the remaining
    // widgets. The frame itself belongs to the latter, because it was there before the lists were
    // built.
    for (int i = 0; i < after.size(); ++i) {
        if (after[i] != ctl().Frame1[0] && ctl().Frame1[0]->isAncestorOf(after[i]))
            lists.append(i);
        else
            others.append(after[i]);
    }
    EXPECT_EQ(others, before) << "the other controls keep their order";
    ASSERT_FALSE(lists.isEmpty());
    EXPECT_GT(lists.front(), after.indexOf(ctl().Frame1[1]));
    EXPECT_LT(lists.back(), after.indexOf(ctl().Label9)) << "the lists come before the keypad";
    // Positions without a gap span exactly as many places as there are widgets: 5 to 9, for
    // example, would be 9 - 5 + 1 = 5.
    EXPECT_EQ(lists.back() - lists.front() + 1, lists.size()) << "the lists come together";
    // Checks the left-to-right order pair by pair, so other list widgets may stand between these.
    const QList<QWidget *> order = {ctl().List2[0], ctl().List2[4], ctl().List3[0], ctl().List3[2],
                                    ctl().Command1[0]};
    for (int i = 1; i < order.size(); ++i)
        EXPECT_LT(after.indexOf(order[i - 1]), after.indexOf(order[i])) << i;
}

TEST_F(WindowTest, ControlsSitAtTheirPlaces)
{
    // Needed first, as the geometry of list widgets is read below.
    ctl().buildListPicker();
    // Both picker frames have the same rectangle and cover each other, so the stacking order alone
    // decides which one is seen.
    EXPECT_EQ(ctl().Frame1[0]->geometry(), QRect(2, -4, 133, 175));
    EXPECT_EQ(ctl().Frame1[1]->geometry(), QRect(2, -4, 133, 175));
    EXPECT_EQ(ctl().List2[4]->geometry(), QRect(58, 61, 31, 21));
    EXPECT_EQ(ctl().List3[1]->geometry(), QRect(98, 61, 15, 21));
    EXPECT_EQ(ctl().CommandButton1[0]->geometry(), QRect(22, 121, 30, 27));
    EXPECT_EQ(ctl().CommandButton1[9]->geometry(), QRect(86, 38, 30, 26));
    EXPECT_EQ(ctl().CommandButton1[11]->geometry(), QRect(86, 121, 30, 26));
    EXPECT_EQ(ctl().Command1[1]->geometry(), QRect(22, 150, 92, 21));
    EXPECT_EQ(ctl().Check1->geometry(), QRect(142, 5, 85, 25));
    EXPECT_EQ(ctl().Command2[1]->geometry(), QRect(182, 33, 46, 50));
    EXPECT_EQ(ctl().Frame2->geometry(), QRect(231, 4, 113, 48));
    EXPECT_EQ(ctl().Option4[2]->geometry(), QRect(76, 22, 34, 22));
    EXPECT_EQ(ctl().Frame6->geometry(), QRect(230, 52, 115, 94));
    EXPECT_EQ(ctl().HScroll1[1]->geometry(), QRect(9, 60, 94, 12));
    EXPECT_EQ(ctl().Check2->geometry(), QRect(7, 75, 101, 18));
    EXPECT_EQ(ctl().Command8->geometry(), QRect(286, 150, 58, 20));
    EXPECT_EQ(ctl().Check4->geometry(), QRect(329, 3, 22, 20));
    EXPECT_EQ(ctl().picSeirikenPrev->geometry(), QRect(361, 26, 220, 93));
    EXPECT_EQ(ctl().Combo1->geometry(), QRect(362, 144, 200, 20));
    EXPECT_EQ(ctl().grpM_Tape->geometry(), QRect(139, 84, 86, 85));
    EXPECT_EQ(ctl().cmdTapeSet->geometry(), QRect(44, 62, 38, 20));

    // Colours the operator sees: yellow step buttons and the late-night box.
    const QImage shot = ctl().grab().toImage();
    testsupport::saveArtifact(shot, QStringLiteral("control-panel"));
    // A point inside "データ戻し". Yellow is tested by limits and not by an exact colour: red and green
    // high, blue low.
    const QColor step(shot.pixel(138 + 21, 33 + 25));
    EXPECT_TRUE(step.red() > 200 && step.green() > 200 && step.blue() < 160) << "データ戻し is yellow";
    // A point near the right end of the 101 pixel wide box, mapped to window coordinates because
    // the picture is of the whole window.
    const QPoint night = ctl().Check2->mapTo(&ctl(), QPoint(95, 9));
    EXPECT_EQ(QColor(shot.pixel(night)), QColor(0, 0, 128));
    EXPECT_EQ(QColor(shot.pixel(1, 1)), QColor(Qt::black));
}

} // namespace
