/*
 * Sets routes through the control window, from the keypad or from the selection lists, and checks
 * what reaches the route state, the display panel, the message log and the sound log. A test
 * writes numbered .hy3 files into the fixture's folder, fills in the options dialog where it needs
 * other values, and calls takeOptions before setting the route, because route setting works from
 * the copied options. The message log keeps growing between settings, so a test that sets several
 * routes clears it where it needs a fresh count. The lamp test pauses inside route setting, and
 * the later tests hook into that pause to look at the board or to click on it.
 */
#include "BoardFixture.h"

#include "speech/mdlM_Tape.h"

#include "control/ControlIndex.h"
#include "control/Controls.h"
#include "platform/Failure.h"
#include "route/RouteData.h"
#include "widgets/ChimeiCtl_DX.h"
#include "widgets/M_Degit.h"
#include "TestSupport.h"
#include "FakeClock.h"
#include "PanelWidgets.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

using boardtest::numberedStops;
using boardtest::writeRoute;

namespace {

// Just the first line of the message; missingRoute adds the path that was tried.
const QString kM1 = QStringLiteral("指定した系統のデータがありません...");
const QString kM2 = QStringLiteral("指定した系統はデータの数が0(未登録)の可能性があります...");
// Expected when the section does not fit the route: section 10 of a route with 10 stops is already
// refused.
const QString kM3 =
    QStringLiteral("指定した区間はデータの数よりも多いです...\r\n  解決法：正しい区間を入力して下さい.");

// The message for a missing route file names the file it looked for.
QString missingRoute(const QString &path)
{
    // The path is shown with the platform's own separators, so the expected text is converted too;
    // callers can build it with forward slashes.
    return kM1 + QStringLiteral("\r\n") + QDir::toNativeSeparators(path);
}

class RouteSettingTest : public BoardTest {};

// Table-driven: each row sets one route and must produce exactly one message. Route 1 has no file
// on purpose, so its row gets the missing-file text with the full path in it.
TEST_F(RouteSettingTest, RefusalsAndFailuresShowTheirMessages)
{
    // Route 2 exists as a file but holds no stops, which separates the "no data" message from the
    // "no file" one.
    writeRoute(folder, QStringLiteral("2"), {}, 0);
    writeRoute(folder, QStringLiteral("3"), numberedStops(10));
    // With 302 stops the setting fails with the index failure even at section 1, not with the
    // message about too many sections.
    writeRoute(folder, QStringLiteral("4"), numberedStops(302));
    // A folder under a route file's name: the path exists but cannot be read as a file, so the
    // access failure is expected instead of the missing-file text.
    QDir(folder).mkdir(QStringLiteral("5.hy3"));

    // folderText is typed into the route folder option, and text is the whole message expected.
    // Route 3 is good, so its two rows fail for other reasons: section 10 is too high for its 10
    // stops, and then the folder itself does not exist, which gives PathNotFound rather than the
    // missing-file text.
    struct Case {
        QString route, section, folderText, text;
    } cases[] = {
        {.route = QStringLiteral("1"),
         .section = QStringLiteral("1"),
         .folderText = folder,
         .text = missingRoute(folder + QStringLiteral("/1.hy3"))},
        {.route = QStringLiteral("2"), .section = QStringLiteral("1"), .folderText = folder, .text = kM2},
        {.route = QStringLiteral("3"), .section = QStringLiteral("10"), .folderText = folder, .text = kM3},
        {.route = QStringLiteral("4"),
         .section = QStringLiteral("1"),
         .folderText = folder,
         .text = platform::failureDescription(platform::IndexOutOfRange)},
        {.route = QStringLiteral("3"),
         .section = QStringLiteral("1"),
         .folderText = folder + QStringLiteral("/missing"),
         .text = platform::failureDescription(platform::PathNotFound)},
        {.route = QStringLiteral("5"),
         .section = QStringLiteral("1"),
         .folderText = folder,
         .text = platform::failureDescription(platform::PathFileAccessFailure)},
    };
    // The folder differs between rows, so the options are copied again before each setting;
    // clearing the log first makes the count of one belong to this row.
    for (const Case &c : cases) {
        messages.clear();
        options().Text2[0]->setText(c.folderText);
        takeOptions();
        setRouteOnKeypad(c.route, c.section);
        // This has to stop the test on failure, because first() on an empty list is not allowed.
        ASSERT_EQ(messages.entries().size(), 1) << c.route.toStdString();
        const auto &entry = messages.entries().first();
        EXPECT_EQ(entry.text, c.text) << c.route.toStdString();
        EXPECT_EQ(entry.buttons, platform::MsgButtons::Ok);
        EXPECT_TRUE(entry.title.isEmpty() || entry.title == platform::applicationTitle());
    }
}

// A route file or an announcement file that is not a regular file never holds the window: the route
// gets the access failure message, a bad announcement file only leaves its buttons off.
TEST_F(RouteSettingTest, NonFilesInPlaceOfRouteAndAnnouncementFiles)
{
    // Announcement files are looked for in the same folder as the routes, so the number alone
    // pairs 41.hy3 with 41tp.csv.
    options().Text2[1]->setText(folder);
    takeOptions();
    // Each kind uses up two numbers, 40 and 41 for the first, 42 and 43 for the second, so nothing
    // made for one kind is in the way of the next.
    int number = 40;
    for (const testsupport::NotADocument kind : testsupport::kNotDocuments) {
        const std::string what = testsupport::nameOf(kind);
        // The route file itself is not a file.
        const QString badRoute = QString::number(number++);
        ASSERT_TRUE(testsupport::makeNotADocument(kind, folder + QLatin1Char('/') + badRoute +
                                                            QStringLiteral(".hy3")));
        messages.clear();
        {
            // The inner block ends the watchdog as soon as the setting returns, so the time limit
            // covers the setting alone. Opening or reading something like a pipe could otherwise
            // wait forever.
            testsupport::Watchdog watchdog(5000, "route setting with a " + what + " route file");
            setRouteOnKeypad(badRoute, QStringLiteral("1"));
        }
        ASSERT_EQ(messages.entries().size(), 1) << what;
        EXPECT_EQ(messages.entries().first().text,
                  platform::failureDescription(platform::PathFileAccessFailure))
            << what;

        // A good route whose announcement file is not a file: set without a message.
        const QString goodRoute = QString::number(number++);
        // The route file is good here, so a message could come only from the announcement file
        // beside it.
        writeRoute(folder, goodRoute, numberedStops(3));
        ASSERT_TRUE(testsupport::makeNotADocument(kind, folder + QLatin1Char('/') + goodRoute +
                                                            QStringLiteral("tp.csv")));
        messages.clear();
        {
            testsupport::Watchdog watchdog(5000, "route setting with a " + what + " announcement file");
            setRouteOnKeypad(goodRoute, QStringLiteral("1"));
        }
        EXPECT_TRUE(messages.entries().isEmpty()) << what;
        EXPECT_EQ(routeState().StopCount, 3) << what;
    }
}

// Joining the folder and the file name must give the same 7.hy3 whether or not the operator typed
// the closing slash.
TEST_F(RouteSettingTest, FolderWithOrWithoutSeparatorReadsTheSameFile)
{
    writeRoute(folder, QStringLiteral("7"), numberedStops(3));
    for (const QString &text : {folder, folder + QLatin1Char('/')}) {
        messages.clear();
        options().Text2[0]->setText(text);
        takeOptions();
        setRouteOnKeypad(QStringLiteral("7"), QStringLiteral("1"));
        EXPECT_TRUE(messages.entries().isEmpty()) << text.toStdString();
        EXPECT_EQ(routeState().StopCount, 3);
    }
}

// The route display takes five digits and the section display three; further digits are dropped.
// In the key strings K stands for "系統" and S for "区間", and each of them empties its own display
// before the digits that follow.
TEST_F(RouteSettingTest, KeypadLimitsAndTargets)
{
    const QString keySound = boardtest::writeWav(folder, QStringLiteral("key.wav"));
    options().txtSelectSound[1]->setText(keySound);
    takeOptions();

    // Digits before any "系統" or "区間" key go to the section display.
    pressKeys(QStringLiteral("42"));
    EXPECT_EQ(ctl().Label2[2]->text(), QStringLiteral("42"));
    EXPECT_TRUE(ctl().Label2[0]->text().isEmpty());

    // The two presses of "42" have sounded already; without clearing, the count below would be 9
    // instead of 7.
    clearSoundLog();
    pressKeys(QStringLiteral("K123456"));
    // K and six digits make seven presses, but the sixth digit finds the display full and is
    // dropped.
    EXPECT_EQ(ctl().Label2[0]->text(), QStringLiteral("12345"));
    // Every key sounds, also the sixth digit that changes nothing.
    EXPECT_EQ(playsOn(QStringLiteral("S1")).size(), 7);
    // The sound file is opened again for each press, so the log holds the same path seven times.
    EXPECT_EQ(opensOn(QStringLiteral("S1")), QStringList(7, keySound));

    // S first removes the 42 typed earlier, then 9, 8 and 7 fill the three places and the 6 is
    // dropped.
    pressKeys(QStringLiteral("S9876"));
    EXPECT_EQ(ctl().Label2[2]->text(), QStringLiteral("987"));
    EXPECT_EQ(ctl().Label2[0]->text(), QStringLiteral("12345"));

    // "系統" clears its display and selects it again.
    pressKeys(QStringLiteral("K"));
    EXPECT_TRUE(ctl().Label2[0]->text().isEmpty());
    EXPECT_EQ(ctl().Label2[2]->text(), QStringLiteral("987"));
}

// With nothing selected the route text is empty and the section has no number. The setting still
// goes ahead with file 0.hy3 and section 1 instead of refusing.
TEST_F(RouteSettingTest, ListsWithoutSelectionLookForRouteZeroAtSectionOne)
{
    writeRoute(folder, QStringLiteral("0"), numberedStops(4));
    // Double-clicking the keypad's frame brings up the selection lists; Command1[0] then sets the
    // route from the lists, while Command1[1] sets it from the keypad.
    ctl().Frame1_DblClick(ctlindex::PickerKeypad);
    ctl().Command1[0]->click();
    EXPECT_TRUE(messages.entries().isEmpty());
    // The route text stays empty although 0.hy3 was read: the zero is used for finding the file
    // and is not written back.
    EXPECT_EQ(routeState().RouteText, QString());
    EXPECT_EQ(routeState().SectionNumber, 1);
    EXPECT_EQ(routeState().StopCount, 4);
    EXPECT_EQ(routeState().CurrentIndex, 0);
    // The test routes hold 10 s + k for stop s and cell k, so cell 1 at the first stop reads 10 +
    // 1 = 11.
    EXPECT_EQ(testsupport::widgets(panel()).Degit[1]->Value().toInt(), 11);
}

TEST_F(RouteSettingTest, ListSelectionsJoinInOrder)
{
    writeRoute(folder, QStringLiteral("305"), numberedStops(6));
    // One row per list from left to right, and here the row is the digit itself: 0, 0, 3, 0, 5
    // join to "00305", which reads 305.hy3.
    const int route[5] = {0, 0, 3, 0, 5};
    ctl().Frame1_DblClick(ctlindex::PickerKeypad);
    for (int i = 0; i < 5; ++i)
        ctl().List2[i]->setCurrentRow(route[i]);
    // Only the last section list selected: section "4".
    ctl().List3[2]->setCurrentRow(4);
    ctl().Command1[0]->click();
    EXPECT_TRUE(messages.entries().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(routeState().RouteText, QStringLiteral("00305"));
    // The two section lists without a selection add nothing, so the text is "4". The position
    // counts from 0, which makes section 4 index 3.
    EXPECT_EQ(routeState().SectionNumber, 4);
    EXPECT_EQ(routeState().CurrentIndex, 3);
}

// A selection in a route list plays sound 1 and one in a section list plays sound 0. The log keeps
// the order of playing, so swapped sounds would show.
TEST_F(RouteSettingTest, ListClicksPlayTheirOwnSounds)
{
    const QString resetSound = boardtest::writeWav(folder, QStringLiteral("reset.wav"));
    const QString routeSound = boardtest::writeWav(folder, QStringLiteral("route.wav"));
    options().txtSelectSound[0]->setText(routeSound);
    options().txtSelectSound[1]->setText(resetSound);
    takeOptions();
    ctl().Frame1_DblClick(ctlindex::PickerKeypad);
    ctl().List2[1]->setCurrentRow(3);
    ctl().List3[0]->setCurrentRow(2);
    EXPECT_EQ(opensOn(QStringLiteral("S1")), (QStringList{resetSound, routeSound}));
}

// The section is brought into 1 to 300 before it is compared with the route's stops. "000"
// therefore becomes 1 and is accepted, while "999" becomes 300 and is then refused for a route of
// 5 stops, with 300 left in the state.
TEST_F(RouteSettingTest, SectionsAreClamped)
{
    writeRoute(folder, QStringLiteral("1"), numberedStops(5));
    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("000"));
    EXPECT_EQ(routeState().SectionNumber, 1);
    EXPECT_TRUE(messages.entries().isEmpty());

    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("999"));
    EXPECT_EQ(routeState().SectionNumber, 300);
    EXPECT_EQ(messages.texts(), QStringList{kM3});

    // Both sides of the upper limit: 301 is the first value brought down, and 300 passes
    // unchanged. Both are still too high for 5 stops, but only the stored number matters here.
    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("301"));
    EXPECT_EQ(routeState().SectionNumber, 300);
    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("300"));
    EXPECT_EQ(routeState().SectionNumber, 300);
}

TEST_F(RouteSettingTest, LeadingZerosNameTheFileButStayInTheRouteText)
{
    writeRoute(folder, QStringLiteral("12"), numberedStops(3));
    // The announcements of route 12, in a folder named without its separator; a file named as the
    // folder's name and the route's run together would be read if the separator were left out.
    const QString tapeFolder = testsupport::tempFolder() + QStringLiteral("/announcements");
    ASSERT_TRUE(QDir().mkpath(tapeFolder));
    for (const auto &[path, line] :
         {std::pair{tapeFolder + QStringLiteral("/12tp.csv"), "route12,0,0\r\n"},
          std::pair{tapeFolder + QStringLiteral("12tp.csv"), "no separator,0,0\r\n"}}) {
        // The file object goes out of scope at the end of each pass, which flushes and closes the
        // file before route setting reads it.
        QFile tape(path);
        ASSERT_TRUE(tape.open(QIODevice::WriteOnly));
        tape.write(line);
    }
    options().Text2[1]->setText(tapeFolder);
    options().Check3[2]->setChecked(true);
    // The list counts from 0 and the cells from 1, so index 6 puts the route number into cell 7,
    // the one read at the end.
    options().Combo4[2]->setCurrentIndex(6);
    takeOptions();

    setRouteOnKeypad(QStringLiteral("00012"), QStringLiteral("1"));
    EXPECT_TRUE(messages.entries().isEmpty());
    EXPECT_EQ(routeState().RouteText, QStringLiteral("00012"));
    EXPECT_EQ(routeState().StopCount, 3);
    // The announcements are those of route 12 in the announcement folder.
    ASSERT_EQ(board->tape().GetTapeCount(), 1);
    EXPECT_EQ(board->tape().TapeData().front().Text, QStringLiteral("route12"));
    // The route-number digit shows the text as entered (a 3-position cell shows its last three).
    EXPECT_EQ(testsupport::widgets(panel()).Degit[7]->Value().toString(), QStringLiteral("00012"));
}

// A refused setting has already stored the new route text and section, but the stops, cells and
// name view still belong to the route before. The test pins down both halves, and that stepping
// works on with the mixture.
TEST_F(RouteSettingTest, RefusedFileLeavesTheBoardAsItWas)
{
    writeRoute(folder, QStringLiteral("1"), numberedStops(5));
    writeRoute(folder, QStringLiteral("2"), {}, 0);
    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("2"));
    // Section 2 starts at stop 2 and one step forward shows stop 3, so the board is away from the
    // starting stop when the refusals come.
    ctl().Command2[1]->click();
    const QList<QVariant> before = cellValues();
    const QString nameBefore = testsupport::widgets(panel()).ChimeiCtl->accessibleName();
    // The rendered picture is compared as well, since a redraw could change the view without
    // changing its name.
    const QImage viewBefore = testsupport::widgets(panel()).ChimeiCtl->renderView();
    ASSERT_EQ(nameBefore, QStringLiteral("停留所3"));

    // A refusal after the route and section took their new values.
    setRouteOnKeypad(QStringLiteral("2"), QStringLiteral("4"));
    EXPECT_EQ(messages.texts(), QStringList{kM2});
    EXPECT_EQ(cellValues(), before);
    EXPECT_EQ(testsupport::widgets(panel()).ChimeiCtl->accessibleName(), nameBefore);
    EXPECT_EQ(testsupport::widgets(panel()).ChimeiCtl->renderView(), viewBefore);
    EXPECT_TRUE(ctl().Command2[0]->isEnabled());
    EXPECT_EQ(routeState().RouteText, QStringLiteral("2"));
    EXPECT_EQ(routeState().SectionNumber, 4);

    // A missing file too; stepping then goes on along the old route from cell 4 on.
    messages.clear();
    setRouteOnKeypad(QStringLiteral("9"), QStringLiteral("4"));
    EXPECT_EQ(messages.texts(), QStringList{missingRoute(folder + QStringLiteral("/9.hy3"))});
    EXPECT_EQ(cellValues(), before);
    // The old route steps from stop 3 to stop 4, but the section is now the 4 typed with the
    // refused routes. Cell 4 is written with 10 * 4 + 4 = 44, while cell 3 lies below the section
    // and keeps its value; the list counts from 0, so before[2] is cell 3.
    ctl().Command2[1]->click();
    EXPECT_EQ(testsupport::widgets(panel()).ChimeiCtl->accessibleName(), QStringLiteral("停留所4"));
    EXPECT_EQ(testsupport::widgets(panel()).Degit[4]->Value().toInt(), 44);
    EXPECT_EQ(testsupport::widgets(panel()).Degit[3]->Value(), before[2])
        << "cells below the section are not written";
}

TEST_F(RouteSettingTest, ButtonsAreEnabledOnlyBySuccess)
{
    EXPECT_FALSE(ctl().Command2[0]->isEnabled());
    EXPECT_FALSE(ctl().Command2[1]->isEnabled());
    EXPECT_FALSE(ctl().Check1->isEnabled());
    // 1.hy3 does not exist yet, so this setting is refused and must leave the buttons disabled.
    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_FALSE(ctl().Command2[1]->isEnabled());
    writeRoute(folder, QStringLiteral("1"), numberedStops(2));
    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_TRUE(ctl().Command2[0]->isEnabled());
    EXPECT_TRUE(ctl().Command2[1]->isEnabled());
    EXPECT_TRUE(ctl().Check1->isEnabled());
}

TEST_F(RouteSettingTest, LampTestLightsEverythingAndHidesThePrefix)
{
    writeRoute(folder, QStringLiteral("1"), numberedStops(4));
    options().Combo6->setCurrentIndex(2);
    takeOptions();
    // Prefix mode 2 is set on the view directly, so that the pause can show whether the notice
    // hides the prefix and puts the mode back.
    testsupport::widgets(panel()).ChimeiCtl->setTsugiwaMode(2);

    bool seen = false;
    QStringList values;
    QStringList expected;
    QString nameDuringPause;
    int modeDuringPause = -1;
    // This runs inside route setting, whenever the fake clock yields. It is the one moment when
    // the lamp test can be seen, because the cells hold the stop's values again once the setting
    // returns.
    clock.onYield = [&] {
        const auto &pauses = clock.pauses();
        // Takes the first painting wait and nothing after it; a later yield would overwrite the
        // captured values with those of the finished board.
        if (seen || pauses.isEmpty() || pauses.last().kind != platform::FakeClock::Kind::WaitPainting)
            return;
        seen = true;
        for (int i = 1; i <= 23; ++i) {
            values << testsupport::widgets(panel()).Degit[i]->Value().toString();
            // A lit cell shows an 8 in each of its positions, so a cell with Keta 3 is expected to
            // read "888".
            expected << QString(testsupport::widgets(panel()).Degit[i]->Keta(), QLatin1Char('8'));
        }
        nameDuringPause = testsupport::widgets(panel()).ChimeiCtl->accessibleName();
        modeDuringPause = testsupport::widgets(panel()).ChimeiCtl->TsugiwaMode();
    };
    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("2"));

    ASSERT_TRUE(seen);
    EXPECT_EQ(values, expected);
    EXPECT_EQ(nameDuringPause, QStringLiteral("系統選別中"));
    EXPECT_EQ(modeDuringPause, 2) << "the prefix mode is restored right after the notice";

    // One pass of event processing before the pause, then the three-second painting wait.
    QList<int> waits;
    for (const auto &pause : clock.pauses())
        if (pause.kind == platform::FakeClock::Kind::WaitPainting)
            waits << pause.ms;
    EXPECT_EQ(waits, QList<int>{3000});

    // Afterwards: cells below the section read 0, the stop shows with its prefix (not entry 1).
    EXPECT_EQ(testsupport::widgets(panel()).Degit[1]->Value().toInt(), 0);
    // Section 2 starts at stop 2, so cell 2 reads 10 * 2 + 2 = 22, while cell 1 lies below the
    // section and reads 0.
    EXPECT_EQ(testsupport::widgets(panel()).Degit[2]->Value().toInt(), 22);
    EXPECT_EQ(testsupport::widgets(panel()).ChimeiCtl->accessibleName(), QStringLiteral("次は停留所2"));
}

TEST_F(RouteSettingTest, TicketDateFollowsTheDateOption)
{
    writeRoute(folder, QStringLiteral("1"), numberedStops(3));
    // A day above 12 makes a swap of month and day show up in the expected text.
    clock.setNow(QDateTime(QDate(2026, 12, 19), QTime(8, 0)));
    options().Option4[1]->setChecked(true);
    takeOptions();
    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_EQ(ctl().TicketDate, QStringLiteral("12-19-2026"));

    // The third option uses the label's text as it stands, slashes included. The clock still says
    // 2026, so a date taken from it would not match.
    options().Option4[2]->setChecked(true);
    options().Label10->setText(QStringLiteral("2024/03/07"));
    takeOptions();
    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_EQ(ctl().TicketDate, QStringLiteral("2024/03/07"));
}

TEST_F(RouteSettingTest, RouteSoundPlaysEvenWhenTheFileIsMissing)
{
    const QString routeSound = boardtest::writeWav(folder, QStringLiteral("route.wav"));
    options().txtSelectSound[0]->setText(routeSound);
    takeOptions();
    // Nothing has been typed and no route file exists, so this setting must fail; the sound is
    // played all the same.
    ctl().Command1[1]->click();
    EXPECT_EQ(opensOn(QStringLiteral("S1")), QStringList{routeSound});
    // An empty keypad asks for route 0.
    EXPECT_EQ(messages.texts(), QStringList{missingRoute(folder + QStringLiteral("/0.hy3"))});
}

} // namespace

namespace {

// A control pressed during the lamp test runs once route setting has shown its stop, so the board
// never mixes two stops: the name, the fares and the position belong to the same one.
TEST_F(RouteSettingTest, AClickDuringTheLampTestRunsAfterTheStopIsShown)
{
    // Section 3 of 5 stops starts at index 2, which leaves room for one step either way: forward
    // ends at 3 and back at 1.
    writeRoute(folder, QStringLiteral("1"), numberedStops(5));
    // The keypad keeps route 1 and section 3, so each later click on Command1[1] repeats the same
    // setting without typing.
    pressKeys(QStringLiteral("K1S3"));
    ctl().Command1[1]->click(); // the first setting enables the stepping buttons
    ASSERT_TRUE(ctl().Command2[1]->isEnabled());

    // point names the yield at which the click is made, and control is called at that moment to
    // find the widget.
    struct Case {
        const char *name;
        std::function<QWidget *()> control;
        const char *point;
        int position; // where the board stands afterwards
        bool cleared; // "表示消去" down afterwards
    } cases[] = {
        {.name = "データ送り in the pause",
         .control = [this] { return ctl().Command2[1]; },
         .point = platform::yieldpoint::LampTestPause,
         .position = 3,
         .cleared = false},
        {.name = "データ戻し in the pause",
         .control = [this] { return ctl().Command2[0]; },
         .point = platform::yieldpoint::LampTestPause,
         .position = 1,
         .cleared = false},
        {.name = "データ送り before the pause",
         .control = [this] { return ctl().Command2[1]; },
         .point = platform::yieldpoint::LampTest,
         .position = 3,
         .cleared = false},
        {.name = "データ送り as the stop is shown",
         .control = [this] { return ctl().Command2[1]; },
         .point = platform::yieldpoint::DispData,
         .position = 3,
         .cleared = false},
        {.name = "表示消去 in the pause",
         .control = [this] { return ctl().Check1; },
         .point = platform::yieldpoint::LampTestPause,
         .position = 2,
         .cleared = true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // While "表示消去" is down the display is blank and stepping is disabled, so it is released
        // before the next row starts.
        if (ctl().Check1->isChecked())
            ctl().Check1->click();
        bool pressed = false;
        // The hook refers to this pass's local variables, so it is taken out again right after the
        // setting, before they go away.
        platform::setYieldHook([&](const QString &point) {
            if (pressed || point != QLatin1String(c.point))
                return;
            // Set before the click, so that a yield reached from inside the click cannot press a
            // second time.
            pressed = true;
            QWidget *w = c.control();
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        });
        ctl().Command1[1]->click();
        platform::setYieldHook({});
        // Without this a yield point that was never reached would leave the row checking an
        // ordinary setting.
        ASSERT_TRUE(pressed);
        // Route setting has finished with the starting stop; the click has not run yet.
        EXPECT_EQ(routeState().CurrentIndex, 2);
        EXPECT_EQ(testsupport::widgets(panel()).ChimeiCtl->accessibleName(), QStringLiteral("停留所3"));
        // The held-back click is carried out here; up to this line the board must still show stop
        // 3.
        QCoreApplication::processEvents();

        EXPECT_EQ(routeState().CurrentIndex, c.position);
        EXPECT_EQ(ctl().Check1->isChecked(), c.cleared);
        // A blanked board has no stop to compare, so this row ends after checking the empty name
        // and the disabled step button.
        if (c.cleared) {
            EXPECT_TRUE(testsupport::widgets(panel()).ChimeiCtl->accessibleName().isEmpty());
            EXPECT_FALSE(ctl().Command2[1]->isEnabled());
            continue;
        }
        // Stop s has column k = 10 s + k.
        const int stop = c.position + 1;
        EXPECT_EQ(testsupport::widgets(panel()).ChimeiCtl->accessibleName(),
                  QStringLiteral("停留所%1").arg(stop));
        // The cells start at 3 because that is the section set. For position 3 the stop is 4, so
        // cell 3 must read 43 and cell 23 must read 63; a cell left from another stop would be off
        // by a multiple of 10.
        for (int k = 3; k <= 23; ++k)
            EXPECT_EQ(testsupport::widgets(panel()).Degit[k]->Value().toInt(), 10 * stop + k) << "cell " << k;
        EXPECT_TRUE(ctl().Command2[1]->isEnabled());
    }
}

} // namespace
