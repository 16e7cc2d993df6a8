// What an imported route's announcements say: the route and the headsign as a bus says them, stop
// names without their pole, and the user's sentence forms with their errors.

#include "FeedFixtures.h"
#include "TestSupport.h"
#include "gtfs/Announcements.h"
#include "gtfs/Feed.h"
#include "gtfs/Importer.h"
#include "hy3/GtfsCommand.h"
#include "platform/Cp932.h"
#include "tapefile/TapeFile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Both texts are UTF-8 bytes. They become QString only for the comparison, and the plain pointer
// can go straight into a failure message.
struct TextCase {
    const char *in;
    const char *out;
};

TEST(AnnouncementWords, RouteAsABusSaysIt)
{
    struct Case {
        const char *shortName;
        const char *longName;
        const char *said;
    } cases[] = {
        {"川57", "末吉橋矢向循環", "川57系統"},
        {"57", "", "57系統"},
        {"Ａ１", "", "Ａ１系統"},
        {"甲1系統", "", "甲1系統"},
        {"みなと線", "", "みなと線"},
        {"さくら", "", "さくら"},
        // No short name: the long name without direction and timetable words.
        {"", "２　復", ""},
        {"", "川崎駅西口　往", "川崎駅西口"},
        {"", "[1041] 川崎駅西口", "川崎駅西口"},
        {"", "川崎駅西口（往）", "川崎駅西口"},
        {"", "矢向線（A12）", "矢向線"},
        {"", "矢向線 第3便", "矢向線"},
        {"", "矢向線 上り 平日", "矢向線"},
        {"", "市役所（経由 矢向）", "市役所（経由 矢向）"},
        // A short name of codes only gives way to the long name.
        {"[1041]", "末吉橋循環 往", "末吉橋循環"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(gtfs::routeAsSaid(QString::fromUtf8(c.shortName), QString::fromUtf8(c.longName)),
                  QString::fromUtf8(c.said))
            << c.shortName << " / " << c.longName;
}

TEST(AnnouncementWords, HeadsignWithYuki)
{
    // The ending is judged by the headsign, not by the reading. 北町行き read きたまちゆき loses its ゆき
    // before 行き is added, but 御幸 has no 行き, so みゆき is kept whole and becomes みゆき行き. A loop route
    // (循環) gets no 行き, a code in square brackets is dropped, and an empty headsign stays empty
    // instead of becoming a bare 行き.
    struct Case {
        const char *headsign;
        const char *said; // the reading, or the headsign itself
        const char *out;
    } cases[] = {
        {"北町", "北町", "北町行き"},
        {"北町行き", "北町行き", "北町行き"},
        {"北町行", "北町行", "北町行き"},
        {"北町", "きたまち", "きたまち行き"},
        {"北町行き", "きたまちゆき", "きたまち行き"},
        // ゆき ends the reading of a name too: 御幸 is みゆき.
        {"御幸", "みゆき", "みゆき行き"},
        {"末吉橋矢向循環", "末吉橋矢向循環", "末吉橋矢向循環"},
        {"市内循環", "しないじゅんかん", "しないじゅんかん"},
        {"川崎駅西口[57]", "川崎駅西口[57]", "川崎駅西口行き"},
        {"", "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(gtfs::headsignAsSaid(QString::fromUtf8(c.headsign), QString::fromUtf8(c.said)),
                  QString::fromUtf8(c.out))
            << c.headsign << " / " << c.said;
}

TEST(AnnouncementWords, PoleDesignationsLeftOut)
{
    // A designation is a number or letter together with a word for the boarding place, in either
    // order and with or without brackets. A number alone is not enough, or 寿町3丁目 and 第2町 would
    // lose part of their names; the word alone is not enough either, so 一番町のりば stays.
    const TextCase names[] = {
        {"南幸町二丁目１番のりば", "南幸町二丁目"},
        {"川崎駅西口2番乗り場", "川崎駅西口"},
        {"市役所前 のりば3", "市役所前"},
        {"市役所前のりばＢ", "市役所前"},
        {"駅前（2番のりば）", "駅前"},
        {"駅前(12番乗場)", "駅前"},
        {"駅前 A番のりば", "駅前"},
        {"中央三番のり場", "中央"},
        {"本町１番ポール", "本町"},
        // No pole designation, or nothing left without it: the name as it is.
        {"一番町", "一番町"},
        {"一番町のりば", "一番町のりば"},
        {"寿町3丁目", "寿町3丁目"},
        {"１番のりば", "１番のりば"},
        {"のりば", "のりば"},
        {"第2町", "第2町"},
    };
    for (const TextCase &c : names)
        EXPECT_EQ(gtfs::withoutPole(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // In readings the number is spelled out and has to go as a whole: えきまえじゅうにばんのりば must give
    // えきまえ, not えきまえじゅう. Katakana readings and plain digits work the same way, and ばんのりば without a
    // number or a name before it stays.
    const TextCase readings[] = {
        {"みなみさいわいちょういちばんのりば", "みなみさいわいちょう"},
        {"かわさきえきにしぐち にばんのりば", "かわさきえきにしぐち"},
        {"えきまえじゅうにばんのりば", "えきまえ"},
        {"エキマエサンバンノリバ", "エキマエ"},
        {"えきまえ2ばんのりば", "えきまえ"},
        {"えきまえ", "えきまえ"},
        {"ばんのりば", "ばんのりば"},
    };
    for (const TextCase &c : readings)
        EXPECT_EQ(gtfs::readingWithoutPole(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// ---- Greetings and pole names through the importer, on synthetic feeds.

const QByteArray kPoles =
    "stop_id,stop_name,zone_id\nA,中央駅１番のりば,Z1\nB,東町2番乗り場,Z2\nC,北町 のりば3,Z3\n";

gtfs::ImportResult importFeed(const fixtures::Tables &tables, gtfs::ImportOptions options = {})
{
    // Route and pattern are overwritten whatever the caller passed; the other options, such as
    // keepPoleNames, go through to the importer. The options come in by value, so the caller's own
    // copy is not changed.
    options.routeId = QStringLiteral("R1");
    options.pattern = 1;
    const gtfs::Feed feed(fixtures::writeFolder(tables));
    return gtfs::importRoute(feed, options);
}

QStringList textsOf(const gtfs::ImportResult &r)
{
    // The texts keep the order of the announcements with the greeting first, which is why the
    // tests below skip it with mid(1).
    QStringList texts;
    for (const TapeLine &line : r.announcements)
        texts << line.Text;
    return texts;
}

TEST(ImportAnnouncements, GreetingNamesTheRouteAndTheHeadsignAsABusSays)
{
    // Each case replaces whole tables of the feed. The rows must keep the ids R1 and T1, because
    // importFeed asks for R1 and the stop times belong to T1. Without a headsign, the greeting
    // uses the last stop, 北町 のりば3, with its pole removed. The readings come in two table layouts,
    // one naming the table and field and one keyed by the text alone.
    struct Case {
        const char *label;
        QByteArray routes;
        QByteArray trips;
        QByteArray translations;
        QString greeting;
    } cases[] = {
        {.label = "ShortNameAndHeadsign",
         .routes = "route_id,route_short_name,route_long_name\nR1,甲1,本線\n",
         .trips = "route_id,service_id,trip_id,trip_headsign\nR1,S,T1,北町\n",
         .translations = {},
         .greeting = "ご乗車ありがとうございます。このバスは、甲1系統、北町行きです。"},
        {.label = "LongNameWithTimetableWords",
         .routes = "route_id,route_short_name,route_long_name\nR1,,中央線　復 [1041]\n",
         .trips = "route_id,service_id,trip_id,trip_headsign\nR1,S,T1,北町行\n",
         .translations = {},
         .greeting = "ご乗車ありがとうございます。このバスは、中央線、北町行きです。"},
        {.label = "NothingLeftOfTheRoute",
         .routes = "route_id,route_short_name,route_long_name\nR1,,２　復\n",
         .trips = "route_id,service_id,trip_id,trip_headsign\nR1,S,T1,北町\n",
         .translations = {},
         .greeting = "ご乗車ありがとうございます。このバスは、北町行きです。"},
        {.label = "NoHeadsignTheLastStopWithoutItsPole",
         .routes = "route_id,route_short_name,route_long_name\nR1,甲1,本線\n",
         .trips = "route_id,service_id,trip_id,trip_headsign\nR1,S,T1,\n",
         .translations = {},
         .greeting = "ご乗車ありがとうございます。このバスは、甲1系統、北町行きです。"},
        {.label = "ReadingsOfRouteAndHeadsign",
         .routes = "route_id,route_short_name,route_long_name\nR1,,中央線 往\n",
         .trips = "route_id,service_id,trip_id,trip_headsign\nR1,S,T1,北町\n",
         .translations = "table_name,field_name,language,translation,record_id,record_sub_id,field_value\n"
                         "trips,trip_headsign,ja-Hrkt,きたまち,T1,,\n"
                         "routes,route_long_name,ja-Hrkt,ちゅうおうせん,,,中央線\n",
         .greeting = "ご乗車ありがとうございます。このバスは、ちゅうおうせん、きたまち行きです。"},
        // The reading of the whole long name also reads the word left out: not used.
        {.label = "ReadingOfTheWholeNameNotUsed",
         .routes = "route_id,route_short_name,route_long_name\nR1,,中央線 往\n",
         .trips = "route_id,service_id,trip_id,trip_headsign\nR1,S,T1,北町\n",
         .translations = "trans_id,lang,translation\n中央線 往,ja-Hrkt,ちゅうおうせんおう\n",
         .greeting = "ご乗車ありがとうございます。このバスは、中央線、北町行きです。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        fixtures::Tables t = fixtures::feed(kPoles, {"A", "B", "C"});
        t[QStringLiteral("routes.txt")] = c.routes;
        t[QStringLiteral("trips.txt")] = c.trips;
        // The table is added only when a case has one, so the other cases also cover a feed with
        // no translations.txt at all.
        if (!c.translations.isEmpty())
            t[QStringLiteral("translations.txt")] = c.translations;
        const gtfs::ImportResult r = importFeed(t);
        // Stops the test here if nothing was announced, since the next line takes the first
        // element.
        ASSERT_FALSE(r.announcements.isEmpty());
        EXPECT_EQ(r.announcements[0], (TapeLine{c.greeting, 0, 1}));
    }
}

TEST(ImportAnnouncements, PoleNamesLeftOutUnlessKept)
{
    fixtures::Tables t = fixtures::feed(kPoles, {"A", "B", "C"});
    // One reading is filed under the full name with its pole, the other under the name without it.
    // The two imports below therefore find different readings in the same table.
    t[QStringLiteral("translations.txt")] =
        "trans_id,lang,translation\n東町2番乗り場,ja-Hrkt,ひがしまちにばんのりば\n"
        "北町,ja-Hrkt,きたまち\n";
    const gtfs::ImportResult shortened = importFeed(t);
    // All three spellings of the designation go: １番のりば, 2番乗り場 and のりば3.
    EXPECT_EQ(shortened.stopNames, (QStringList{"中央駅", "東町", "北町"}));
    // The stop record has to carry the shortened name as well, in CP932, and not only the list of
    // names.
    EXPECT_EQ(shortened.stops[1].nameBytes, platform::toCp932(QStringLiteral("東町")));
    // The feed's reading loses its pole as the name does; 北町 has a reading of its own.
    EXPECT_EQ(textsOf(shortened).mid(1),
              (QStringList{"次は、ひがしまちです。", "次は、終点、きたまちです。"}));
    // Counts the names that were changed, here all three; the list beside it shows each as "before
    // → after".
    EXPECT_EQ(shortened.shortenedNames, 3);
    EXPECT_EQ(shortened.shortenedList.first(), QStringLiteral("中央駅１番のりば → 中央駅"));

    gtfs::ImportOptions keep;
    keep.keepPoleNames = true;
    const gtfs::ImportResult kept = importFeed(t, keep);
    EXPECT_EQ(kept.stopNames, (QStringList{"中央駅１番のりば", "東町2番乗り場", "北町 のりば3"}));
    // With the poles kept, 東町2番乗り場 still finds its whole reading. 北町 のりば3 no longer matches the
    // entry for 北町, so the name itself is spoken.
    EXPECT_EQ(textsOf(kept).mid(1),
              (QStringList{"次は、ひがしまちにばんのりばです。", "次は、終点、北町 のりば3です。"}));
    EXPECT_EQ(kept.shortenedNames, 0);
}

// ---- The sentence-form file.

TEST(SentenceForms, FilledInWithTheirPlaceholders)
{
    // With no route, the 、 that follows it in the built-in greeting has to go too, or the sentence
    // would read このバスは、、北町行きです。
    const gtfs::SentenceValues values{.stop = "北町", .route = "甲1系統", .headsign = "北町行き"};
    const gtfs::SentenceValues noRoute{.stop = "北町", .route = {}, .headsign = "北町行き"};
    const gtfs::SentenceForms builtIn;
    EXPECT_EQ(gtfs::fillForm(builtIn.greeting, values),
              QStringLiteral("ご乗車ありがとうございます。このバスは、甲1系統、北町行きです。"));
    EXPECT_EQ(gtfs::fillForm(builtIn.greeting, noRoute),
              QStringLiteral("ご乗車ありがとうございます。このバスは、北町行きです。"));
    // Doubled braces stand for one literal brace: {{{stop}}} is read as {{, then {stop}, then }},
    // which gives {北町}. Placeholders may also stand side by side with nothing between them.
    EXPECT_EQ(gtfs::fillForm(QStringLiteral("{{{stop}}}と{route}{headsign}"), values),
              QStringLiteral("{北町}と甲1系統北町行き"));
}

TEST(SentenceForms, FileReadOrRefusedWithItsLine)
{
    struct Case {
        const char *label;
        QByteArray file;
        QString error; // empty: read
        // Members a case leaves out take the built-in sentences from the struct's defaults, so
        // {.next = …} also checks that the other three forms were left alone.
        gtfs::SentenceForms forms;
    } cases[] = {
        {.label = "AllFour",
         .file = "\xEF\xBB\xBF# my forms\r\ngreeting = {route}、{headsign}です。\r\nnext=次は {stop}。\r\n"
                 "terminal = 終点 {stop}。\r\n\r\nafter = お降りの方は、降車ボタンでお知らせください。\r\n",
         .error = {},
         .forms = {.greeting = "{route}、{headsign}です。",
                   .next = "次は {stop}。",
                   .terminal = "終点 {stop}。",
                   .after = "お降りの方は、降車ボタンでお知らせください。"}},
        {.label = "OnlyNextTheRestBuiltIn",
         .file = "next = まもなく {stop}。\n",
         .error = {},
         .forms = {.next = "まもなく {stop}。"}},
        {.label = "Empty", .file = "", .error = {}, .forms = {}},
        {.label = "NoEquals",
         .file = "# x\nnext 次は\n",
         .error = "f.txt:2: 「キー = 文」の形ではありません",
         .forms = {}},
        {.label = "UnknownKey",
         .file = "nxt = 次は\n",
         .error = "f.txt:1: 知らないキー「nxt」です",
         .forms = {}},
        {.label = "KeyTwice",
         .file = "next = a\nnext = b\n",
         .error = "f.txt:2: next が 2 度あります",
         .forms = {}},
        {.label = "EmptyForm",
         .file = "terminal =\n",
         .error = "f.txt:1: terminal の文が空です",
         .forms = {}},
        {.label = "UnknownPlaceholder",
         .file = "\n\nnext = 次は{stp}です\n",
         .error = "f.txt:3: 知らない差し込み {stp} です",
         .forms = {}},
        {.label = "StopInGreeting",
         .file = "greeting = {stop}から\n",
         .error = "f.txt:1: {stop} はあいさつ (greeting) では使えません",
         .forms = {}},
        {.label = "UnclosedBrace",
         .file = "next = 次は{stop\n",
         .error = "f.txt:1: 「{」が閉じていません",
         .forms = {}},
        {.label = "LoneClosingBrace",
         .file = "next = 次は}\n",
         .error = "f.txt:1: 「}」に対応する",
         .forms = {}},
        {.label = "NotCp932",
         .file = "after = 🚌です\n",
         .error = "f.txt:1: 文字「🚌」は放送データ (CP932) に書けません",
         .forms = {}},
        {.label = "NotUtf8",
         .file = "next = ok\nafter = \x82\xa0\n",
         .error = "f.txt:2: UTF-8 として読めません",
         .forms = {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        try {
            const gtfs::SentenceForms forms = gtfs::readSentenceForms(c.file, QStringLiteral("f.txt"));
            // Reached only when nothing was thrown, so a case that expects an error fails here
            // instead of passing unnoticed.
            EXPECT_TRUE(c.error.isEmpty()) << "not refused";
            EXPECT_EQ(forms.greeting, c.forms.greeting);
            EXPECT_EQ(forms.next, c.forms.next);
            EXPECT_EQ(forms.terminal, c.forms.terminal);
            EXPECT_EQ(forms.after, c.forms.after);
        } catch (const gtfs::FormFileError &e) {
            // Needed beside the next check: every text starts with an empty string, so a file
            // refused by mistake would pass startsWith alone.
            EXPECT_FALSE(c.error.isEmpty()) << e.text().toStdString();
            // Only the beginning is compared, so a case may give just the first part of a message,
            // as LoneClosingBrace does.
            EXPECT_TRUE(e.text().startsWith(c.error)) << e.text().toStdString();
        }
    }
}

QString writeText(const QByteArray &bytes)
{
    // The file name is fixed, so two files made in one test stay apart only as long as tempFolder
    // returns a different folder each time.
    const QString path = QDir(testsupport::tempFolder()).filePath(QStringLiteral("forms.txt"));
    QFile file(path);
    // EXPECT and not ASSERT, because an ASSERT can be used only in a function that returns void.
    // The QFile closes when it goes out of scope, so the bytes are on disk before the caller uses
    // the path.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST(SentenceForms, UsedByTheCommandAndABadFileWritesNothing)
{
    const QString feed = fixtures::writeFolder(fixtures::feed(kPoles, {"A", "B", "C"}));
    const QString good =
        writeText("greeting = {route}の{headsign}です。\nnext = 次は、{stop}。\n"
                  "after = お降りの方は、降車ボタンでお知らせください。\nterminal = 終点、{stop}。\n");
    const QString out = testsupport::tempFolder();
    hy3::CommandOutput output;
    // The import must succeed before its output is opened; on failure the command's own error text
    // is printed.
    ASSERT_EQ(hy3::gtfsCommand({"import", feed, "--route", "R1", "--pattern", "1", "--number", "3", "-o", out,
                                "--sentences", good},
                               output),
              0)
        << output.err.toStdString();
    // The file is named after the number given to the command: --number 3 gives 3tp.csv.
    QFile tape(QDir(out).filePath(QStringLiteral("3tp.csv")));
    ASSERT_TRUE(tape.open(QIODevice::ReadOnly));
    const tapefile::ReadResult read = tapefile::read(tape.readAll());
    ASSERT_TRUE(read.ok);
    // The after sentence is joined to the first stop announcement in the same line and is not
    // repeated at the terminal. The starting stop gets no announcement, so three stops give two
    // lines after the greeting.
    EXPECT_EQ(read.lines,
              (QVector<TapeLine>{{"甲1系統の終点行きです。", 0, 1},
                                 {"次は、東町。お降りの方は、降車ボタンでお知らせください。", 1, 2},
                                 {"終点、北町。", 1, 2}}));

    struct Bad {
        const char *label;
        QString path;
        int status;
        QString err;
    } bad[] = {
        {.label = "BadForm",
         .path = writeText("next = 次は\nterminal = {x}\n"),
         .status = 1,
         .err = ":2: 知らない差し込み {x} です"},
        {.label = "Missing", .path = out + "/none.txt", .status = 2, .err = ": 読めません"},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.label);
        // Each case gets its own output folder, since out already holds the successful import and
        // could not show that nothing was written.
        const QString empty = testsupport::tempFolder();
        hy3::CommandOutput refused;
        EXPECT_EQ(hy3::gtfsCommand({"import", feed, "--route", "R1", "--pattern", "1", "--number", "3", "-o",
                                    empty, "--sentences", b.path},
                                   refused),
                  b.status);
        // "file:line: message", the file as given.
        EXPECT_TRUE(refused.err.startsWith(b.path + b.err)) << refused.err.toStdString();
        EXPECT_TRUE(QDir(empty).isEmpty()) << "something was written";
    }
}

} // namespace
