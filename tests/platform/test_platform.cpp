/*
 * Tests the small platform services: paths, failure texts, unit and colour conversion, message
 * boxes and clocks. Code under test reaches the message box service and the clock through global
 * accessors, and the recorder and the fake clock put themselves behind those accessors while they
 * exist. That lets a test queue answers or move time without a real dialog or delay. The last
 * tests use the real clock and the real Qt message box instead, and therefore drive them with
 * timers that fire inside their event loops.
 */
#include "platform/Failure.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Time.h"
#include "platform/Colors.h"
#include "platform/Units.h"
#include "TestSupport.h"
#include "FakeClock.h"
#include "MessageBoxRecorder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(Separator, AppendsOnlyWhenMissing)
{
    // Either slash counts as a separator already present, so "C:\\routes\\" stays as it is
    // although the platform's own separator may differ. An empty path stays empty; adding a
    // separator would turn it into the root folder.
    const QString sep = platform::folderSeparator();
    struct Case {
        QString in, out;
    } cases[] = {
        {.in = QString(), .out = QString()},
        {.in = QStringLiteral("data"), .out = QStringLiteral("data") + sep},
        {.in = QStringLiteral("/home/bus/routes"), .out = QStringLiteral("/home/bus/routes") + sep},
        {.in = QStringLiteral("/home/bus/routes/"), .out = QStringLiteral("/home/bus/routes/")},
        {.in = QStringLiteral("C:\\routes\\"), .out = QStringLiteral("C:\\routes\\")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::withSeparator(c.in), c.out) << c.in.toStdString();
}

TEST(FileExists, OnlyVisibleNormalFiles)
{
    const QString dir = testsupport::tempFolder();
    auto touch = [&](const QString &name) {
        QFile f(dir + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch(QStringLiteral("1.hy3"));
    touch(QStringLiteral(".hidden.wav"));
    // A folder with a file-like name must not pass as a file.
    QDir(dir).mkdir(QStringLiteral("folder.wav"));

    EXPECT_TRUE(platform::fileExists(dir + QStringLiteral("/1.hy3")));
    EXPECT_FALSE(platform::fileExists(dir + QStringLiteral("/2.hy3")));
    EXPECT_FALSE(platform::fileExists(dir + QStringLiteral("/folder.wav")));
    EXPECT_FALSE(platform::fileExists(dir + QStringLiteral("/.hidden.wav")));
    EXPECT_FALSE(platform::fileExists(QString()));
}

TEST(ProgramPath, OverrideGivesFolderAndBaseName)
{
    platform::setProgramPathOverride(QStringLiteral("/opt/bus/miratos.exe"));
    EXPECT_EQ(platform::programFolder(), QStringLiteral("/opt/bus"));
    EXPECT_EQ(platform::programBaseName(), QStringLiteral("miratos"));
    // An empty override brings back the real executable, whose base name is that of this test
    // program.
    platform::setProgramPathOverride(QString());
    EXPECT_EQ(platform::programBaseName(), QStringLiteral("test_platform"));
    EXPECT_FALSE(platform::osName().isEmpty());
}

TEST(Failure, EveryCodeHasItsOwnJapaneseDescription)
{
    const int codes[] = {6, 7, 9, 28, 51, 52, 53, 57, 68, 75, 76, 481};
    QStringList seen;
    for (int code : codes) {
        const platform::Failure f(code);
        EXPECT_EQ(f.code(), code);
        EXPECT_FALSE(f.description().isEmpty());
        // Two codes sharing one text would fail here; the code is printed to show which one
        // repeated it.
        EXPECT_FALSE(seen.contains(f.description())) << code;
        seen << f.description();
    }
    // An unlisted code still gets a text, and that text carries the number.
    EXPECT_TRUE(platform::failureDescription(12345).contains(QStringLiteral("12345")));
}

TEST(Units, TwipsPointsAndColours)
{
    // A pixel is 15 twips here: 5385 / 15 = 359 and 548 * 15 = 8220. Points scale by 96 / 72, so
    // 14.25 gives exactly 19, while 14 gives 18.67 and is rounded up to 19.
    EXPECT_EQ(platform::twipsToPixels(5385), 359);
    EXPECT_EQ(platform::twipsToPixels(9000), 600);
    EXPECT_EQ(platform::pixelsToTwips(548), 8220);
    EXPECT_EQ(platform::pointsToPixels(14.25), 19);
    EXPECT_EQ(platform::pointsToPixels(14), 19);
    EXPECT_EQ(platform::pointsToPixels(12), 16);
    // The lowest byte is red and the third is blue. 0x0072D2F8 splits into F8 = 248 red, D2 = 210
    // green and 72 = 114 blue, and the reverse conversion gives the same number back.
    EXPECT_EQ(platform::colorFromBgr(0x0000FFFF), QColor(255, 255, 0));
    EXPECT_EQ(platform::colorFromBgr(0x00FF0000), QColor(0, 0, 255));
    EXPECT_EQ(platform::colorFromBgr(0x0072D2F8), QColor(248, 210, 114));
    EXPECT_EQ(platform::bgrFromColor(QColor(248, 210, 114)), 0x0072D2F8u);
}

TEST(MessageBoxRecorder, RecordsAndAnswers)
{
    platform::MessageBoxRecorder rec;
    // One queued answer serves one box. The second box below finds the queue empty and gets Ok; it
    // also passes no title, so the application title is recorded for it.
    rec.queueAnswer(platform::MsgResult::No);
    EXPECT_EQ(platform::messageBox(nullptr, QStringLiteral("終了しますか？"), QStringLiteral("確認"),
                                   platform::MsgIcon::Question, platform::MsgButtons::YesNo),
              platform::MsgResult::No);
    EXPECT_EQ(platform::messageBox(nullptr, QStringLiteral("M1")), platform::MsgResult::Ok);
    ASSERT_EQ(rec.entries().size(), 2);
    EXPECT_EQ(rec.entries()[0].title, QStringLiteral("確認"));
    EXPECT_EQ(rec.entries()[1].title, platform::applicationTitle());
    EXPECT_EQ(rec.texts(), QStringList({QStringLiteral("終了しますか？"), QStringLiteral("M1")}));
}

TEST(MessageBoxRecorder, RestoresPreviousServiceWhenDestroyed)
{
    // The service is compared by pointer, so the very same object has to be back after the
    // recorder's scope ends.
    auto *before = platform::messageBoxService();
    {
        platform::MessageBoxRecorder rec;
        EXPECT_EQ(platform::messageBoxService(), &rec);
    }
    EXPECT_EQ(platform::messageBoxService(), before);
}

TEST(FakeClock, RecordsPausesAndMovesTime)
{
    platform::FakeClock fake;
    EXPECT_EQ(&platform::clock(), &fake);
    const QDateTime start = platform::clock().now();
    platform::clock().sleep(100);
    platform::clock().waitPainting(3000);
    // Both kinds of pause add to the same time: 100 + 3000 = 3100 ms.
    EXPECT_EQ(platform::clock().elapsedMs(), 3100);
    EXPECT_EQ(start.msecsTo(platform::clock().now()), 3100);
    ASSERT_EQ(fake.pauses().size(), 2);
    EXPECT_EQ(fake.pauses()[1].kind, platform::FakeClock::Kind::WaitPainting);
    EXPECT_EQ(fake.pauses()[1].ms, 3000);

    int polled = 0;
    // The condition is false five times and true on the sixth poll. Each false poll moves the fake
    // time by 1 ms, so 3100 becomes 3105, well short of the 1000 ms limit.
    platform::clock().waitPaintingUntil([&] { return ++polled > 5; }, 1000);
    EXPECT_EQ(polled, 6);
    EXPECT_EQ(platform::clock().elapsedMs(), 3105);
}

// A click made during a painting wait is held back and delivered once the wait ends.
TEST(SystemClock, WaitPaintingDefersUserInput)
{
    platform::SystemClock real;
    QPushButton button(QStringLiteral("送り"));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicked(&button, &QPushButton::clicked);
    // Starts at -1 so that a timer that never fired is not mistaken for zero clicks seen.
    int clicksSeenDuringWait = -1;
    // Both timers fire inside the 250 ms wait below: the click at 20 ms, and the look at the
    // counter at 150 ms, long after the click was made but before the wait ends.
    QTimer::singleShot(20, [&] { QTest::mouseClick(&button, Qt::LeftButton); });
    QTimer::singleShot(150, [&] { clicksSeenDuringWait = static_cast<int>(clicked.count()); });
    const qint64 t0 = real.elapsedMs();
    real.waitPainting(250);
    EXPECT_GE(real.elapsedMs() - t0, 250);
    EXPECT_EQ(clicksSeenDuringWait, 0);
    // Gives the held click a chance to be delivered before it is counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(clicked.count(), 1);
}

} // namespace

namespace {

// The real message box: Japanese button texts, and the clicked button's answer.
TEST(QtMessageBox, JapaneseButtonsAnswerAsClicked)
{
    struct Case {
        platform::MsgButtons buttons;
        QStringList texts;
        QString click;
        platform::MsgResult result;
    } cases[] = {
        {.buttons = platform::MsgButtons::YesNo,
         .texts = {QStringLiteral("はい"), QStringLiteral("いいえ")},
         .click = QStringLiteral("いいえ"),
         .result = platform::MsgResult::No},
        {.buttons = platform::MsgButtons::YesNo,
         .texts = {QStringLiteral("はい"), QStringLiteral("いいえ")},
         .click = QStringLiteral("はい"),
         .result = platform::MsgResult::Yes},
        {.buttons = platform::MsgButtons::OkCancel,
         .texts = {QStringLiteral("OK"), QStringLiteral("キャンセル")},
         .click = QStringLiteral("キャンセル"),
         .result = platform::MsgResult::Cancel},
        {.buttons = platform::MsgButtons::Ok,
         .texts = {QStringLiteral("OK")},
         .click = QStringLiteral("OK"),
         .result = platform::MsgResult::Ok},
    };
    for (const Case &c : cases) {
        QStringList seen;
        // show() blocks until the box is answered, so the click is scheduled beforehand and runs
        // from the box's own event loop. Capturing by reference works because the locals outlive
        // that call.
        QTimer::singleShot(0, [&] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box) {
                ADD_FAILURE() << "no message box";
                return;
            }
            QPushButton *target = nullptr;
            for (QPushButton *b : box->findChildren<QPushButton *>()) {
                // Collects every button's text, not just the wanted one, so that an extra or
                // untranslated button is noticed below.
                seen << b->text();
                if (b->text() == c.click)
                    target = b;
            }
            if (!target) {
                // Leave the box rather than hang the suite.
                ADD_FAILURE() << "no button " << c.click.toStdString();
                box->close();
                return;
            }
            target->click();
        });
        platform::QtMessageBoxService service;
        const platform::MsgResult r =
            service.show(nullptr, QStringLiteral("ミラトスを終了しますか？"),
                         QStringLiteral("ミラトスの終了確認"), platform::MsgIcon::Question, c.buttons);
        EXPECT_EQ(r, c.result) << c.click.toStdString();
        // Both lists are sorted because the order of buttons in a dialog depends on the platform
        // style.
        seen.sort();
        QStringList expected = c.texts;
        expected.sort();
        EXPECT_EQ(seen, expected);
    }
}

} // namespace
