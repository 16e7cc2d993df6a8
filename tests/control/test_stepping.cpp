/*
 * Walks a small route stop by stop with the "データ戻し" and "データ送り" buttons and checks what the panel
 * and the sound channels make of it. A test sets its options in the dialog, takes them over,
 * writes a route file and sets the route on the keypad, then clicks and reads back the current
 * index, the shown name, the fare cells or the sound log. The order matters, because setting the
 * route empties the sound log and draws the first stop with the options taken so far. In the made
 * stops, column k of stop s holds 10 * s + k unless a test overwrites it, so cell 1 reads 11 at
 * stop 1 and 21 at stop 2.
 */
#include "BoardFixture.h"

#include "speech/mdlM_Tape.h"

#include "control/Controls.h"
#include "route/RouteData.h"
#include "widgets/ChimeiCtl_DX.h"
#include "widgets/M_Degit.h"
#include "TestSupport.h"
#include "PanelWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using boardtest::numberedStops;
using boardtest::writeRoute;

namespace {

class SteppingTest : public BoardTest {
protected:
    // Sets route 1 made of the given stops at the section.
    void setRoute(const QList<TestStop> &stops, const QString &section)
    {
        // The file has to be there before the keys are pressed, since the keypad setting is what
        // reads the route.
        writeRoute(folder, QStringLiteral("1"), stops);
        setRouteOnKeypad(QStringLiteral("1"), section);
        // A message here means the route was refused. The assertion ends this helper but not the
        // calling test, so later failures in the same test may just follow from this one.
        ASSERT_TRUE(messages.entries().isEmpty()) << messages.texts().join(u'|').toStdString();
        // Drops what the route setting itself logged, so that the tests count the sounds of their
        // own steps from zero.
        clearSoundLog();
    }
    // The name display reports its text, prefix included, as its accessible name. A cleared
    // display gives an empty string.
    QString shownName() { return testsupport::widgets(panel()).ChimeiCtl->accessibleName(); }
};

// Checks both ends of a four-stop route. A step that cannot move has to leave the index, the sound
// log and, at the first stop, the cells untouched.
TEST_F(SteppingTest, BoundsAreSilent)
{
    const QString chime = boardtest::writeWav(folder, QStringLiteral("step.wav"));
    options().txtSelectSound[7]->setText(chime);
    takeOptions();
    setRoute(numberedStops(4), QStringLiteral("3"));

    // Back from entry 3 to entry 1, each step with its sound.
    ctl().Command2[0]->click();
    ctl().Command2[0]->click();
    // CurrentIndex counts from 0 while the section typed on the keypad counts from 1: section 3
    // starts at index 2, and two steps back end at index 0.
    EXPECT_EQ(routeState().CurrentIndex, 0);
    EXPECT_EQ(shownName(), QStringLiteral("停留所1"));
    EXPECT_EQ(playsOn(QStringLiteral("S2")).size(), 2);

    // At entry 1 "データ戻し" does nothing at all.
    clearSoundLog();
    // A copy of the cell values taken before the click, so that a redraw with different fares
    // would show up as well as a sound.
    const QList<QVariant> before = cellValues();
    ctl().Command2[0]->click();
    EXPECT_EQ(routeState().CurrentIndex, 0);
    EXPECT_TRUE(soundLog().isEmpty());
    EXPECT_EQ(cellValues(), before);

    // Forward to the last stop; one more "データ送り" does nothing.
    for (int i = 0; i < 3; ++i)
        ctl().Command2[1]->click();
    // Three steps from index 0 reach index 3, the last of four stops. The click that follows is
    // the one past the end.
    EXPECT_EQ(routeState().CurrentIndex, 3);
    EXPECT_EQ(shownName(), QStringLiteral("停留所4")) << "no prefix option chosen";
    clearSoundLog();
    ctl().Command2[1]->click();
    EXPECT_EQ(routeState().CurrentIndex, 3);
    EXPECT_TRUE(soundLog().isEmpty());
}

// The step sound goes out on channel S2. A play that blocks until its end is told apart by the "
// wait" suffix of its log entry.
TEST_F(SteppingTest, StepSoundChannelAndWaiting)
{
    const QString chime = boardtest::writeWav(folder, QStringLiteral("step.wav"));
    options().txtSelectSound[7]->setText(chime);
    takeOptions();
    setRoute(numberedStops(4), QStringLiteral("1"));

    ctl().Command2[1]->click();
    // Comparing with the whole list also proves that the one step opened the file once and opened
    // nothing else on this channel.
    EXPECT_EQ(opensOn(QStringLiteral("S2")), QStringList{chime});
    const QStringList plays = playsOn(QStringLiteral("S2"));
    ASSERT_EQ(plays.size(), 1);
    EXPECT_FALSE(plays.first().endsWith(QStringLiteral(" wait"))) << "asynchronous by default";

    // Switches the step sound to waiting play. The log is cleared before the next step, or the
    // earlier play would make the count 2.
    options().Option6[0]->setChecked(true);
    takeOptions();
    clearSoundLog();
    ctl().Command2[1]->click();
    ASSERT_EQ(playsOn(QStringLiteral("S2")).size(), 1);
    EXPECT_TRUE(playsOn(QStringLiteral("S2")).first().endsWith(QStringLiteral(" wait")));
}

// With a flag column chosen, the value in that column of the stop arrived at picks the sound: 1, 2
// and 3 pick sound fields 8, 9 and 10, and the other values tried here (4, 0 and -1) are silent.
TEST_F(SteppingTest, FlagColumnChoosesTheSound)
{
    QStringList sounds;
    // Field k gets the file flag(k - 7).wav, so field 8 holds flag1.wav and field 10 holds
    // flag3.wav. Their paths land in sounds[0] to sounds[2].
    for (int k = 8; k <= 10; ++k) {
        sounds << boardtest::writeWav(folder, QStringLiteral("flag%1.wav").arg(k - 7));
        options().txtSelectSound[k]->setText(sounds.last());
        takeOptions();
    }
    // Field 7 is the sound of a step without a flag column. It is filled here so that playing it
    // by mistake in flag mode would appear in the results.
    options().txtSelectSound[7]->setText(boardtest::writeWav(folder, QStringLiteral("always.wav")));
    options().Option2[1]->setChecked(true);
    options().Combo1->setCurrentIndex(39); // column 40
    takeOptions();

    QList<TestStop> stops = numberedStops(7);
    // One flag per stop. The walk starts on stop 1, so its flag is not met; the six steps arrive
    // at 1, 2, 3, 4, 0 and -1.
    const qint16 flags[7] = {0, 1, 2, 3, 4, 0, -1};
    for (int s = 0; s < 7; ++s)
        stops[s].columns[40] = flags[s];
    setRoute(stops, QStringLiteral("1"));

    QStringList played;
    for (int s = 1; s < 7; ++s) {
        clearSoundLog();
        ctl().Command2[1]->click();
        // Joining the opened files keeps one entry per step: an empty string stands for silence,
        // and two sounds in one step would fail the comparison.
        played << opensOn(QStringLiteral("S2")).join(u',');
        EXPECT_EQ(routeState().CurrentIndex, s) << "the display steps whatever the flag";
    }
    EXPECT_EQ(played, (QStringList{sounds[0], sounds[1], sounds[2], QString(), QString(), QString()}));

    // Stepping back uses the flag of the stop arrived at.
    clearSoundLog();
    // From index 6 the three steps arrive at flags 0, 4 and 3, so just the third sound is heard.
    // Using the flag of the stop being left would meet -1, 0 and 4 and play nothing.
    for (int i = 0; i < 3; ++i)
        ctl().Command2[0]->click();
    EXPECT_EQ(opensOn(QStringLiteral("S2")), QStringList{sounds[2]});
}

// Fares are stored in 16 bits but doubled in a wider type: 16384 becomes 32768 and 20000 becomes
// 40000, both past the 16-bit limit of 32767. The value -1 marks no fare and stays as it is, while
// -5 does become -10.
TEST_F(SteppingTest, LateNightFareDoublesInThirtyTwoBits)
{
    QList<TestStop> stops = numberedStops(3);
    stops[1].columns[1] = 250;
    stops[1].columns[2] = -1;
    stops[1].columns[3] = 0;
    stops[1].columns[4] = 20000;
    stops[1].columns[5] = -5;
    stops[1].columns[6] = 16384;
    setRoute(stops, QStringLiteral("1"));

    ctl().Check2->setChecked(true);
    // Still the fare of stop 1, 10 * 1 + 1. The late-night box takes effect when a stop is next
    // drawn.
    EXPECT_EQ(testsupport::widgets(panel()).Degit[1]->Value().toInt(), 11) << "toggling does not redraw";
    ctl().Command2[1]->click();
    EXPECT_EQ(testsupport::widgets(panel()).Degit[1]->Value().toInt(), 500);
    EXPECT_EQ(testsupport::widgets(panel()).Degit[2]->Value().toInt(), -1);
    EXPECT_EQ(testsupport::widgets(panel()).Degit[3]->Value().toInt(), 0);
    EXPECT_EQ(testsupport::widgets(panel()).Degit[4]->Value().toInt(), 40000);
    EXPECT_EQ(testsupport::widgets(panel()).Degit[4]->shownText(), QStringLiteral("000"))
        << "cut to the cell's three positions";
    EXPECT_EQ(testsupport::widgets(panel()).Degit[5]->Value().toInt(), -10);
    EXPECT_EQ(testsupport::widgets(panel()).Degit[6]->Value().toInt(), 32768);
    EXPECT_EQ(testsupport::widgets(panel()).Degit[1]->shownText().trimmed(), QStringLiteral("500"));

    // Unticking does not redraw either, so the test steps away and back before it expects the
    // plain 250.
    ctl().Check2->setChecked(false);
    ctl().Command2[0]->click();
    ctl().Command2[1]->click();
    EXPECT_EQ(testsupport::widgets(panel()).Degit[1]->Value().toInt(), 250);
}

// Up to four information digits may replace fares, and several may aim at the same cell. The cases
// fix which one wins and run on one board in sequence, so their order matters: the second expects
// cell 1 to hold the 3 that the first left there.
TEST_F(SteppingTest, InformationDigitsOverwriteInTheirOrder)
{
    QList<TestStop> stops = numberedStops(5);
    stops[2].columns[77] = 4321;
    // Section 2 puts cell 1 below the section. No fare is drawn there, so a digit written to it
    // stays until another digit replaces it.
    setRoute(stops, QStringLiteral("2"));

    // Cells are given by their number from 1. The expected list names just the cells worth
    // checking in a case, with their value at entry 3, such as fare 35 in cell 5 or ticket number
    // 103.
    struct Case {
        bool stop, ticket, route, column;
        int stopCell, ticketCell, routeCell, columnCell;
        bool fromZero;
        QList<std::pair<int, QVariant>> expected; // cell, value at entry 3
    } cases[] = {
        // Each digit in its own cell.
        {.stop = true,
         .ticket = true,
         .route = true,
         .column = true,
         .stopCell = 1,
         .ticketCell = 2,
         .routeCell = 3,
         .columnCell = 4,
         .fromZero = false,
         .expected = {{1, 3}, {2, 103}, {3, QStringLiteral("1")}, {4, 4321}, {5, 35}}},
        // Counting from 0; cell 1 lies below the section and keeps the earlier digit.
        {.stop = true,
         .ticket = false,
         .route = false,
         .column = false,
         .stopCell = 9,
         .ticketCell = 1,
         .routeCell = 1,
         .columnCell = 1,
         .fromZero = true,
         .expected = {{9, 2}, {8, 38}, {1, 3}}},
        // Stop number and route number in the same cell: the route number wins.
        {.stop = true,
         .ticket = false,
         .route = true,
         .column = false,
         .stopCell = 1,
         .ticketCell = 1,
         .routeCell = 1,
         .columnCell = 1,
         .fromZero = false,
         .expected = {{1, QStringLiteral("1")}}},
        // Ticket number over the stop number, column over the ticket number.
        {.stop = true,
         .ticket = true,
         .route = false,
         .column = true,
         .stopCell = 6,
         .ticketCell = 6,
         .routeCell = 1,
         .columnCell = 6,
         .fromZero = false,
         .expected = {{6, 4321}}},
    };
    options().Combo4[4]->setCurrentIndex(76); // column 77
    for (const Case &c : cases) {
        options().Check3[0]->setChecked(c.stop);
        options().Check3[1]->setChecked(c.ticket);
        options().Check3[2]->setChecked(c.route);
        options().Check3[3]->setChecked(c.column);
        options().Check3[4]->setChecked(c.fromZero);
        // The combo boxes list cells from 1, so the index is one less than the cell number.
        options().Combo4[0]->setCurrentIndex(c.stopCell - 1);
        options().Combo4[1]->setCurrentIndex(c.ticketCell - 1);
        options().Combo4[2]->setCurrentIndex(c.routeCell - 1);
        options().Combo4[3]->setCurrentIndex(c.columnCell - 1);
        takeOptions();
        // Draws entry 3 directly, counted from 1, instead of stepping there, so each case redraws
        // the same stop.
        ctl().DispData(3);
        for (const auto &[cell, value] : c.expected)
            EXPECT_EQ(testsupport::widgets(panel()).Degit[cell]->Value(), value) << "cell " << cell;
    }
}

TEST_F(SteppingTest, CellsBelowTheSectionKeepTheirZero)
{
    // Section 5 leaves cells 1 to 4 without a fare. Going back to the first stop must not fill
    // them, while cell 5 shows that stop's 15.
    setRoute(numberedStops(8), QStringLiteral("5"));
    for (int i = 0; i < 4; ++i)
        ctl().Command2[0]->click();
    EXPECT_EQ(routeState().CurrentIndex, 0);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(testsupport::widgets(panel()).Degit[i]->Value().toInt(), 0) << i;
    EXPECT_EQ(testsupport::widgets(panel()).Degit[5]->Value().toInt(), 15);
}

TEST_F(SteppingTest, NoFareCellAboveSectionTwentyThree)
{
    // Section 24 is the first one beyond the 23 cells. No fare is drawn at all, but the stop name
    // still has to appear.
    setRoute(numberedStops(30), QStringLiteral("24"));
    for (int i = 1; i <= 23; ++i)
        EXPECT_EQ(testsupport::widgets(panel()).Degit[i]->Value().toInt(), 0) << i;
    EXPECT_EQ(shownName(), QStringLiteral("停留所24"));
}

TEST_F(SteppingTest, PrefixIsNeverShownAtEntryOne)
{
    // Index 1 selects the "次は" prefix.
    options().Combo6->setCurrentIndex(1);
    takeOptions();
    setRoute(numberedStops(4), QStringLiteral("1"));
    EXPECT_EQ(shownName(), QStringLiteral("停留所1"));
    EXPECT_EQ(testsupport::widgets(panel()).ChimeiCtl->TsugiwaMode(), 1)
        << "the mode is set back after the name";
    // The wanted mode is kept here while the first entry is drawn without a prefix, so the next
    // stop can show it again.
    EXPECT_EQ(ctl().SavedTsugiwaMode, 1);
    ctl().Command2[1]->click();
    EXPECT_EQ(shownName(), QStringLiteral("次は停留所2"));
    ctl().Command2[0]->click();
    EXPECT_EQ(shownName(), QStringLiteral("停留所1"));

    // A route started later shows the prefix from its first stop on.
    setRoute(numberedStops(4), QStringLiteral("3"));
    EXPECT_EQ(shownName(), QStringLiteral("次は停留所3"));

    // The option is read at every stop.
    options().Combo6->setCurrentIndex(0);
    takeOptions();
    ctl().Command2[1]->click();
    EXPECT_EQ(shownName(), QStringLiteral("停留所4"));
}

// Clearing the display blanks the panel and locks the controls that would draw on it; releasing it
// draws the current stop afresh with the options of that moment.
TEST_F(SteppingTest, DisplayClearLocksAndRestores)
{
    setRoute(numberedStops(4), QStringLiteral("1"));
    ctl().Command2[1]->click();
    // Started by hand, because otherwise a stopped timer after the clear would prove nothing.
    testsupport::widgets(panel()).Timer1->start();

    ctl().Check1->click();
    ASSERT_TRUE(ctl().Check1->isChecked());
    EXPECT_TRUE(shownName().isEmpty());
    // A cleared cell holds an empty string, which differs from the 0 of a cell that never got a
    // fare.
    for (int i = 1; i <= 23; ++i)
        EXPECT_EQ(testsupport::widgets(panel()).Degit[i]->Value().toString(), QString()) << i;
    for (int i = 1; i <= 23; ++i)
        EXPECT_TRUE(testsupport::widgets(panel()).Degit[i]->shownText().trimmed().isEmpty()) << i;
    EXPECT_FALSE(testsupport::widgets(panel()).Timer1->isActive());
    EXPECT_EQ(testsupport::widgets(panel()).TimeDegit[0]->Value().toString(), QString());
    EXPECT_EQ(testsupport::widgets(panel()).TimeDegit[1]->Value().toString(), QString());
    for (QWidget *w : std::initializer_list<QWidget *>{ctl().Frame1[0], ctl().Frame1[1], ctl().Command2[0],
                                                       ctl().Command2[1], ctl().grpM_Tape, ctl().Frame6})
        EXPECT_FALSE(w->isEnabled()) << w->accessibleName().toStdString();
    // These stay usable during the clear: the clear button itself, the backlight, the options and
    // the version box.
    for (QWidget *w :
         std::initializer_list<QWidget *>{ctl().Check1, ctl().Option4[1], ctl().Command4, ctl().Command8})
        EXPECT_TRUE(w->isEnabled()) << w->accessibleName().toStdString();

    // Options changed meanwhile apply when the stop is shown again.
    options().Check3[0]->setChecked(true);
    // Index 22 is cell 23. After the release that cell shows the stop number 2 in place of the
    // fare 43.
    options().Combo4[0]->setCurrentIndex(22);
    takeOptions();
    ctl().Check1->click();
    ASSERT_FALSE(ctl().Check1->isChecked());
    for (QWidget *w : std::initializer_list<QWidget *>{ctl().Frame1[0], ctl().Frame1[1], ctl().Command2[0],
                                                       ctl().Command2[1], ctl().Frame6})
        EXPECT_TRUE(w->isEnabled()) << w->accessibleName().toStdString();
    // The real speech engine is installed, so the announcement group comes back too.
    EXPECT_TRUE(ctl().grpM_Tape->isEnabled());
    EXPECT_FALSE(testsupport::widgets(panel()).Timer1->isActive()) << "this panel's clock is hidden";
    EXPECT_EQ(shownName(), QStringLiteral("停留所2"));
    EXPECT_EQ(testsupport::widgets(panel()).Degit[1]->Value().toInt(), 21);
    EXPECT_EQ(testsupport::widgets(panel()).Degit[23]->Value().toInt(), 2);
}

TEST_F(SteppingTest, DisplayRestoreStartsAVisibleClockAndAsksForSpeech)
{
    setRoute(numberedStops(2), QStringLiteral("1"));
    // The release restarts the clock timer when the clock cells are visible, so one is shown
    // first.
    testsupport::widgets(panel()).TimeDegit[0]->show();
    QStringList said;
    board->tape().setEngineFactory([&] { return std::make_unique<boardtest::RecordingEngine>(&said); });
    // Makes the engine from the factory just set, so the group's state after the release rests on
    // the recording engine.
    board->tape().InitSpeech();
    ctl().Check1->click();
    ctl().Check1->click();
    EXPECT_TRUE(testsupport::widgets(panel()).Timer1->isActive());
    EXPECT_TRUE(ctl().grpM_Tape->isEnabled());
    testsupport::widgets(panel()).Timer1->stop();
}

TEST_F(SteppingTest, PreviewIsClearedAtEveryStop)
{
    setRoute(numberedStops(3), QStringLiteral("1"));
    // Paints the preview red so that a white pixel after the step proves it was wiped.
    ctl().picSeirikenPrev->image().fill(Qt::red);
    QList<int> drawn;
    ctl().Command2[1]->click();
    EXPECT_EQ(ctl().picSeirikenPrev->image().pixel(10, 10), qRgb(255, 255, 255));
    ctl().hooks.DrawSeirikenPrev = [&](int n) { drawn << n; };
    ctl().Command2[1]->click();
    // The hook gets the number of the stop arrived at, counted from 1: index 2 gives 3. The first
    // step ran before the hook was set and is not in the list.
    EXPECT_EQ(drawn, QList<int>{3});
}

} // namespace
