// A second click that arrives while an operation yields to the event loop: at each named yield
// point, every control of the panel is pressed once. The click has to wait for the operation to
// end, so the board ends exactly as if the two had been pressed one after the other, and it always
// shows one stop: its name, its fares and the position all belong together.

#include "BoardFixture.h"

#include "platform/Cp932.h"
#include "route/RouteData.h"
#include "speech/mdlM_Tape.h"
#include "widgets/ChimeiCtl_DX.h"
#include "widgets/M_Degit.h"
#include "TestSupport.h"
#include "PanelWidgets.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <functional>

namespace {

namespace yp = platform::yieldpoint;

// What the board and the panel show after a case.
struct Snapshot {
    int position = -1;
    bool cleared = false;
    bool night = false;
    int backlight = -1;
    QString name;
    QList<QVariant> cells;
    QList<bool> enabled;
    QStringList said;
    QString keypad;

    bool operator==(const Snapshot &o) const
    {
        return position == o.position && cleared == o.cleared && night == o.night &&
               backlight == o.backlight && name == o.name && cells == o.cells && enabled == o.enabled &&
               said == o.said && keypad == o.keypad;
    }
};

void PrintTo(const Snapshot &s, std::ostream *os)
{
    QStringList cells;
    for (const QVariant &v : s.cells)
        cells << v.toString();
    QStringList enabled;
    for (bool e : s.enabled)
        enabled << (e ? QStringLiteral("1") : QStringLiteral("0"));
    *os << "position " << s.position << (s.cleared ? " cleared" : "") << (s.night ? " night" : "")
        << " backlight " << s.backlight << " name \"" << s.name.toStdString() << "\" cells ["
        << cells.join(u' ').toStdString() << "] enabled " << enabled.join(QString()).toStdString() << " said "
        << s.said.size() << " keypad " << s.keypad.toStdString();
}

// The control pressed second, inside the yield.
struct Second {
    const char *name;
    std::function<QWidget *(frmCtl &)> widget;
    QPoint at; // where to click; null: the centre
};

// The operation pressed first, the yield point where the second click arrives, and what the case
// needs beforehand.
struct First {
    const char *id;
    const char *name;
    const char *point;
    std::function<void(class ReentrancyTest &)> prepare;
    std::function<void(class ReentrancyTest &)> act;
};

void PrintTo(const First &f, std::ostream *os)
{
    *os << f.name << " at \"" << f.point << "\"";
}

constexpr int kStops = 6;
constexpr int kSection = 3;

class ReentrancyTest : public BoardTest {
public:
    using BoardTest::clock;
    using BoardTest::ctl;
    using BoardTest::options;
    using BoardTest::panel;
    using BoardTest::takeOptions;

    void click(QWidget *w, QPoint at = {})
    {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.isNull() ? w->rect().center() : at);
    }
    // Lets re-posted input run until nothing is left.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    Snapshot snapshot()
    {
        Snapshot s;
        s.position = routeState().CurrentIndex;
        s.cleared = ctl().Check1->isChecked();
        s.night = ctl().Check2->isChecked();
        s.backlight = ctl().selectedBacklight();
        s.name = testsupport::widgets(panel()).ChimeiCtl->accessibleName();
        s.cells = cellValues();
        for (QWidget *w : lockable())
            s.enabled << w->isEnabled();
        s.said = said;
        s.keypad = ctl().Label2[0]->text() + QLatin1Char('-') + ctl().Label2[2]->text();
        return s;
    }

    // The controls "表示消去" locks, in a fixed order.
    QList<QWidget *> lockable()
    {
        return {ctl().Frame1[0],   ctl().Frame1[1], ctl().Command2[0],
                ctl().Command2[1], ctl().grpM_Tape, ctl().Frame6};
    }

    // The enabled states follow "表示消去", and the board shows one stop (or nothing while cleared).
    void expectWhole(const Snapshot &s)
    {
        for (int i = 0; i < s.enabled.size(); ++i)
            EXPECT_EQ(s.enabled[i], !s.cleared)
                << lockable()[i]->accessibleName().toStdString() << " (" << i << ")";
        if (s.cleared) {
            EXPECT_EQ(s.name, QString());
            for (int i = 0; i < 23; ++i)
                EXPECT_EQ(s.cells[i].toString(), QString()) << "cell " << i + 1;
            return;
        }
        ASSERT_GE(s.position, 0);
        ASSERT_LT(s.position, kStops);
        const route::StopRecord &stop = routeState().table[s.position + 1];
        EXPECT_EQ(s.name, stop.StopName) << "the name of the stop at the position";
        // All fares of one stop, all shown plain or all doubled.
        int plain = 0;
        int doubled = 0;
        for (int i = kSection; i <= 23; ++i) {
            const int v = s.cells[i - 1].toInt();
            plain += v == stop.Columns[i] ? 1 : 0;
            doubled += v == 2 * stop.Columns[i] ? 1 : 0;
        }
        const int written = 23 - kSection + 1;
        EXPECT_TRUE(plain == written || doubled == written)
            << "fares of the stop at the position: " << plain << " plain, " << doubled << " doubled of "
            << written;
    }

    void prepareBoard(Board &b) override
    {
        b.tape().setEngineFactory([this]() -> std::unique_ptr<SpeechEngine> {
            return std::make_unique<boardtest::RecordingEngine>(&said);
        });
    }

    void SetUp() override
    {
        BoardTest::SetUp();
        options().Text2[1]->setText(folder);
        takeOptions();
        QList<TestStop> stops = boardtest::numberedStops(kStops);
        // The starting stop's name is too long for the display, so it scrolls.
        stops[kSection - 1].name = QStringLiteral("市役所前中央通り東口北");
        boardtest::writeRoute(folder, QStringLiteral("1"), stops);
        // Every announcement line steps the board and plays its sound first.
        QFile tape(folder + QStringLiteral("/1tp.csv"));
        ASSERT_TRUE(tape.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QString lines;
        for (int i = 1; i <= 8; ++i)
            lines += QStringLiteral("案内%1,1,1\r\n").arg(i);
        tape.write(platform::toCp932(lines));
        tape.close();
        // Long enough to be still playing when its wait first looks.
        sound = boardtest::writeWav(folder, QStringLiteral("chime.wav"), 800);
        pressKeys(QStringLiteral("K1S%1").arg(kSection));
    }

    void TearDown() override
    {
        platform::setYieldHook({});
        BoardTest::TearDown();
    }

    // The state every case starts from: the route set at its section, the display shown, plain
    // fares, backlight off, no sounds, the announcements at their first line.
    void startState()
    {
        platform::setYieldHook({});
        if (ctl().Check1->isChecked())
            ctl().Check1->click();
        ctl().Check2->setChecked(false);
        ctl().Option4[0]->click();
        for (int k : {3, 4, 7})
            options().txtSelectSound[k]->setText(QString());
        options().Option6[1]->setChecked(true);
        options().Option7[1]->setChecked(true);
        takeOptions();
        pressKeys(QStringLiteral("K1S%1").arg(kSection));
        ctl().Command1[1]->click();
        settle();
        said.clear();
        messages.clear();
        ASSERT_EQ(routeState().CurrentIndex, kSection - 1);
        ASSERT_FALSE(testsupport::widgets(panel()).ChimeiCtl->accessibleName().isEmpty());
    }

    QStringList said;
    QString sound;
};

const Second kSeconds[] = {
    {.name = "データ送り", .widget = [](frmCtl &c) -> QWidget * { return c.Command2[1]; }, .at = {}},
    {.name = "データ戻し", .widget = [](frmCtl &c) -> QWidget * { return c.Command2[0]; }, .at = {}},
    {.name = "表示消去", .widget = [](frmCtl &c) -> QWidget * { return c.Check1; }, .at = {}},
    {.name = "リセット", .widget = [](frmCtl &c) -> QWidget * { return c.Command1[1]; }, .at = {}},
    {.name = "深夜料金", .widget = [](frmCtl &c) -> QWidget * { return c.Check2; }, .at = {8, 9}},
    {.name = "ON1", .widget = [](frmCtl &c) -> QWidget * { return c.Option4[1]; }, .at = {}},
    {.name = "区間 key", .widget = [](frmCtl &c) -> QWidget * { return c.CommandButton1[11]; }, .at = {}},
    {.name = "放送 送り", .widget = [](frmCtl &c) -> QWidget * { return c.cmdTapeNext; }, .at = {}},
    {.name = "放送 戻し", .widget = [](frmCtl &c) -> QWidget * { return c.cmdTapeBack; }, .at = {}},
};

void none(ReentrancyTest &) {}

void pressForward(ReentrancyTest &t)
{
    t.click(t.ctl().Command2[1]);
}

void pressClear(ReentrancyTest &t)
{
    t.click(t.ctl().Check1);
}

void pressReset(ReentrancyTest &t)
{
    t.click(t.ctl().Command1[1]);
}

void pressTapeNext(ReentrancyTest &t)
{
    t.click(t.ctl().cmdTapeNext);
}

void waitedStepSound(ReentrancyTest &t)
{
    t.options().txtSelectSound[7]->setText(t.sound);
    t.options().Option6[0]->setChecked(true);
    t.takeOptions();
}

void waitedTapeSound(ReentrancyTest &t)
{
    // The fixed announcement sound or the line's own, whichever the options choose.
    t.options().txtSelectSound[3]->setText(t.sound);
    t.options().txtSelectSound[4]->setText(t.sound);
    t.options().Option7[0]->setChecked(true);
    t.takeOptions();
}

void clearFirst(ReentrancyTest &t)
{
    t.ctl().Check1->click();
    t.settle();
    ASSERT_TRUE(t.ctl().Check1->isChecked());
}

void scrollFrame(ReentrancyTest &t)
{
    t.clock.advance(16);
    testsupport::widgets(t.panel()).ChimeiCtl->advanceScroll();
}

void scrolling(ReentrancyTest &t)
{
    ASSERT_TRUE(testsupport::widgets(t.panel()).ChimeiCtl->isScrolling());
}

const First kFirsts[] = {
    {.id = "StepAtSetChimeiStart",
     .name = "データ送り",
     .point = yp::SetChimeiStart,
     .prepare = none,
     .act = pressForward},
    {.id = "StepAtSetChimeiDrawn",
     .name = "データ送り",
     .point = yp::SetChimeiDrawn,
     .prepare = none,
     .act = pressForward},
    {.id = "StepAtDispData",
     .name = "データ送り",
     .point = yp::DispData,
     .prepare = none,
     .act = pressForward},
    {.id = "StepAtWaitedSound",
     .name = "データ送り (同期再生)",
     .point = yp::Sound,
     .prepare = waitedStepSound,
     .act = pressForward},
    {.id = "ClearAtSetChimeiStart",
     .name = "表示消去 on",
     .point = yp::SetChimeiStart,
     .prepare = none,
     .act = pressClear},
    {.id = "RestoreAtSetChimeiStart",
     .name = "表示消去 off",
     .point = yp::SetChimeiStart,
     .prepare = clearFirst,
     .act = pressClear},
    {.id = "RestoreAtDispData",
     .name = "表示消去 off",
     .point = yp::DispData,
     .prepare = clearFirst,
     .act = pressClear},
    {.id = "ResetAtSetChimeiStart",
     .name = "リセット",
     .point = yp::SetChimeiStart,
     .prepare = none,
     .act = pressReset},
    {.id = "ResetAtLampTest", .name = "リセット", .point = yp::LampTest, .prepare = none, .act = pressReset},
    {.id = "ResetAtLampTestPause",
     .name = "リセット",
     .point = yp::LampTestPause,
     .prepare = none,
     .act = pressReset},
    {.id = "ResetAtDispData", .name = "リセット", .point = yp::DispData, .prepare = none, .act = pressReset},
    {.id = "AnnouncementAtWaitedSound",
     .name = "放送 送り",
     .point = yp::Sound,
     .prepare = waitedTapeSound,
     .act = pressTapeNext},
    {.id = "AnnouncementAtDispData",
     .name = "放送 送り",
     .point = yp::DispData,
     .prepare = none,
     .act = pressTapeNext},
    {.id = "ScrollFrame",
     .name = "scroll",
     .point = yp::ScrollFrame,
     .prepare = scrolling,
     .act = scrollFrame},
};

class ReentrancyTable : public ReentrancyTest, public ::testing::WithParamInterface<First> {};

// Rows: the first operation and the yield point; columns: the control pressed inside it.
TEST_P(ReentrancyTable, ASecondClickWaitsForTheFirstOperation)
{
    const First &first = GetParam();
    {
        for (const Second &second : kSeconds) {
            SCOPED_TRACE(::testing::Message()
                         << first.name << " at \"" << first.point << "\", then " << second.name);
            QWidget *target = second.widget(ctl());

            // One after the other: what the two presses do when the second comes later.
            startState();
            first.prepare(*this);
            first.act(*this);
            settle();
            click(target, second.at);
            settle();
            const Snapshot sequential = snapshot();

            // The second press arrives inside the first operation's yield.
            startState();
            first.prepare(*this);
            int reached = 0;
            platform::setYieldHook([&](const QString &point) {
                if (point != QLatin1String(first.point) || reached++ > 0)
                    return;
                click(target, second.at);
            });
            first.act(*this);
            platform::setYieldHook({});
            settle();
            ASSERT_GT(reached, 0) << "the yield point was not reached";
            EXPECT_FALSE(platform::operationRunning());
            EXPECT_EQ(platform::heldInputCount(), 0);
            const Snapshot nested = snapshot();

            expectWhole(nested);
            EXPECT_EQ(nested, sequential);
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(YieldPoints, ReentrancyTable, ::testing::ValuesIn(kFirsts),
                         [](const ::testing::TestParamInfo<First> &row) {
                             return std::string(row.param.id);
                         });

// The two reported lock-ups, by name: "表示消去" twice within its own yield, and "データ送り"
// during the lamp test.
TEST_F(ReentrancyTest, DoubleDisplayClearAndAStepDuringTheLampTest)
{
    startState();
    platform::setYieldHook([&, done = false](const QString &point) mutable {
        if (done || point != QLatin1String(yp::SetChimeiStart))
            return;
        done = true;
        click(ctl().Check1);
    });
    click(ctl().Check1);
    platform::setYieldHook({});
    settle();
    EXPECT_FALSE(ctl().Check1->isChecked());
    for (QWidget *w : lockable())
        EXPECT_TRUE(w->isEnabled()) << w->accessibleName().toStdString();
    expectWhole(snapshot());

    startState();
    platform::setYieldHook([&, done = false](const QString &point) mutable {
        if (done || point != QLatin1String(yp::LampTestPause))
            return;
        done = true;
        click(ctl().Command2[1]);
    });
    click(ctl().Command1[1]);
    platform::setYieldHook({});
    settle();
    EXPECT_EQ(routeState().CurrentIndex, kSection);
    EXPECT_EQ(testsupport::widgets(panel()).ChimeiCtl->accessibleName(),
              routeState().table[kSection + 1].StopName);
    expectWhole(snapshot());
}

} // namespace
