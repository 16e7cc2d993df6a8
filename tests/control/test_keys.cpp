// The board's keys: each row types keys into one of the windows and makes the same presses with
// the mouse on a second, freshly started board; both boards must end alike (sounds sent, digits
// shown, position, fares, name, switches, announcements), and as the row expects. Keys pressed
// inside an operation wait for it, as clicks do.

#include "BoardFixture.h"

#include "control/ControlIndex.h"
#include "control/KeyMap.h"
#include "platform/Cp932.h"
#include "route/RouteData.h"
#include "speech/mdlM_Tape.h"
#include "widgets/ChimeiCtl_DX.h"
#include "TestSupport.h"
#include "PanelWidgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <cstdlib>
#include <functional>

namespace {

namespace yp = platform::yieldpoint;

// What the board and the panel show, and what was sent to the sound channels and the speech engine.
struct Snapshot {
    // Route and section digits joined by a hyphen: "12-3", or just "-" when neither has been
    // entered.
    QString keypad;
    // Counts from 0, so stop 1 of the route is position 0. The default of -1 marks a snapshot that
    // was not filled.
    int position = -1;
    bool cleared = false;
    bool night = false;
    int backlight = -1;
    QString name;
    // Also counted from 0: column 1 of the fare board is cells.value(0).
    QStringList cells;
    QList<bool> enabled; // データ戻し, データ送り, 表示消去
    QStringList said;
    int stops = 0;
    QStringList sounds;
    int scrollSpeed = 0;
    QStringList messages;

    // Compares all fields, so a field added above joins the comparison by itself. PrintTo() below
    // has to be extended by hand.
    bool operator==(const Snapshot &) const = default;
};

// GoogleTest calls this when a comparison of two snapshots fails. Of the sounds it prints only the
// number, so two snapshots that differ just in which files were played print the same text;
// compare the lists themselves in that case.
void PrintTo(const Snapshot &s, std::ostream *os)
{
    QStringList enabled;
    for (bool e : s.enabled)
        enabled << (e ? QStringLiteral("1") : QStringLiteral("0"));
    *os << "keypad \"" << s.keypad.toStdString() << "\" position " << s.position
        << (s.cleared ? " cleared" : "") << (s.night ? " night" : "") << " backlight " << s.backlight
        << " name \"" << s.name.toStdString() << "\" cells [" << s.cells.join(u' ').toStdString()
        << "] enabled " << enabled.join(QString()).toStdString() << " said ["
        << s.said.join(u'|').toStdString() << "] stops " << s.stops << " sounds " << s.sounds.size()
        << " speed " << s.scrollSpeed << " messages [" << s.messages.join(u'|').toStdString() << "]";
}

// A speech engine that records what it is asked to say, and counts the stops.
class Recorder : public SpeechEngine {
public:
    // The engine owns neither target: it writes through pointers into the test fixture, which
    // therefore has to outlive it.
    Recorder(QStringList *said, int *stops)
        : m_said(said)
        , m_stops(stops)
    {
    }
    void Speak(const QString &sentence) override { m_said->append(sentence); }
    void Stop() override { ++*m_stops; }
    qint32 Status() const override { return 0; }
    void ShowVoiceDialog(QWidget *, const QString &) override {}

private:
    QStringList *m_said;
    int *m_stops;
};

struct Press {
    int key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// The state a row starts from, made the same way on both boards.
enum class Start {
    Fresh,        // nothing set yet
    RouteSet,     // route 12 from section 1 set on the keypad, announcements loaded
    ListsInFront, // the list picker in front, route 12 section 1 chosen in its lists
    NoSpeech,     // as RouteSet, without a speech engine
};

enum class Window { Control, Panel };

// The rows use designated initialisers, which C++ accepts only in the order of declaration, so a
// new member must be placed where the rows can name it in sequence. A row that gives no start or
// window begins with the route set and types into the control panel.
struct KeyRow {
    const char *name;
    Start start = Start::RouteSet;
    Window window = Window::Control;
    // The control that has the focus when the keys are typed (the keys go to it); none: the window.
    std::function<QWidget *(frmCtl &)> focus = {};
    // Done on both boards before the keys and the clicks.
    std::function<void(frmCtl &)> prepare = {};
    QList<Press> keys = {};
    // The mouse's way to the same: the controls clicked, in order.
    QList<std::function<QWidget *(frmCtl &)>> clicks = {};
    // Called without a check, unlike focus and prepare, so each row has to supply it; calling an
    // empty std::function throws.
    std::function<void(const Snapshot &)> expect;
};

// Makes GoogleTest describe a row by its name instead of dumping its bytes.
void PrintTo(const KeyRow &row, std::ostream *os)
{
    *os << row.name;
}

QWidget *keyOf(frmCtl &c, int index)
{
    // Indexes 0 to 9 are the digits, 10 is the route key and 11 the section key.
    return c.CommandButton1[static_cast<std::size_t>(index)];
}

std::function<QWidget *(frmCtl &)> key(int index)
{
    // Returns a lookup and not a widget: the table is built before there is a board, and each row
    // goes through two boards, so the widget can only be fetched when the click is due.
    return [index](frmCtl &c) { return keyOf(c, index); };
}

const std::function<QWidget *(frmCtl &)> kRouteKey = key(10);
const std::function<QWidget *(frmCtl &)> kSectionKey = key(11);
const std::function<QWidget *(frmCtl &)> kKeypadReset = [](frmCtl &c) -> QWidget * { return c.Command1[1]; };
// Null until the list picker has been to the front, so only rows that start with the lists in
// front can click it.
const std::function<QWidget *(frmCtl &)> kListsReset = [](frmCtl &c) -> QWidget * { return c.Command1[0]; };
const std::function<QWidget *(frmCtl &)> kForward = [](frmCtl &c) -> QWidget * { return c.Command2[1]; };
const std::function<QWidget *(frmCtl &)> kBack = [](frmCtl &c) -> QWidget * { return c.Command2[0]; };
const std::function<QWidget *(frmCtl &)> kClear = [](frmCtl &c) -> QWidget * { return c.Check1; };
const std::function<QWidget *(frmCtl &)> kNight = [](frmCtl &c) -> QWidget * { return c.Check2; };
const std::function<QWidget *(frmCtl &)> kTapeNext = [](frmCtl &c) -> QWidget * { return c.cmdTapeNext; };
const std::function<QWidget *(frmCtl &)> kTapeBack = [](frmCtl &c) -> QWidget * { return c.cmdTapeBack; };
const std::function<QWidget *(frmCtl &)> kTapeStop = [](frmCtl &c) -> QWidget * { return c.cmdTapeStop; };
std::function<QWidget *(frmCtl &)> light(int index)
{
    // Index 0 is off, 1 is ON1 and 2 is ON2, matching F5, F6 and F7.
    return [index](frmCtl &c) -> QWidget * { return c.Option4[static_cast<std::size_t>(index)]; };
}

// Stop s of the route shows column k as 10 * s + k (boardtest::numberedStops).
QString fare(int stop, int cell)
{
    // fare(2, 3) is "23": stop 2, column 3. Both arguments count from 1, while Snapshot::cells
    // counts from 0, so that fare is found in cells.value(2).
    return QString::number(10 * stop + cell);
}

// Runs a board with known sounds, a five-stop route 12 and three announcements, and can replace it
// by a fresh one within a test. restart() gives the new board, begin() brings it to a starting
// state and empties the records, then type() or click() act on it and snapshot() reads the result.
class KeyTest : public BoardTest {
protected:
    // The sound files are written once and used again by each board that restart() makes. The base
    // class's SetUp() is not called here, because startBoard() does it.
    void SetUp() override
    {
        sounds = testsupport::tempFolder();
        routeSound = boardtest::writeWav(sounds, QStringLiteral("route.wav"));
        keySound = boardtest::writeWav(sounds, QStringLiteral("key.wav"));
        stepSound = boardtest::writeWav(sounds, QStringLiteral("step.wav"));
        startBoard(true);
    }

    void TearDown() override
    {
        stopBoard();
        BoardTest::TearDown();
    }

    // The hook of a test refers to that test's local variables. It is removed before the board is
    // taken down, so that no yield point reached from then on can call it.
    void stopBoard() { platform::setYieldHook({}); }

    // Installs the factory only. It reads the speech flag when the board asks for an engine, and a
    // null result stands for a machine without speech.
    void prepareBoard(Board &b) override
    {
        b.tape().setEngineFactory([this]() -> std::unique_ptr<SpeechEngine> {
            if (!speech)
                return nullptr;
            return std::make_unique<Recorder>(&said, &stops);
        });
    }

    void startBoard(bool withSpeech)
    {
        // Set before the base class builds the board, because the engine factory looks at this
        // flag.
        speech = withSpeech;
        BoardTest::SetUp();
        options().Text2[1]->setText(folder);
        options().txtSelectSound[0]->setText(routeSound);
        options().txtSelectSound[1]->setText(keySound);
        options().txtSelectSound[7]->setText(stepSound);
        // The texts filled in above count only once the options are taken over, so this comes
        // after the last of them.
        takeOptions();
        // Five stops with fares from fare(): stop 1 shows 11 in column 1, stop 2 shows 21.
        boardtest::writeRoute(folder, QStringLiteral("12"), boardtest::numberedStops(5));
        QFile tape(folder + QStringLiteral("/12tp.csv"));
        ASSERT_TRUE(tape.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Three announcements in CP932 with CRLF line ends. The first has 0 in its second field
        // and is spoken without a step; the other two have 1 there and move the board by one stop
        // when announced. The position checks in the announcement rows depend on these values.
        tape.write(platform::toCp932(QStringLiteral("案内1,0,0\r\n案内2,1,0\r\n案内3,1,0\r\n")));
        tape.close();
        ctl().show();
        panel().show();
        // The platform activates each window as it is shown, after this returns: wait for that,
        // so that the control panel is active (and can take the focus) in every case, the first
        // of a test program too.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel()));
        QApplication::setActiveWindow(&ctl());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&ctl()));
    }

    // Replaces the board in the middle of a test. The records are emptied after the old board is
    // gone, so a last call to its engine while it is taken down cannot leak into the new board's
    // counts.
    void restart(bool withSpeech)
    {
        stopBoard();
        BoardTest::TearDown();
        said.clear();
        stops = 0;
        startBoard(withSpeech);
    }

    void click(QWidget *w)
    {
        // The keypad's keys are trimmed to a rounded region; their centre is inside it.
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    }

    // Goes round several times, since handling one event may post others that are delivered only
    // in a later round.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    void type(QWidget *to, const Press &p)
    {
        // A full click, press and release, sent straight to the given widget, whichever one has
        // the focus.
        QTest::keyClick(to, static_cast<Qt::Key>(p.key), p.modifiers);
        settle();
    }

    // Brings a freshly started board to the row's starting state. What this takes, in sounds,
    // speech, stops and messages, is wiped at the end, so a snapshot holds only the effects of the
    // keys or clicks that follow.
    void begin(Start start)
    {
        switch (start) {
        case Start::Fresh: break;
        case Start::RouteSet:
        case Start::NoSpeech: setRouteOnKeypad(QStringLiteral("12"), QStringLiteral("1")); break;
        case Start::ListsInFront:
            // Brings the picker to the front and chooses by row: rows 1 and 2 make route 12, and
            // row 1 of the last list is section 1. The reset is left to the test, so the route is
            // chosen but not yet set.
            ctl().Frame1_DblClick(1);
            ctl().List2[3]->setCurrentRow(1);
            ctl().List2[4]->setCurrentRow(2);
            ctl().List3[2]->setCurrentRow(1);
            break;
        }
        settle();
        clearSoundLog();
        said.clear();
        stops = 0;
        messages.clear();
    }

    // Takes everything by value, so the result stays valid when restart() destroys the board it
    // was read from and empties the records.
    Snapshot snapshot()
    {
        Snapshot s;
        s.keypad = ctl().Label2[0]->text() + QLatin1Char('-') + ctl().Label2[2]->text();
        s.position = routeState().CurrentIndex;
        s.cleared = ctl().Check1->isChecked();
        s.night = ctl().Check2->isChecked();
        s.backlight = ctl().selectedBacklight();
        s.name = testsupport::widgets(panel()).ChimeiCtl->accessibleName();
        s.cells = cellTexts();
        s.enabled = {ctl().Command2[0]->isEnabled(), ctl().Command2[1]->isEnabled(),
                     ctl().Check1->isEnabled()};
        s.said = said;
        s.stops = stops;
        s.sounds = soundLog();
        s.scrollSpeed = ctl().HScrollValue(0);
        s.messages = messages.texts();
        return s;
    }

    QString sounds, routeSound, keySound, stepSound;
    // Owned by the fixture and not by the engine, so the records can still be read and reset when
    // a board and its engine are replaced.
    QStringList said;
    int stops = 0;
    bool speech = true;
};

class KeyTable : public KeyTest, public ::testing::WithParamInterface<KeyRow> {};

TEST_P(KeyTable, KeysDoWhatTheirClicksDo)
{
    const KeyRow &row = GetParam();

    // SetUp() has already started a board, but always with speech. Starting again gives the row
    // the engine it asks for, and gives both halves of the test the same history.
    restart(row.start != Start::NoSpeech);
    begin(row.start);
    if (row.prepare)
        row.prepare(ctl());
    // Without a focus entry the keys go to the window itself. With one they go to that control,
    // which really takes the focus first, so its own key handling competes with the board's.
    QWidget *to = row.window == Window::Control ? static_cast<QWidget *>(&ctl()) : &panel();
    if (row.focus) {
        to = row.focus(ctl());
        to->setFocus(Qt::TabFocusReason);
    }
    for (const Press &p : row.keys)
        type(to, p);
    const Snapshot byKeys = snapshot();

    restart(row.start != Start::NoSpeech);
    begin(row.start);
    if (row.prepare)
        row.prepare(ctl());
    // Each control is looked up only when its turn comes, on the second board. The row's window
    // and focus play no part here: the clicks always go to the control panel's own controls.
    for (const auto &control : row.clicks) {
        click(control(ctl()));
        settle();
    }
    const Snapshot byClicks = snapshot();

    // Equality alone would also hold if keys and clicks were wrong in the same way, or both did
    // nothing. The row's own expectation on the key board rules that out.
    EXPECT_EQ(byKeys, byClicks);
    row.expect(byKeys);
}

// Qt sets this modifier on keys of the numeric keypad, which sets the keypad's 4 and Enter apart
// from those of the main block.
const Qt::KeyboardModifiers kKeypad = Qt::KeypadModifier;

// One row for each behaviour. An empty list of clicks means that the second board is only brought
// to the starting state, so the keys are expected to change nothing.
const KeyRow kRows[] = {
    // The keypad.
    {.name = "RouteAndSectionDigits",
     .start = Start::Fresh,
     .keys = {{Qt::Key_R}, {Qt::Key_1}, {Qt::Key_2}, {Qt::Key_S}, {Qt::Key_3}},
     .clicks = {kRouteKey, key(1), key(2), kSectionKey, key(3)},
     .expect =
         [](const Snapshot &s) {
             EXPECT_EQ(s.keypad, QStringLiteral("12-3"));
             // Five keys, R, 1, 2, S and 3, and five sounds: the route and section keys click just
             // as the digits do.
             EXPECT_EQ(s.sounds.filter(QStringLiteral("key.wav")).size(), 5) << "one key sound per key";
         }},
    {.name = "NumericKeypadDigitsSlashAndStar",
     .start = Start::Fresh,
     .keys = {{Qt::Key_Slash, kKeypad},
              {Qt::Key_4, kKeypad},
              {Qt::Key_5, kKeypad},
              {Qt::Key_Asterisk, kKeypad},
              {Qt::Key_6, kKeypad}},
     .clicks = {kRouteKey, key(4), key(5), kSectionKey, key(6)},
     .expect = [](const Snapshot &s) { EXPECT_EQ(s.keypad, QStringLiteral("45-6")); }},
    {.name = "DigitsBeyondTheDisplayAreDropped",
     .start = Start::Fresh,
     .keys = {{Qt::Key_R}, {Qt::Key_1}, {Qt::Key_2}, {Qt::Key_3}, {Qt::Key_4}, {Qt::Key_5}, {Qt::Key_6}},
     .clicks = {kRouteKey, key(1), key(2), key(3), key(4), key(5), key(6)},
     .expect = [](const Snapshot &s) { EXPECT_EQ(s.keypad, QStringLiteral("12345-")); }},
    {.name = "EnterSetsTheRoute",
     .start = Start::Fresh,
     .keys = {{Qt::Key_R}, {Qt::Key_1}, {Qt::Key_2}, {Qt::Key_S}, {Qt::Key_1}, {Qt::Key_Return}},
     .clicks = {kRouteKey, key(1), key(2), kSectionKey, key(1), kKeypadReset},
     .expect =
         [](const Snapshot &s) {
             EXPECT_EQ(s.position, 0);
             EXPECT_EQ(s.name, QStringLiteral("停留所1"));
             // Stop 1, column 1: "11".
             EXPECT_EQ(s.cells.value(0), fare(1, 1));
             EXPECT_EQ(s.enabled, QList<bool>({true, true, true}));
             EXPECT_EQ(s.sounds.filter(QStringLiteral("route.wav")).size(), 1) << "the route sound";
         }},
    {.name = "NumericKeypadEnterSetsTheRoute",
     .start = Start::Fresh,
     .keys = {{Qt::Key_Slash, kKeypad},
              {Qt::Key_1, kKeypad},
              {Qt::Key_2, kKeypad},
              {Qt::Key_Asterisk, kKeypad},
              {Qt::Key_2, kKeypad},
              {Qt::Key_Enter, kKeypad}},
     .clicks = {kRouteKey, key(1), key(2), kSectionKey, key(2), kKeypadReset},
     .expect =
         [](const Snapshot &s) {
             EXPECT_EQ(s.name, QStringLiteral("停留所2")) << "section 2 starts at stop 2";
             EXPECT_EQ(s.cells.value(0), QString()) << "section 2: cell 1 stays blank";
             // Column 2 of stop 2, which is "22". The columns keep their numbers when the route
             // starts at a later section; they do not move up to fill the blank.
             EXPECT_EQ(s.cells.value(1), fare(2, 2));
         }},
    {.name = "AllKeysOnTheDisplayPanel",
     .start = Start::Fresh,
     .window = Window::Panel,
     .keys = {{Qt::Key_R},
              {Qt::Key_1},
              {Qt::Key_2},
              {Qt::Key_S},
              {Qt::Key_1},
              {Qt::Key_Return},
              {Qt::Key_Right},
              {Qt::Key_N},
              {Qt::Key_F6}},
     .clicks = {kRouteKey, key(1), key(2), kSectionKey, key(1), kKeypadReset, kForward, kNight, light(1)},
     .expect =
         [](const Snapshot &s) {
             // Enter leaves the board at position 0 and Right takes it to 1, so the route was set
             // from the display panel before the step.
             EXPECT_EQ(s.position, 1);
             EXPECT_TRUE(s.night);
             EXPECT_EQ(s.backlight, 1);
         }},
    {.name = "ListsInFrontEnterResetsFromTheLists",
     .start = Start::ListsInFront,
     .keys = {{Qt::Key_Return}},
     .clicks = {kListsReset},
     .expect =
         [](const Snapshot &s) {
             EXPECT_EQ(s.name, QStringLiteral("停留所1"));
             // No message box: the choice made in the lists was accepted as it stood.
             EXPECT_EQ(s.messages, QStringList());
         }},
    {.name = "ListsInFrontKeypadKeysAreBehindThem",
     .start = Start::ListsInFront,
     .keys = {{Qt::Key_R}, {Qt::Key_1}, {Qt::Key_S}, {Qt::Key_2}},
     .clicks = {},
     .expect =
         [](const Snapshot &s) {
             // Both halves of the keypad display are still empty, and no key sound was sent
             // either.
             EXPECT_EQ(s.keypad, QStringLiteral("-"));
             EXPECT_TRUE(s.sounds.isEmpty());
         }},
    // Stepping.
    {.name = "RightSteps",
     .keys = {{Qt::Key_Right}},
     .clicks = {kForward},
     .expect =
         [](const Snapshot &s) {
             EXPECT_EQ(s.position, 1);
             EXPECT_EQ(s.name, QStringLiteral("停留所2"));
             // Stop 2, column 1: "21" in place of the "11" shown at stop 1.
             EXPECT_EQ(s.cells.value(0), fare(2, 1));
             EXPECT_EQ(s.sounds.filter(QStringLiteral("step.wav")).size(), 1) << "the step sound";
         }},
    {.name = "SpaceSteps",
     .keys = {{Qt::Key_Space}, {Qt::Key_Space}},
     .clicks = {kForward, kForward},
     .expect = [](const Snapshot &s) { EXPECT_EQ(s.position, 2); }},
    {.name = "LeftStepsBack",
     .keys = {{Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_Left}},
     .clicks = {kForward, kForward, kBack},
     .expect = [](const Snapshot &s) { EXPECT_EQ(s.name, QStringLiteral("停留所2")); }},
    {.name = "SteppingBeforeARouteDoesNothing",
     .start = Start::Fresh,
     .keys = {{Qt::Key_Right}, {Qt::Key_Space}, {Qt::Key_Left}},
     .clicks = {kForward, kForward, kBack},
     .expect =
         [](const Snapshot &s) {
             EXPECT_EQ(s.position, 0);
             EXPECT_EQ(s.name, QString());
             // Not even the step sound is sent while there is no route.
             EXPECT_TRUE(s.sounds.isEmpty());
         }},
    // Display clear and late-night fare.
    {.name = "CClearsTheDisplay",
     .keys = {{Qt::Key_C}},
     .clicks = {kClear},
     .expect =
         [](const Snapshot &s) {
             EXPECT_TRUE(s.cleared);
             EXPECT_EQ(s.name, QString());
             EXPECT_EQ(s.cells.value(0), QString());
         }},
    {.name = "DeleteTwiceRestoresIt",
     .keys = {{Qt::Key_Delete}, {Qt::Key_Delete}},
     .clicks = {kClear, kClear},
     .expect =
         [](const Snapshot &s) {
             EXPECT_FALSE(s.cleared);
             EXPECT_EQ(s.name, QStringLiteral("停留所1"));
         }},
    {.name = "AClearedBoardDoesNotStep",
     .keys = {{Qt::Key_C}, {Qt::Key_Right}},
     .clicks = {kClear, kForward},
     .expect =
         [](const Snapshot &s) {
             EXPECT_TRUE(s.cleared);
             EXPECT_EQ(s.position, 0);
             // In the order back, forward, clear: a cleared board blocks both step buttons but
             // leaves the clear switch usable, since that is the way back.
             EXPECT_EQ(s.enabled, QList<bool>({false, false, true}));
         }},
    {.name = "ClearBeforeARouteDoesNothing",
     .start = Start::Fresh,
     .keys = {{Qt::Key_C}},
     .clicks = {kClear},
     .expect = [](const Snapshot &s) { EXPECT_FALSE(s.cleared); }},
    {.name = "NDoublesTheNextStop",
     .keys = {{Qt::Key_N}, {Qt::Key_Right}},
     .clicks = {kNight, kForward},
     .expect =
         [](const Snapshot &s) {
             EXPECT_TRUE(s.night);
             // Stop 2 shows 23 in column 3, and the late-night fare doubles it to 46.
             EXPECT_EQ(s.cells.value(2), QString::number(2 * (20 + 3)));
         }},
    {.name = "NTwiceIsPlainAgain",
     .keys = {{Qt::Key_N}, {Qt::Key_N}, {Qt::Key_Right}},
     .clicks = {kNight, kNight, kForward},
     .expect = [](const Snapshot &s) { EXPECT_EQ(s.cells.value(2), fare(2, 3)); }},
    // Backlight.
    {.name = "F7ChoosesOn2",
     .keys = {{Qt::Key_F7}},
     .clicks = {light(2)},
     .expect = [](const Snapshot &s) { EXPECT_EQ(s.backlight, 2); }},
    {.name = "F6ChoosesOn1",
     .keys = {{Qt::Key_F6}},
     .clicks = {light(1)},
     .expect = [](const Snapshot &s) { EXPECT_EQ(s.backlight, 1); }},
    {.name = "F7ThenF5ChoosesOff",
     .keys = {{Qt::Key_F7}, {Qt::Key_F5}},
     .clicks = {light(2), light(0)},
     .expect = [](const Snapshot &s) { EXPECT_EQ(s.backlight, 0); }},
    // Announcements.
    {.name = "AAnnouncesAndSteps",
     .keys = {{Qt::Key_A}, {Qt::Key_A}},
     .clicks = {kTapeNext, kTapeNext},
     .expect =
         [](const Snapshot &s) {
             EXPECT_EQ(s.said, QStringList({QStringLiteral("案内1"), QStringLiteral("案内2")}));
             // The first announcement leaves the board at position 0, so the single step comes
             // from the second.
             EXPECT_EQ(s.position, 1) << "the second line steps";
         }},
    {.name = "ZGoesBack",
     .keys = {{Qt::Key_A}, {Qt::Key_A}, {Qt::Key_A}, {Qt::Key_Z}},
     .clicks = {kTapeNext, kTapeNext, kTapeNext, kTapeBack},
     .expect =
         [](const Snapshot &s) {
             EXPECT_EQ(s.said.size(), 4);
             EXPECT_EQ(s.said.value(3), QStringLiteral("案内2"));
             EXPECT_EQ(s.position, 1) << "案内2 steps back";
         }},
    {.name = "EscapeStopsSpeaking",
     .keys = {{Qt::Key_A}, {Qt::Key_Escape}},
     .clicks = {kTapeNext, kTapeStop},
     .expect =
         [](const Snapshot &s) {
             EXPECT_EQ(s.said, QStringList({QStringLiteral("案内1")}));
             // begin() set the counter to 0, so one call of Stop() is not enough to pass; there
             // have to be at least two.
             EXPECT_GT(s.stops, 1) << "stopped after the line";
         }},
    {.name = "AnnouncementKeysWithoutSpeechDoNothing",
     .start = Start::NoSpeech,
     .keys = {{Qt::Key_A}, {Qt::Key_Z}, {Qt::Key_Escape}},
     .clicks = {kTapeNext, kTapeBack, kTapeStop},
     .expect =
         [](const Snapshot &s) {
             EXPECT_TRUE(s.said.isEmpty());
             EXPECT_EQ(s.position, 0);
         }},
    // The map wins over the focused control.
    {.name = "SpaceOnTheFocusedNightFareBoxSteps",
     .focus = kNight,
     .keys = {{Qt::Key_Space}},
     .clicks = {kForward},
     .expect =
         [](const Snapshot &s) {
             EXPECT_EQ(s.position, 1);
             // A focused check box toggles on Space by Qt's own rule. Still unchecked, it shows
             // that the key went to the board and not to the box as well.
             EXPECT_FALSE(s.night);
         }},
    {.name = "ArrowsOnTheFocusedScrollBarStep",
     .focus = [](frmCtl &c) -> QWidget * { return c.HScroll1[0]; },
     .keys = {{Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_Left}},
     .clicks = {kForward, kForward, kBack},
     .expect =
         [](const Snapshot &s) {
             // Two steps forward and one back: 0, 1, 2, 1.
             EXPECT_EQ(s.position, 1);
             // Had the scroll bar handled the arrows itself, two to the right and one to the left
             // would have moved it off its value.
             EXPECT_EQ(s.scrollSpeed, 1) << "the bar stays";
         }},
    {.name = "EnterOnTheFocusedSettingsButtonSetsTheRoute",
     .start = Start::Fresh,
     .focus = [](frmCtl &c) -> QWidget * { return c.Command4; },
     .keys = {{Qt::Key_R}, {Qt::Key_1}, {Qt::Key_2}, {Qt::Key_Return}},
     .clicks = {kRouteKey, key(1), key(2), kKeypadReset},
     .expect = [](const Snapshot &s) { EXPECT_EQ(s.name, QStringLiteral("停留所1")); }},
    {.name = "ShiftSpacePressesTheFocusedButton",
     .focus = kClear,
     .keys = {{Qt::Key_Space, Qt::ShiftModifier}},
     .clicks = {kClear},
     .expect = [](const Snapshot &s) { EXPECT_TRUE(s.cleared); }},
    {.name = "ShiftedLettersAreTheSameKeys",
     .start = Start::Fresh,
     .keys = {{Qt::Key_R, Qt::ShiftModifier}, {Qt::Key_7}, {Qt::Key_S, Qt::ShiftModifier}, {Qt::Key_8}},
     .clicks = {kRouteKey, key(7), kSectionKey, key(8)},
     .expect = [](const Snapshot &s) { EXPECT_EQ(s.keypad, QStringLiteral("7-8")); }},
    {.name = "KeysWithCtrlAltOrMetaAreNotTheBoards",
     .keys = {{Qt::Key_Right, Qt::ControlModifier},
              {Qt::Key_C, Qt::AltModifier},
              {Qt::Key_N, Qt::ControlModifier},
              {Qt::Key_F7, Qt::MetaModifier},
              {Qt::Key_1, Qt::ControlModifier}},
     .clicks = {},
     .expect =
         [](const Snapshot &s) {
             // Each of the five keys has an effect when pressed alone, so any change here would
             // mean that its modifier was ignored.
             EXPECT_EQ(s.position, 0);
             EXPECT_FALSE(s.cleared);
             EXPECT_FALSE(s.night);
             EXPECT_EQ(s.backlight, 0);
         }},
    // A disabled window takes no keys, and neither does the other window for it.
    {.name = "ADisabledControlPanelTakesNoKeys",
     .window = Window::Panel,
     .prepare = [](frmCtl &c) { c.setEnabled(false); },
     .keys = {{Qt::Key_Right}, {Qt::Key_C}, {Qt::Key_F6}},
     .clicks = {kForward, kClear, light(1)},
     .expect =
         [](const Snapshot &s) {
             // The keys go to the display panel, which is enabled, so it is the control panel's
             // state that holds them off. On the second board the clicks meet disabled buttons,
             // which ignore them too.
             EXPECT_EQ(s.position, 0);
             EXPECT_FALSE(s.cleared);
             EXPECT_EQ(s.backlight, 0);
         }},
};

// The row's name becomes part of the test's name. GoogleTest accepts only letters, digits and
// underscores there, and no name twice, which binds whoever adds a row.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<KeyRow> &row) {
                             return std::string(row.param.name);
                         });

TEST_F(KeyTest, HoldingAKeyPressesOnce)
{
    begin(Start::RouteSet);
    // Built by hand because QTest::keyClick() cannot mark an event as an auto-repeat.
    const auto send = [this](QEvent::Type type, bool repeat) {
        QKeyEvent event(type, Qt::Key_Right, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(&ctl(), &event);
        settle();
    };
    send(QEvent::KeyPress, false);
    // While a key is held, a repeat arrives as a release and a press, both flagged. Five such
    // pairs follow the real press.
    for (int i = 0; i < 5; ++i) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    send(QEvent::KeyRelease, false);
    // One step for the whole hold. If repeats counted, the six presses would have run the board
    // past stop 2.
    EXPECT_EQ(routeState().CurrentIndex, 1);
    // The step sound's channel agrees: played once, not once for each repeat.
    EXPECT_EQ(playsOn(QStringLiteral("S2")).size(), 1);
}

TEST_F(KeyTest, AShiftSpaceReleasedWithoutShiftStillReachesTheButton)
{
    // The press went to the focused button; its release, whatever the modifiers, goes there too.
    begin(Start::RouteSet);
    ctl().Check1->setFocus(Qt::TabFocusReason);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::ShiftModifier, QStringLiteral(" "));
    QApplication::sendEvent(ctl().Check1, &press);
    // Shift was let go before Space, so this release, taken by itself, looks like the board's own
    // stepping key.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(ctl().Check1, &release);
    settle();
    // Checked and no longer down: the button received both halves of the press. A swallowed
    // release would leave it held down and unchecked.
    EXPECT_TRUE(ctl().Check1->isChecked());
    EXPECT_FALSE(ctl().Check1->isDown());
    // Nor did the plain release step the board.
    EXPECT_EQ(routeState().CurrentIndex, 0);

    // Also after a Space of the board's whose release went to another window.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // Only the press is sent. The board takes it and is left without the release, a state that
    // must not make it claim the next release of Space as its own.
    QApplication::sendEvent(ctl().Check1, &space);
    EXPECT_FALSE(ctl().Check1->isDown()) << "the board took it";
    QApplication::sendEvent(ctl().Check1, &press);
    QApplication::sendEvent(ctl().Check1, &release);
    settle();
    // The second full press toggles the box back from checked to unchecked.
    EXPECT_FALSE(ctl().Check1->isChecked()) << "pressed again";
    EXPECT_FALSE(ctl().Check1->isDown());
}

// A key that arrives while an operation yields waits for it, exactly as a click does: the board
// ends as if the key had come after the operation.
struct Inside {
    // The first key starts an operation that passes the named yield point, where the test types a
    // second key. The id becomes the test's name.
    const char *id;
    const char *point;
    Press first;
};

void PrintTo(const Inside &c, std::ostream *os)
{
    *os << c.id;
}

class KeysInsideOperations : public KeyTest, public ::testing::WithParamInterface<Inside> {};

// Compares two boards for each second key. On one, the first key's operation is finished before
// the second key is typed; on the other, the second key is typed from inside that operation. Equal
// snapshots mean that the held key was neither lost, nor run early, nor run twice.
TEST_P(KeysInsideOperations, WaitForTheOperation)
{
    const Inside &c = GetParam();
    const Press seconds[] = {{.key = Qt::Key_Right}, {.key = Qt::Key_Left}, {.key = Qt::Key_C},
                             {.key = Qt::Key_N},     {.key = Qt::Key_F6},   {.key = Qt::Key_A},
                             {.key = Qt::Key_Return}};
    for (const Press &second : seconds) {
        SCOPED_TRACE(::testing::Message() << c.id << ", then key " << second.key);
        restart(true);
        begin(Start::RouteSet);
        // Moves to stop 2 of 5, so that both Left and Right have a stop to go to.
        type(&ctl(), {Qt::Key_Right});
        type(&ctl(), c.first);
        type(&ctl(), second);
        const Snapshot sequential = snapshot();

        restart(true);
        begin(Start::RouteSet);
        type(&ctl(), {Qt::Key_Right});
        int reached = 0;
        // The hook runs in the middle of the operation, on the same thread, and refers to local
        // variables of this loop; it has to be removed before they go out of scope.
        platform::setYieldHook([&](const QString &point) {
            // The counter rises only when the point matches, because || skips its right side
            // otherwise. The key is therefore typed at the first match alone, even if the
            // operation passes the point several times.
            if (point != QLatin1String(c.point) || reached++ > 0)
                return;
            // Not type(), which would also process events here, within the operation under test.
            QTest::keyClick(&ctl(), static_cast<Qt::Key>(second.key), second.modifiers);
            EXPECT_GT(platform::heldInputCount(), 0) << "held back";
        });
        type(&ctl(), c.first);
        // Removed before the remaining events are handled, since the held key's own operation may
        // pass yield points too.
        platform::setYieldHook({});
        settle();
        // Without this, an operation that never came to the point would compare two boards that
        // had received different keys, and the cause would be hard to see.
        ASSERT_GT(reached, 0) << "the yield point was not reached";
        EXPECT_EQ(platform::heldInputCount(), 0);
        EXPECT_EQ(snapshot(), sequential);
    }
}

// Six points with seven second keys each, so 42 pairs. The first key has to be one whose operation
// really passes the point, or the test stops at its check of the counter.
INSTANTIATE_TEST_SUITE_P(
    YieldPoints, KeysInsideOperations,
    ::testing::Values(
        Inside{.id = "EnterAtTheLampTest", .point = yp::LampTest, .first = {Qt::Key_Return}},
        Inside{.id = "EnterAtTheLampTestPause", .point = yp::LampTestPause, .first = {Qt::Key_Return}},
        Inside{.id = "EnterAtDispData", .point = yp::DispData, .first = {Qt::Key_Return}},
        Inside{.id = "RightAtDispData", .point = yp::DispData, .first = {Qt::Key_Right}},
        Inside{.id = "LeftAtSetChimeiStart", .point = yp::SetChimeiStart, .first = {Qt::Key_Left}},
        Inside{.id = "CAtSetChimeiStart", .point = yp::SetChimeiStart, .first = {Qt::Key_C}}),
    [](const ::testing::TestParamInfo<Inside> &row) { return std::string(row.param.id); });

TEST_F(KeyTest, ToolTipsNameTheKeys)
{
    frmCtl &c = ctl();
    // The list picker's "リセット" is made when the lists first come to the front.
    EXPECT_EQ(c.Command1[0], nullptr);
    // Has to come before the table below, which copies the pointers as it is built; otherwise the
    // entry for Command1[0] would hold null and the loop would dereference it.
    c.Frame1_DblClick(ctlindex::PickerKeypad);
    const struct {
        QWidget *control;
        QString tip;
    } cases[] = {
        {.control = c.CommandButton1[0], .tip = QStringLiteral("キー：0")},
        {.control = c.CommandButton1[7], .tip = QStringLiteral("キー：7")},
        {.control = c.CommandButton1[10], .tip = QStringLiteral("キー：R または /")},
        {.control = c.CommandButton1[11], .tip = QStringLiteral("キー：S または *")},
        {.control = c.Command1[0], .tip = QStringLiteral("キー：Enter")},
        {.control = c.Command1[1], .tip = QStringLiteral("キー：Enter")},
        {.control = c.Command2[1], .tip = QStringLiteral("キー：→ または Space")},
        {.control = c.Command2[0], .tip = QStringLiteral("キー：←")},
        {.control = c.Check1, .tip = QStringLiteral("キー：C または Delete")},
        {.control = c.Check2, .tip = QStringLiteral("キー：N")},
        {.control = c.Option4[0], .tip = QStringLiteral("キー：F5")},
        {.control = c.Option4[1], .tip = QStringLiteral("キー：F6")},
        {.control = c.Option4[2], .tip = QStringLiteral("キー：F7")},
        {.control = c.cmdTapeNext, .tip = QStringLiteral("キー：A")},
        {.control = c.cmdTapeBack, .tip = QStringLiteral("キー：Z")},
        {.control = c.cmdTapeStop, .tip = QStringLiteral("キー：Esc")},
        // Controls without a key keep their own tip or none.
        {.control = c.Check4, .tip = QStringLiteral("整理券プレビューを開きます")},
        {.control = c.Command4, .tip = QString()},
    };
    for (const auto &k : cases)
        EXPECT_EQ(k.control->toolTip(), k.tip) << k.control->accessibleName().toStdString();
}

// The keyboard focus mark shows on every face colour: a dotted frame inside the button that
// stands out from the face, where the button without focus shows the face.
TEST_F(KeyTest, TheFocusMarkShowsOnEveryFace)
{
    // With a route set and announcements loaded, the step and announcement buttons are enabled,
    // which the loop requires before it looks for a focus mark.
    begin(Start::RouteSet);
    const struct {
        const char *name;
        QAbstractButton *button;
    } cases[] = {
        {.name = "yellow データ送り", .button = ctl().Command2[1]},
        {.name = "green 送り", .button = ctl().cmdTapeNext},
        {.name = "grey 表示消去", .button = ctl().Check1},
        {.name = "ON1", .button = ctl().Option4[1]},
        {.name = "settings", .button = ctl().Command4},
    };
    // As after moving the focus with Tab.
    ctl().setAttribute(Qt::WA_KeyboardFocusChange);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.button->isEnabled());
        // Command8 is not among the cases, so the first picture shows the button without focus
        // whatever had it before.
        ctl().Command8->setFocus(Qt::OtherFocusReason);
        const QImage without = c.button->grab().toImage();
        c.button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(c.button->hasFocus());
        // Same button, same state: the focus is the one thing changed between the two pictures.
        const QImage with = c.button->grab().toImage();
        testsupport::saveArtifact(with, QStringLiteral("focus-mark-%1").arg(QString::fromUtf8(c.name)));

        // Along the top and the left of the frame, three pixels in.
        const int face = c.button->palette().color(QPalette::Button).lightness();
        int marked = 0;
        int along = 0;
        const auto look = [&](int x, int y) {
            ++along;
            const QColor before = without.pixelColor(x, y);
            const QColor after = with.pixelColor(x, y);
            // Both conditions are needed. The change leaves out pixels that differ from the face
            // anyway, such as lettering, and the distance demands a visible contrast: on a face of
            // lightness 200 the mark has to be 100 or darker.
            if (before != after && std::abs(after.lightness() - face) >= 100)
                ++marked;
        };
        // Starts and ends four pixels from the edges, which leaves out the corners. A button 80
        // wide gives 72 pixels here, x from 4 to 75.
        for (int x = 4; x < with.width() - 4; ++x)
            look(x, 3);
        for (int y = 4; y < with.height() - 4; ++y)
            look(3, y);
        // At least a third has to be marked, since a dotted frame leaves gaps. Of 94 pixels 32 are
        // enough, while 31 are not, as 3 * 31 is 93. Multiplying avoids the rounding of an integer
        // division.
        EXPECT_GE(marked * 3, along) << marked << " of " << along << " pixels marked";
    }
}

// Looks up each binding by its own key, so two bindings that claim the same key for different
// actions fail here: the lookup can return only one of them.
TEST(KeyMapTable, EveryBindingHasAControlAndANamedKey)
{
    for (const keymap::Binding &b : keymap::bindings()) {
        EXPECT_NE(QString::fromUtf8(b.name), QString());
        EXPECT_EQ(keymap::actionFor(b.key, Qt::NoModifier), b.action) << b.name;
        EXPECT_EQ(keymap::actionFor(b.key, Qt::KeypadModifier), b.action)
            << b.name << " on the numeric keypad";
        // Ctrl takes the key away from the board, whichever binding it is.
        EXPECT_EQ(keymap::actionFor(b.key, Qt::ControlModifier), std::nullopt) << b.name;
    }
    // Shift+Space is left to the focused button, as its way to be pressed from the keyboard while
    // plain Space steps the board.
    EXPECT_EQ(keymap::actionFor(Qt::Key_Space, Qt::ShiftModifier), std::nullopt);
    // Tab stays free for moving the focus.
    EXPECT_EQ(keymap::actionFor(Qt::Key_Tab, Qt::NoModifier), std::nullopt);
    EXPECT_EQ(keymap::actionFor(Qt::Key_F8, Qt::NoModifier), std::nullopt);
}

} // namespace
