/*
 * Checks the path from written Japanese text to the kana handed to the voice, using the real
 * dictionary and espeak-ng. Table rows pair a text with its exact kana, and a shared helper also
 * confirms that the voice stays in Japanese for the result. Number reading, the kana filter and
 * the cutting into morae are tested directly, without the dictionary. Random text then checks the
 * rules that hold for input with no known reading. The last tests cover the user's reading table
 * on disk, including damaged files and saves that fail partway.
 */
#include "SpeechFixture.h"
#include "speech/EspeakSynth.h"
#include "speech/KanaReader.h"
#include "speech/NumberReading.h"
#include "speech/ReadingFrontEnd.h"
#include "speech/ReadingTable.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <random>

namespace {

// Both texts are UTF-8, so they are converted with QString::fromUtf8 before use. In the filter
// test the first one is the filter's input and not a sentence.
struct Row {
    const char *text;
    const char *kana;
};

// Only what espeak-ng's Japanese voice reads as Japanese: kana, "ー" after a kana, the four
// stops and spaces. Checked here independently of the front end's own filter.
bool onlyJapaneseKana(const QString &kana)
{
    // Each "ー" has to follow a kana or another "ー", so "アー" matches and "ーア" does not. An empty
    // string matches too, so a caller that expects sound has to check for that itself.
    static const QRegularExpression allowed(QStringLiteral("^(?:[ぁ-ゖァ-ヺ](?:ー)*|[、。？！ ])*$"));
    if (!allowed.match(kana).hasMatch())
        return false;
    // A long-vowel mark or a small kana right after ン, ッ or a stop is read as an English letter.
    static const QRegularExpression orphan(
        QStringLiteral("(?:^|[ンんッっ、。？！ ])[ーァィゥェォャュョヮぁぃぅぇぉゃゅょゎ]"));
    // The first pattern accepts "ンー", since ン is a kana like the others; this second search is
    // what turns it down. The same goes for a small kana at the very start, as in "ァア".
    return !orphan.match(kana).hasMatch();
}

// Relies on the reader and voice opened once for the suite. The helper takes any ReadingFrontEnd
// by reference, so tests can pass one with or without the voice check and get the same three
// checks.
class ReadingTest : public RealSpeechTest {
protected:
    // Checks the kana for text and that espeak-ng reads all of it as Japanese.
    void expectReading(const ReadingFrontEnd &frontEnd, const Row &row)
    {
        const QString kana = frontEnd.kana(QString::fromUtf8(row.text));
        EXPECT_EQ(kana, QString::fromUtf8(row.kana)) << row.text;
        EXPECT_TRUE(onlyJapaneseKana(kana)) << row.text << " -> " << kana.toStdString();
        const QString phonemes = EspeakSynth::shared().phonemes(kana);
        // espeak-ng writes "(en)" into its phonemes where it switches to English, so finding it
        // means part of the kana was not read by the Japanese rules.
        EXPECT_FALSE(phonemes.contains(QStringLiteral("(en)")))
            << row.text << " -> " << phonemes.toStdString();
    }

    // A front end that asks the voice, as the engine's does.
    struct CheckedFrontEnd : ReadingFrontEnd {
        // Uses the suite's static reader, which is null until the suite's set-up has run, so
        // objects of this type have to be created inside a test.
        CheckedFrontEnd()
            : ReadingFrontEnd(*reader)
        {
            // The front end calls this to learn whether the voice accepts a kana text. Without it
            // the result is never tried on the voice, which the mending test below makes use of.
            setCheck([](const QString &kana) { return EspeakSynth::shared().readsAsJapanese(kana); });
        }
    };
};

TEST_F(ReadingTest, NumbersAndCountersWithTheirSoundChanges)
{
    // The same numeral changes with what follows: 4 is ヨン before 分, ヨ before 円 and ヨ before 時. 十分
    // alone means "enough" (ジューブン), but before 後 or ごとに it is ten minutes (ジュップン). Digits are read
    // one by one when the number starts with 0, as in 012, or is very long, as in the row with 17
    // digits.
    const Row rows[] = {
        {.text = "一丁目", .kana = "イッチョーメ"},
        {.text = "三丁目", .kana = "サンチョーメ"},
        {.text = "六丁目", .kana = "ロクチョーメ"},
        {.text = "八丁目", .kana = "ハッチョーメ"},
        {.text = "十丁目", .kana = "ジュッチョーメ"},
        {.text = "1丁目", .kana = "イッチョーメ"},
        {.text = "８丁目", .kana = "ハッチョーメ"},
        {.text = "若葉台一丁目", .kana = "ワカバダイイッチョーメ"},
        {.text = "30分", .kana = "サンジュップン"},
        {.text = "1分", .kana = "イップン"},
        {.text = "3分", .kana = "サンプン"},
        {.text = "4分", .kana = "ヨンプン"},
        {.text = "6分", .kana = "ロップン"},
        {.text = "8分", .kana = "ハップン"},
        {.text = "10分", .kana = "ジュップン"},
        {.text = "15分", .kana = "ジューゴフン"},
        {.text = "二十五分", .kana = "ニジューゴフン"},
        {.text = "10時", .kana = "ジュージ"},
        {.text = "4時", .kana = "ヨジ"},
        {.text = "7時", .kana = "シチジ"},
        {.text = "9時", .kana = "クジ"},
        {.text = "2時間", .kana = "ニジカン"},
        {.text = "3番線", .kana = "サンバンセン"},
        {.text = "1番のりば", .kana = "イチバンノリバ"},
        {.text = "12番", .kana = "ジューニバン"},
        {.text = "4号車", .kana = "ヨンゴーシャ"},
        {.text = "1系統", .kana = "イッケイトー"},
        {.text = "6系統", .kana = "ロッケイトー"},
        {.text = "8系統", .kana = "ハッケイトー"},
        {.text = "10系統", .kana = "ジュッケイトー"},
        {.text = "5番地", .kana = "ゴバンチ"},
        {.text = "230円", .kana = "ニヒャクサンジューエン"},
        {.text = "4円", .kana = "ヨエン"},
        {.text = "1,000円", .kana = "センエン"},
        {.text = "3000円", .kana = "サンゼンエン"},
        {.text = "800円", .kana = "ハッピャクエン"},
        {.text = "600円", .kana = "ロッピャクエン"},
        {.text = "10000円", .kana = "イチマンエン"},
        {.text = "3ヶ月", .kana = "サンカゲツ"},
        {.text = "1ヵ所", .kana = "イッカショ"},
        {.text = "1本", .kana = "イッポン"},
        {.text = "3本", .kana = "サンボン"},
        {.text = "1人", .kana = "ヒトリ"},
        {.text = "2人", .kana = "フタリ"},
        {.text = "4人", .kana = "ヨニン"},
        {.text = "3階", .kana = "サンガイ"},
        {.text = "2.5km", .kana = "ニテンゴキロメートル"},
        {.text = "1.5", .kana = "イッテンゴ"},
        {.text = "0", .kana = "ゼロ"},
        {.text = "012", .kana = "ゼロイチニ"},
        {.text = "123", .kana = "ヒャクニジューサン"},
        {.text = "２０２６年", .kana = "ニセンニジューロクネン"},
        {.text = "三百円", .kana = "サンビャクエン"},
        {.text = "二十一番", .kana = "ニジューイチバン"},
        {.text = "一〇二号", .kana = "ヒャクニゴー"},
        {.text = "十分", .kana = "ジューブン"},
        {.text = "十分後", .kana = "ジュップンゴ"},
        {.text = "約3分間", .kana = "ヤクサンプンカン"},
        {.text = "十分ごとに", .kana = "ジュップンゴトニ"},
        {.text = "12345678901234567円",
         .kana = "イチニサンヨンゴロクナナハチキューゼロイチニサンヨンゴロクナナエン"},
    };
    // One front end serves all rows, and no reading table is set, so every reading here comes from
    // the dictionary and the built-in rules.
    CheckedFrontEnd frontEnd;
    for (const Row &row : rows)
        expectReading(frontEnd, row);
}

TEST(NumberReading, WholeNumbers)
{
    // A leading one is silent for ten, hundred and thousand but spoken before 万 and 億: 10000 is
    // イチマン, while 10000000 is センマン. Groups of zeros are silent, so 20010 is ニマン followed by ジュー.
    const std::pair<quint64, const char *> rows[] = {
        {0, "ゼロ"},
        {7, "ナナ"},
        {10, "ジュー"},
        {11, "ジューイチ"},
        {100, "ヒャク"},
        {101, "ヒャクイチ"},
        {300, "サンビャク"},
        {1000, "セン"},
        {8000, "ハッセン"},
        {10000, "イチマン"},
        {10000000, "センマン"},
        {100000000, "イチオク"},
        {1000000000000ULL, "イッチョー"},
        {20010, "ニマンジュー"},
    };
    for (const auto &[value, kana] : rows)
        EXPECT_EQ(numberreading::numberKana(value), QString::fromUtf8(kana)) << value;
}

TEST_F(ReadingTest, BusAnnouncementWords)
{
    // 橋 is voiced to バシ after a name, and は becomes ワ where it is a particle. In the last row 十分
    // stands before ご注意 and keeps the meaning "enough", unlike 十分ごとに in the number rows.
    const Row rows[] = {
        {.text = "桜橋", .kana = "サクラバシ"},
        {.text = "中央橋です。", .kana = "チューオーバシデス。"},
        {.text = "若葉台車庫行き", .kana = "ワカバダイシャコユキ"},
        {.text = "市民病院前経由", .kana = "シミンビョーインマエケイユ"},
        {.text = "お降りの方は", .kana = "オオリノカタワ"},
        {.text = "お越しの方は", .kana = "オコシノカタワ"},
        {.text = "こちらでお降りください。", .kana = "コチラデオオリクダサイ。"},
        {.text = "停留所", .kana = "テイリュージョ"},
        {.text = "次は", .kana = "ツギワ"},
        {.text = "終点", .kana = "シューテン"},
        {.text = "降車ボタン", .kana = "コーシャボタン"},
        {.text = "整理券", .kana = "セイリケン"},
        {.text = "運賃", .kana = "ウンチン"},
        {.text = "運賃は後払いです。", .kana = "ウンチンワアトバライデス。"},
        {.text = "十分ご注意ください。", .kana = "ジューブンゴチューイクダサイ。"},
    };
    CheckedFrontEnd frontEnd;
    for (const Row &row : rows)
        expectReading(frontEnd, row);
}

TEST_F(ReadingTest, SmallKeLatinLettersAndEverythingElse)
{
    // ヶ is ガ inside a place name but ケ when it stands alone. Full-width and half-width letters
    // read like their normal forms. Texts with nothing to say, such as "★" or a character without
    // a reading, give an empty string and not an error.
    const Row rows[] = {
        {.text = "霞ヶ関", .kana = "カスミガセキ"},
        {.text = "青葉ヶ丘", .kana = "アオバガオカ"},
        {.text = "緑ヶ丘", .kana = "ミドリガオカ"},
        {.text = "JR線", .kana = "ジェイアールセン"},
        {.text = "ＪＲ", .kana = "ジェイアール"},
        {.text = "ICカード", .kana = "アイシーカード"},
        {.text = "ｱｲｳ", .kana = "アイウ"},
        // Symbols the voice would name in English become pauses or go.
        {.text = "駅前・市役所", .kana = "エキマエ、シヤクショ"},
        {.text = "〜橋", .kana = "ハシ"},
        {.text = "★", .kana = ""},
        {.text = "ー", .kana = ""},
        {.text = "ヶ", .kana = "ケ"},
        {.text = "ヵ", .kana = "カ"},
        {.text = "㐂", .kana = ""},
    };
    CheckedFrontEnd frontEnd;
    for (const Row &row : rows)
        expectReading(frontEnd, row);
}

TEST(ReadingFilter, KeepsOnlyWhatTheVoiceReadsAsJapanese)
{
    // The filter has no dictionary, so kanji, letters and digits vanish and "ヶ丘" leaves just ケ. A
    // run of stops shrinks to one, with 。 winning over 、 in "ア、、。イ". Repeat marks are written out:
    // ヽ repeats サ, and ゞ repeats す with voicing, giving ず.
    const Row rows[] = {
        {.text = "アー", .kana = "アー"},
        {.text = "ーア", .kana = "ア"},
        {.text = "ンー", .kana = "ン"},
        {.text = "ッー", .kana = "ッ"},
        {.text = "アーー", .kana = "アー"},
        {.text = "キャー", .kana = "キャー"},
        {.text = "ァア", .kana = "ア"},
        {.text = "ヶ丘", .kana = "ケ"},
        {.text = "ヮ", .kana = "ワ"},
        {.text = "ア.イ", .kana = "ア。イ"},
        {.text = "ア、、。イ", .kana = "ア。イ"},
        {.text = "ア?イ!", .kana = "ア？イ！"},
        {.text = "ア  イ", .kana = "ア イ"},
        {.text = "漢字abc123", .kana = ""},
        {.text = "サヽキ", .kana = "ササキ"},
        {.text = "いすゞ", .kana = "いすず"},
    };
    for (const Row &row : rows) {
        const QString kana = ReadingFrontEnd::speakable(QString::fromUtf8(row.text));
        EXPECT_EQ(kana, QString::fromUtf8(row.kana)) << row.text;
        // Keeps the expected column honest as well: a row whose kana broke the rule would fail
        // here even if the filter agreed with it.
        EXPECT_TRUE(onlyJapaneseKana(kana)) << row.text;
    }
}

// Every demo announcement reads as a rider expects, and nothing in it reaches espeak-ng in English.
TEST_F(ReadingTest, DemoAnnouncements)
{
    // Neighbouring string literals are joined by the compiler, so the line breaks inside a reading
    // add no characters to it.
    const Row rows[] = {
        {.text = "ご乗車ありがとうございます。このバスは、市役所前、市民病院前経由、若葉台車庫行きです。",
         .kana = "ゴジョーシャアリガトーゴザイマス。コノバスワ、シヤクショマエ、シミンビョーインマエケイユ、"
                 "ワカバダ"
                 "イシャコユキデス。"},
        {.text = "次は、本町一丁目です。", .kana = "ツギワ、ホンチョーイッチョーメデス。"},
        {.text = "次は、桜橋です。", .kana = "ツギワ、サクラバシデス。"},
        {.text = "次は、市民病院前です。お降りの方は、お近くのボタンでお知らせください。",
         .kana = "ツギワ、シミンビョーインマエデス。オオリノカタワ、オチカクノボタンデオシラセクダサイ。"},
        {.text = "次は、市役所前です。市役所、市民ホールへお越しの方は、こちらでお降りください。",
         .kana = "ツギワ、シヤクショマエデス。シヤクショ、シミンホールエオコシノカタワ、コチラデオオリクダサ"
                 "イ。"},
        {.text = "次は、緑ヶ丘小学校前です。", .kana = "ツギワ、ミドリガオカショーガッコーマエデス。"},
        {.text = "次は、若葉台一丁目です。", .kana = "ツギワ、ワカバダイイッチョーメデス。"},
        {.text = "次は、終点、若葉台車庫です。お忘れ物のないよう、ご注意ください。",
         .kana = "ツギワ、シューテン、ワカバダイシャコデス。オワスレモノノナイヨー、ゴチューイクダサイ。"},
    };
    CheckedFrontEnd frontEnd;
    for (const Row &row : rows)
        expectReading(frontEnd, row);

    // The file itself: each sentence comes out as Japanese kana only.
    QFile file(QStringLiteral(MIRATOS_SOURCE_DIR "/data/demo/1tp.csv"));
    // ASSERT is used because the loop below would check nothing and still pass if the file could
    // not be read or held no lines.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString &line : lines) {
        // Takes the text between the first pair of quotes, or the first comma field when there is
        // none. The line "a,b",5 gives a,b with its comma kept, while a,5 gives a.
        const QString sentence = line.section(QLatin1Char('"'), 1, 1).isEmpty()
                                     ? line.section(QLatin1Char(','), 0, 0)
                                     : line.section(QLatin1Char('"'), 1, 1);
        const QString kana = frontEnd.kana(sentence);
        EXPECT_TRUE(onlyJapaneseKana(kana)) << sentence.toStdString() << " -> " << kana.toStdString();
        EXPECT_FALSE(EspeakSynth::shared().phonemes(kana).contains(QStringLiteral("(en)")))
            << sentence.toStdString();
        // An empty result would pass both checks above, so this one catches text that was lost: a
        // sentence of 20 characters has to give at least 10 kana.
        EXPECT_GE(kana.size(), sentence.size() / 2) << sentence.toStdString();
    }
}

// The reading table shipped with the demo mends the one stop name the dictionary reads otherwise.
TEST_F(ReadingTest, DemoReadingTable)
{
    ReadingTable table;
    // Stops here on failure, because an empty table would make the reading below fail for a
    // misleading reason.
    ASSERT_EQ(table.load(QStringLiteral(MIRATOS_SOURCE_DIR "/data/demo/miratos.yomi")),
              ReadingTable::LoadResult::Loaded);
    EXPECT_EQ(table.skippedLines(), 0);
    CheckedFrontEnd frontEnd;
    frontEnd.setTable(table);
    expectReading(frontEnd, {"次は、東町です。", "ツギワ、ヒガシマチデス。"});
}

TEST_F(ReadingTest, TheUserTableComesFirst)
{
    ReadingTable table;
    // Of the six pairs three are kept. The ones with an empty reading, an empty text and a reading
    // that is not kana are dropped, and the return value counts those that remain.
    EXPECT_EQ(table.setEntries({{QStringLiteral("東町"), QStringLiteral("ヒガシマチ")},
                                {QStringLiteral("桜橋"), QStringLiteral("さくらはし")},
                                {QStringLiteral("三丁目"), QStringLiteral("サンチョウメ")},
                                {QStringLiteral("空"), QString()},
                                {QString(), QStringLiteral("カラ")},
                                {QStringLiteral("英字"), QStringLiteral("abc")}}),
              3);
    CheckedFrontEnd frontEnd;
    frontEnd.setTable(table);
    // Table readings are used as written: さくらはし stays in hiragana and サンチョウメ keeps its ウ. An entry
    // also applies inside a longer text, while 一丁目, which has none, still follows the number
    // rules. 英字 falls back to the dictionary because its entry was dropped.
    const Row rows[] = {
        {.text = "次は、東町です。", .kana = "ツギワ、ヒガシマチデス。"},
        {.text = "桜橋", .kana = "さくらはし"},
        {.text = "若葉台三丁目", .kana = "ワカバダイサンチョウメ"},
        {.text = "若葉台一丁目", .kana = "ワカバダイイッチョーメ"},
        {.text = "英字", .kana = "エイジ"},
    };
    for (const Row &row : rows)
        expectReading(frontEnd, row);
}

// Kana sequences espeak-ng's Japanese rules read partly in English, mended by asking the voice.
TEST_F(ReadingTest, KanaTheVoiceWouldSwitchToEnglishOnAreMended)
{
    // The mending changes as little as one mark or one ッ in the first three rows. In the last it
    // also leaves spaces between the kana after the long vowel.
    const Row rows[] = {
        {.text = "ッアー", .kana = "ッア"},
        {.text = "ッイー", .kana = "ッイ"},
        {.text = "ッヴァ", .kana = "ヴァ"},
        {.text = "次は、ッアーです。", .kana = "ツギワ、アー デ ス。"},
    };
    CheckedFrontEnd frontEnd;
    for (const Row &row : rows)
        expectReading(frontEnd, row);
    // Without asking, the voice would say "Japanese letter" in English.
    ReadingFrontEnd unchecked(*reader);
    // Proves that the rows need the check: if the voice came to accept the unmended kana, this
    // would fail and show that the rows above no longer test anything.
    for (const Row &row : rows)
        EXPECT_FALSE(EspeakSynth::shared().readsAsJapanese(unchecked.kana(QString::fromUtf8(row.text))))
            << row.text;
}

// The English switches of the voice's rules on a repeated vowel before "ー" are gone now that
// the repeated vowel is itself written "ー": nothing is left to mend.
TEST_F(ReadingTest, RepeatedVowelsBeforeALongMarkNeedNoMending)
{
    const Row rows[] = {
        {.text = "カアー", .kana = "カー"},
        {.text = "キイー", .kana = "キー"},
        {.text = "次は、カアーです。", .kana = "ツギワ、カーデス。"},
    };
    ReadingFrontEnd unchecked(*reader);
    for (const Row &row : rows) {
        // Runs without the voice check on purpose, so a pass cannot be due to mending. For カアー the
        // repeated vowel becomes a long mark and the two marks end up as one, giving カー.
        expectReading(unchecked, row);
        EXPECT_TRUE(EspeakSynth::shared().readsAsJapanese(unchecked.kana(QString::fromUtf8(row.text))))
            << row.text;
    }
}

TEST(ReadingMorae, CutsAfterEachFullKana)
{
    // A small kana and a long mark stay with the kana before them, while ッ and ン stand alone. A
    // long mark with nothing before it is kept as a piece of its own.
    const std::pair<const char *, QStringList> rows[] = {
        {"キャーッカ", {QStringLiteral("キャー"), QStringLiteral("ッ"), QStringLiteral("カ")}},
        {"ファン", {QStringLiteral("ファ"), QStringLiteral("ン")}},
        {"ー", {QStringLiteral("ー")}},
    };
    for (const auto &[word, expected] : rows)
        EXPECT_EQ(ReadingFrontEnd::morae(QString::fromUtf8(word)), expected) << word;
}

// Text of every kind mixed at random (fixed seed): whatever comes in, only Japanese kana go out.
TEST_F(ReadingTest, AnyTextComesOutAsJapaneseKanaOnly)
{
    // Each pool is one kind of character. A pool is drawn first and then a character from it, so
    // short pools turn up as often as long ones.
    const QString pools[] = {
        QStringLiteral("次は市役所前経由行き橋方降本町一丁目番線分時円号系統霞関丘緑㐂"),
        QStringLiteral("あいうぁぃっゃゅょゎゕゖーゝゞ"),
        QStringLiteral("アイウァィッャュョヮヵヶーヽヾヴヷ"),
        QStringLiteral("0123456789０１２３一二三四五六七八九十百千万,.%"),
        QStringLiteral("ABCXYZabcxyzＡＢＣｋｍ"),
        QStringLiteral("、。，．・「」（）！？!?〜～ー-—…★※→　 \t\n"),
        QStringLiteral("ｱｲｳｰﾞﾟ①②㍉"),
    };
    // The sequence of mt19937 for a given seed is fixed by the C++ standard, and the code uses
    // remainders in place of library distributions, so a failing text comes back on every run.
    std::mt19937 random(20261220);
    CheckedFrontEnd frontEnd;
    for (int n = 0; n < 300; ++n) {
        QString text;
        const int length = 1 + static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i) {
            const QString &pool = pools[random() % std::size(pools)];
            // Picks one UTF-16 unit, which is a whole character because the pools hold none that
            // needs a surrogate pair.
            text += pool.at(static_cast<qsizetype>(random() % static_cast<unsigned>(pool.size())));
        }
        // About one text in eight also gets an emoji and a rare kanji from beyond the 16-bit
        // range, each stored as two units, to cover surrogate pairs.
        if (random() % 8 == 0)
            text += QString::fromUcs4(U"😀𠮷");
        const QString kana = frontEnd.kana(text);
        ASSERT_TRUE(onlyJapaneseKana(kana)) << text.toStdString() << " -> " << kana.toStdString();
        // Filtering a finished reading again must change nothing; a difference would mean the
        // front end let something through that the filter alters.
        EXPECT_EQ(ReadingFrontEnd::speakable(kana), kana) << text.toStdString();
        const QString phonemes = EspeakSynth::shared().phonemes(kana);
        ASSERT_FALSE(phonemes.contains(QStringLiteral("(en)")))
            << text.toStdString() << " -> " << kana.toStdString() << " -> " << phonemes.toStdString();
    }
}

TEST(ReadingTableFile, ReadsWritesAndSkipsBadLines)
{
    const QString dir = testsupport::tempFolder();
    const QString path = dir + QStringLiteral("/t.yomi");
    ReadingTable table;
    // Has to come before the loop, which creates the file at this path. A file that is not there
    // gets its own result, apart from a damaged one.
    EXPECT_EQ(table.load(path), ReadingTable::LoadResult::Missing);
    EXPECT_TRUE(table.entries().isEmpty());

    // Comments and blank lines are not counted as skipped. In the third row the lines without a
    // tab, without a text and with a Latin reading are, which leaves one entry and a count of 3. A
    // damaged file yields no entries and no count, so the 2 MiB of "a" are refused as a whole and
    // not reported as one bad line.
    struct Case {
        QByteArray content;
        ReadingTable::LoadResult result;
        qsizetype entries;
        int skipped;
    } cases[] = {
        {.content = "# comment\n\n東町\tヒガシマチ\r\n桜橋\tサクラバシ\n",
         .result = ReadingTable::LoadResult::Loaded,
         .entries = 2,
         .skipped = 0},
        {.content = "\xEF\xBB\xBF東町\tヒガシマチ",
         .result = ReadingTable::LoadResult::Loaded,
         .entries = 1,
         .skipped = 0},
        {.content = "東町 ヒガシマチ\n\tカラ\n英字\tabc\n東町\tひがしまち\n",
         .result = ReadingTable::LoadResult::Loaded,
         .entries = 1,
         .skipped = 3},
        {.content = "\x93\x8c\x92\xac\tヒガシマチ\n",
         .result = ReadingTable::LoadResult::Damaged,
         .entries = 0,
         .skipped = 0}, // code page 932
        {.content = QByteArray(2 << 20, 'a'),
         .result = ReadingTable::LoadResult::Damaged,
         .entries = 0,
         .skipped = 0},
    };
    // The same table object is loaded again for each row, so these checks also show that a load
    // drops the earlier entries: the damaged row after the one with a single entry has to end with
    // 0.
    for (const Case &c : cases) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        // Closing writes out what QFile still buffers; without it the load could find a shorter
        // file.
        f.close();
        // The message shows the first 40 bytes, which keeps the 2 MiB row from flooding the
        // output.
        EXPECT_EQ(table.load(path), c.result) << c.content.left(40).toStdString();
        EXPECT_EQ(table.entries().size(), c.entries) << c.content.left(40).toStdString();
        EXPECT_EQ(table.skippedLines(), c.skipped) << c.content.left(40).toStdString();
    }

    ReadingTable saved;
    saved.setEntries({{QStringLiteral("東町"), QStringLiteral("ヒガシマチ")},
                      {QStringLiteral("JR"), QStringLiteral("ジェイアール")}});
    ASSERT_TRUE(saved.save(path));
    ReadingTable back;
    EXPECT_EQ(back.load(path), ReadingTable::LoadResult::Loaded);
    EXPECT_EQ(back, saved);
    // A folder that does not exist makes the save return false.
    EXPECT_FALSE(saved.save(dir + QStringLiteral("/no/such/folder/t.yomi")));
}

} // namespace

namespace {

// Nothing that is not a regular reading table is read or waited on; a save never replaces one, and
// a save failing at any step keeps the previous table and leaves nothing else.
TEST(ReadingTableFile, NonFilesAndFailingSaves)
{
    const QString dir = testsupport::tempFolder();
    for (const testsupport::NotADocument kind : testsupport::kNotDocuments) {
        const QString path = dir + QStringLiteral("/%1.yomi").arg(int(kind));
        ASSERT_TRUE(testsupport::makeNotADocument(kind, path)) << testsupport::nameOf(kind);
        ReadingTable table;
        // Starts with the wrong answer, so the check below passes just when the load has really
        // stored its result. The flag for the save starts as true for the same reason.
        ReadingTable::LoadResult result = ReadingTable::LoadResult::Loaded;
        // Opening some kinds of path can wait without end, so the call runs under a time limit,
        // and a timeout ends the test instead of going on to the save.
        ASSERT_TRUE(testsupport::finishesWithin(5000, [&] { result = table.load(path); }))
            << testsupport::nameOf(kind) << " blocked";
        EXPECT_EQ(result, ReadingTable::LoadResult::Damaged) << testsupport::nameOf(kind);
        bool saved = true;
        ASSERT_TRUE(testsupport::finishesWithin(5000, [&] { saved = table.save(path); }));
        EXPECT_FALSE(saved) << testsupport::nameOf(kind);
        // A refused save must also leave the path as it was: a regular file here would mean the
        // original had been replaced.
        EXPECT_FALSE(QFileInfo(path).isFile()) << testsupport::nameOf(kind) << " replaced";
    }

    // The two tables differ in their entry, so reading the file back tells which of them is on
    // disk after a failed save.
    ReadingTable previous;
    previous.setEntries({{QStringLiteral("東町"), QStringLiteral("ヒガシマチ")}});
    ReadingTable next;
    next.setEntries({{QStringLiteral("桜橋"), QStringLiteral("サクラバシ")}});
    for (const auto step : testsupport::kWriterSteps) {
        for (const int error : testsupport::kWriterErrors) {
            const std::string what =
                std::string(testsupport::nameOf(step)) + "/" + testsupport::errorName(error);
            // Each pair of step and error gets its own folder, so anything found there afterwards
            // was left by that one save.
            const QString folder = testsupport::tempFolder();
            const QString path = folder + QStringLiteral("/miratos.yomi");
            // Written before the failing calls are installed, since this save has to succeed.
            ASSERT_TRUE(previous.save(path));
            {
                // The inner block limits the failures to the one save, so the load below runs
                // normally. The installer is declared second and destroyed first, while the object
                // it points to still exists.
                testsupport::FailingCalls calls(step, error);
                testsupport::InstalledCalls installed(&calls);
                EXPECT_FALSE(next.save(path)) << what;
            }
            ReadingTable back;
            EXPECT_EQ(back.load(path), ReadingTable::LoadResult::Loaded) << what;
            EXPECT_EQ(back, previous) << what;
            // Hidden and system entries are listed too, so a temporary file left by the failed
            // save is found even if its name starts with a dot.
            EXPECT_EQ(
                QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                QStringList{QStringLiteral("miratos.yomi")})
                << what;
        }
    }
}

} // namespace
