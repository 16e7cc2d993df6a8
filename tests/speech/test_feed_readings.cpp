// Readings as the feed spells them, kanji numerals, place-name rules and proper readings: through
// the real front end (MeCab) and espeak-ng's own phonemes.
#include "SpeechFixture.h"
#include "speech/EspeakSynth.h"
#include "speech/KanaReader.h"
#include "speech/ReadingFrontEnd.h"
#include "TestSupport.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

struct Row {
    const char *text;
    const char *kana;
};

// espeak-ng's IPA for kana without stress marks and clause breaks, and with ン as one symbol
// whatever it sounds like next to its neighbours (ɴ, n, m, ŋ, a nasal vowel).
QString phonemesOf(const QString &kana)
{
    QString p = EspeakSynth::shared().phonemes(kana, true);
    static const QRegularExpression marks(QStringLiteral("[ˈˌ\\s]"));
    static const QRegularExpression coda(QStringLiteral("[nmŋɲɴ](?![äiɯeo])|[ũĩ]"));
    p.remove(marks);
    p.replace(coda, QStringLiteral("N"));
    return p;
}

// What kana sound like mora by mora, each said alone (ッ with the mora after it): "チョー" alone
// is a long o, so a sentence whose phonemes equal these says its long vowels long.
QString moraByMora(const QString &kana)
{
    QString out, sokuon;
    for (const QString &mora : ReadingFrontEnd::morae(kana)) {
        if (mora == u"ッ") {
            sokuon = mora;
            continue;
        }
        out += phonemesOf(sokuon + mora);
        sokuon.clear();
    }
    return out;
}

class FeedReadingTest : public RealSpeechTest {
protected:
    void SetUp() override
    {
        frontEnd = std::make_unique<ReadingFrontEnd>(*reader);
        frontEnd->setCheck([](const QString &kana) { return EspeakSynth::shared().readsAsJapanese(kana); });
    }
    void expectRows(const Row *rows, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(frontEnd->kana(QString::fromUtf8(rows[i].text)), QString::fromUtf8(rows[i].kana))
                << rows[i].text;
    }

    std::unique_ptr<ReadingFrontEnd> frontEnd;
};

TEST(SpeltKana, LongVowelsBecomeALongMark)
{
    const Row rows[] = {
        {"ちょうめ", "チョーメ"}, {"やこう", "ヤコー"},     {"きゅうしゅう", "キューシュー"},
        {"えいが", "エーガ"},     {"おおいた", "オーイタ"}, {"おおうら", "オーウラ"},
        {"ああ", "アー"},         {"ぬう", "ヌー"},         {"コウツウセンター", "コーツーセンター"},
        {"かわい", "カワイ"},     {"さいえん", "サイエン"}, {"ほんう", "ホンウ"},
        {"がっこう", "ガッコー"}, {"ふぁあ", "ファー"},     {"ジョウ・シンメ", "ジョー・シンメ"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ReadingFrontEnd::spelt(QString::fromUtf8(row.text)), QString::fromUtf8(row.kana))
            << row.text;
}

// A reading from the feed, alone or in the sentence the importer makes of it, is said as it is
// spelt: no particle readings (は ワ, へ エ) and its long vowels long.
TEST_F(FeedReadingTest, FeedReadingsAreSpokenAsSpelt)
{
    const Row rows[] = {
        {"はちのへ", "ハチノヘ"},
        {"次は、はちのへです。", "ツギワ、ハチノヘデス。"},
        {"はちのへ行きです。", "ハチノヘユキデス。"},
        {"次は、終点、しらはまです。", "ツギワ、シューテン、シラハマデス。"},
        {"かわさきえきにしぐち", "カワサキエキニシグチ"},
        {"ちゅうおうえき", "チューオーエキ"},
        {"すえよしばし", "スエヨシバシ"},
        {"ひがしぐちにばん", "ヒガシグチニバン"},
        {"しらはま", "シラハマ"},
        {"はーもにー", "ハーモニー"},
        {"クマモトエキマエ", "クマモトエキマエ"},
        {"コウツウセンター", "コーツーセンター"},
        {"ジョウ・シンメダンチイリグチ", "ジョー、シンメダンチーリグチ"},
        {"ｺｳﾂｳｾﾝﾀｰ", "コーツーセンター"},
    };
    expectRows(rows, std::size(rows));
}

// Particles after a word stay particles, in kana as in kanji sentences.
TEST_F(FeedReadingTest, ParticlesAfterAWordStayParticles)
{
    const Row rows[] = {
        {"このバスは熊本駅行きです。", "コノバスワクマモトエキユキデス。"},
        {"お降りの方は、", "オオリノカタワ"},
        {"運賃は後払いです。", "ウンチンワアトバライデス。"},
        {"駅には", "エキニワ"},
        {"市役所へようこそ", "シヤクショエヨーコソ"},
        {"こんにちは", "コンニチワ"},
        {"このバスはまもなく発車します。", "コノバスワマモナクハッシャシマス。"},
    };
    expectRows(rows, std::size(rows));
}

// espeak-ng says the result with the reading's morae and its long vowels long; said as the
// naive spelling, it would not (ちょうめ as cho-u-me), which the same comparison catches.
TEST_F(FeedReadingTest, TheVoiceSaysTheMoraeAndLongVowelsOfTheReading)
{
    const Row rows[] = {
        {"ちょうめ", "チョーメ"},         {"やこう", "ヤコー"},
        {"はちのへ", "ハチノヘ"},         {"コウツウセンター", "コーツーセンター"},
        {"えいせいかん", "エーセーカン"}, {"おおいたえき", "オーイタエキ"},
        {"がっこうまえ", "ガッコーマエ"}, {"しんまち", "シンマチ"},
    };
    for (const Row &row : rows) {
        const QString kana = frontEnd->kana(QString::fromUtf8(row.text));
        EXPECT_EQ(kana, QString::fromUtf8(row.kana)) << row.text;
        EXPECT_EQ(phonemesOf(kana), moraByMora(QString::fromUtf8(row.kana))) << row.text;
    }
    // The comparison can fail: espeak-ng says ョウ and エイ as two vowels.
    EXPECT_NE(phonemesOf(QStringLiteral("チョウメ")), moraByMora(QStringLiteral("チョーメ")));
    EXPECT_NE(phonemesOf(QStringLiteral("エイセイカン")), moraByMora(QStringLiteral("エーセーカン")));
    EXPECT_NE(phonemesOf(QStringLiteral("ワチノエ")), moraByMora(QStringLiteral("ハチノヘ")));
}

// Kanji numerals are numbers only where the dictionary sees a numeral; in place names they are
// part of the name.
TEST_F(FeedReadingTest, KanjiNumeralsOnlyWhereTheDictionarySeesANumeral)
{
    const Row rows[] = {
        {"六本木", "ロッポンギ"},
        {"千歳", "チトセ"},
        {"八戸", "ハチノヘ"},
        {"一丁目", "イッチョーメ"},
        {"本町三丁目", "ホンマチサンチョーメ"},
        {"三本", "サンボン"},
        {"二十五分", "ニジューゴフン"},
        {"十分後", "ジュップンゴ"},
        {"次は 一丁目", "ツギワイッチョーメ"}, // the space before the number is no word of its own
        {"一般", "イッパン"},
    };
    expectRows(rows, std::size(rows));
    // Without the rule, the counter readings take the names apart.
    ReadingFrontEnd::Rules off;
    off.numeralsByTag = false;
    frontEnd->setRules(off);
    EXPECT_EQ(frontEnd->kana(QStringLiteral("六本木")), QStringLiteral("ロッポンキ"));
    EXPECT_EQ(frontEnd->kana(QStringLiteral("千歳")), QStringLiteral("センサイ"));
}

// Each place-name rule: the name with every rule, and without that one rule.
TEST_F(FeedReadingTest, PlaceNameRulesEachChangeTheirNames)
{
    struct RuleRow {
        const char *text;
        const char *kana;
        const char *rule;
        const char *without;
    };
    const RuleRow rows[] = {
        {"会館前(旧道)", "カイカンマエ、キュードー", "mae", "カイカンゼン、キュードー"},
        {"二中前", "ニチューマエ", "mae", "ニチューマエ"}, // the school rule reads it too
        {"会社下", "カイシャシタ", "shita", "カイシャカ"},
        {"侍上", "サムライウエ", "ue", "サムライジョー"},
        {"千の通", "センノトーリ", "dori", "センノツー"},
        {"中央小前", "チューオーショーマエ", "schools", "チューオーコマエ"},
        {"二中前", "ニチューマエ", "schools", "ニチューゼン"},
        {"上鶴", "カミツル", "kamishimo", "ウエツル"},
        {"上塚原", "カミツカハラ", "kamishimo", "ウエツカハラ"},
    };
    for (const RuleRow &row : rows) {
        SCOPED_TRACE(row.text);
        frontEnd->setRules({});
        EXPECT_EQ(frontEnd->kana(QString::fromUtf8(row.text)), QString::fromUtf8(row.kana));
        ReadingFrontEnd::Rules without;
        ASSERT_TRUE(ReadingFrontEnd::setRuleByName(without, QString::fromLatin1(row.rule), false));
        frontEnd->setRules(without);
        EXPECT_EQ(frontEnd->kana(QString::fromUtf8(row.text)), QString::fromUtf8(row.without));
    }
    ReadingFrontEnd::Rules rules;
    EXPECT_FALSE(ReadingFrontEnd::setRuleByName(rules, QStringLiteral("nonesuch")));
    // Words the rules must leave alone.
    frontEnd->setRules({});
    const Row untouched[] = {
        {"下車", "ゲシャ"}, {"上り線", "ノボリセン"}, {"上野", "ウエノ"}, {"駅前", "エキマエ"}};
    expectRows(untouched, std::size(untouched));
}

// Slur readings the dictionary gives are never spoken.
TEST_F(FeedReadingTest, NoSlurReadings)
{
    const Row rows[] = {
        {"盲学校", "モーガッコー"},
        {"聾学校", "ローガッコー"},
        {"盲聾学校", "モーローガッコー"},
        {"県立盲学校前", "ケンリツモーガッコーマエ"},
        {"熊本聾学校前", "クマモトローガッコーマエ"},
        {"聾", "ロー"},
        {"盲", "モー"},
        {"唖", "ア"},
    };
    expectRows(rows, std::size(rows));
    for (const Row &row : rows) {
        const QString kana = frontEnd->kana(QString::fromUtf8(row.text));
        for (const char16_t *slur : {u"メクラ", u"ツンボ", u"オシ"})
            EXPECT_FALSE(kana.contains(QStringView(slur))) << row.text;
    }
}

TEST(EspeakVoice, IsTakenFromItsFile)
{
    ASSERT_TRUE(EspeakSynth::shared().open());
    if (!QFile::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/espeak-ng-data/lang/jpx/ja")) &&
        !QFile::exists(QStringLiteral("/usr/share/espeak-ng-data/lang/jpx/ja")))
        GTEST_SKIP() << "the voice file is elsewhere";
    EXPECT_TRUE(EspeakSynth::shared().voiceChosenByFile());
    // The Japanese voice, not the default one: kana are read as Japanese.
    EXPECT_TRUE(EspeakSynth::shared().readsAsJapanese(QStringLiteral("ハチノヘ")));
    EXPECT_EQ(phonemesOf(QStringLiteral("ハチノヘ")), QStringLiteral("hätɕino̞he̞"));
}

} // namespace
