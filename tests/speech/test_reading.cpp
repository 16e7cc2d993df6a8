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

struct Row {
    const char *text;
    const char *kana;
};

// Only what espeak-ng's Japanese voice reads as Japanese: kana, "ー" after a kana, the four
// stops and spaces. Checked here independently of the front end's own filter.
bool onlyJapaneseKana(const QString &kana)
{
    static const QRegularExpression allowed(QStringLiteral("^(?:[ぁ-ゖァ-ヺ](?:ー)*|[、。？！ ])*$"));
    if (!allowed.match(kana).hasMatch())
        return false;
    // A long-vowel mark or a small kana right after ン, ッ or a stop is read as an English letter.
    static const QRegularExpression orphan(
        QStringLiteral("(?:^|[ンんッっ、。？！ ])[ーァィゥェォャュョヮぁぃぅぇぉゃゅょゎ]"));
    return !orphan.match(kana).hasMatch();
}

class ReadingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        reader = new KanaReader;
        ASSERT_TRUE(reader->open(KanaReader::defaultDictionaryFolder()));
        ASSERT_TRUE(EspeakSynth::shared().open());
    }
    static void TearDownTestSuite()
    {
        delete reader;
        reader = nullptr;
    }

    // Checks the kana for text and that espeak-ng reads all of it as Japanese.
    void expectReading(const ReadingFrontEnd &frontEnd, const Row &row)
    {
        const QString kana = frontEnd.kana(QString::fromUtf8(row.text));
        EXPECT_EQ(kana, QString::fromUtf8(row.kana)) << row.text;
        EXPECT_TRUE(onlyJapaneseKana(kana)) << row.text << " -> " << kana.toStdString();
        const QString phonemes = EspeakSynth::shared().phonemes(kana);
        EXPECT_FALSE(phonemes.contains(QStringLiteral("(en)")))
            << row.text << " -> " << phonemes.toStdString();
    }

    // A front end that asks the voice, as the engine's does.
    struct CheckedFrontEnd : ReadingFrontEnd {
        CheckedFrontEnd()
            : ReadingFrontEnd(*reader)
        {
            setCheck([](const QString &kana) { return EspeakSynth::shared().readsAsJapanese(kana); });
        }
    };

    static KanaReader *reader;
};

KanaReader *ReadingTest::reader = nullptr;

TEST_F(ReadingTest, NumbersAndCountersWithTheirSoundChanges)
{
    const Row rows[] = {
        {"一丁目", "イッチョーメ"},
        {"三丁目", "サンチョーメ"},
        {"六丁目", "ロクチョーメ"},
        {"八丁目", "ハッチョーメ"},
        {"十丁目", "ジュッチョーメ"},
        {"1丁目", "イッチョーメ"},
        {"８丁目", "ハッチョーメ"},
        {"若葉台一丁目", "ワカバダイイッチョーメ"},
        {"30分", "サンジュップン"},
        {"1分", "イップン"},
        {"3分", "サンプン"},
        {"4分", "ヨンプン"},
        {"6分", "ロップン"},
        {"8分", "ハップン"},
        {"10分", "ジュップン"},
        {"15分", "ジューゴフン"},
        {"二十五分", "ニジューゴフン"},
        {"10時", "ジュージ"},
        {"4時", "ヨジ"},
        {"7時", "シチジ"},
        {"9時", "クジ"},
        {"2時間", "ニジカン"},
        {"3番線", "サンバンセン"},
        {"1番のりば", "イチバンノリバ"},
        {"12番", "ジューニバン"},
        {"4号車", "ヨンゴーシャ"},
        {"1系統", "イッケイトー"},
        {"6系統", "ロッケイトー"},
        {"8系統", "ハッケイトー"},
        {"10系統", "ジュッケイトー"},
        {"5番地", "ゴバンチ"},
        {"230円", "ニヒャクサンジューエン"},
        {"4円", "ヨエン"},
        {"1,000円", "センエン"},
        {"3000円", "サンゼンエン"},
        {"800円", "ハッピャクエン"},
        {"600円", "ロッピャクエン"},
        {"10000円", "イチマンエン"},
        {"3ヶ月", "サンカゲツ"},
        {"1ヵ所", "イッカショ"},
        {"1本", "イッポン"},
        {"3本", "サンボン"},
        {"1人", "ヒトリ"},
        {"2人", "フタリ"},
        {"4人", "ヨニン"},
        {"3階", "サンガイ"},
        {"2.5km", "ニテンゴキロメートル"},
        {"1.5", "イッテンゴ"},
        {"0", "ゼロ"},
        {"012", "ゼロイチニ"},
        {"123", "ヒャクニジューサン"},
        {"２０２６年", "ニセンニジューロクネン"},
        {"三百円", "サンビャクエン"},
        {"二十一番", "ニジューイチバン"},
        {"一〇二号", "ヒャクニゴー"},
        {"十分", "ジューブン"},
        {"十分後", "ジュップンゴ"},
        {"約3分間", "ヤクサンプンカン"},
        {"十分ごとに", "ジュップンゴトニ"},
        {"12345678901234567円", "イチニサンヨンゴロクナナハチキューゼロイチニサンヨンゴロクナナエン"},
    };
    CheckedFrontEnd frontEnd;
    for (const Row &row : rows)
        expectReading(frontEnd, row);
}

TEST(NumberReading, WholeNumbers)
{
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
    const Row rows[] = {
        {"桜橋", "サクラバシ"},
        {"中央橋です。", "チューオーバシデス。"},
        {"若葉台車庫行き", "ワカバダイシャコユキ"},
        {"市民病院前経由", "シミンビョーインマエケイユ"},
        {"お降りの方は", "オオリノカタワ"},
        {"お越しの方は", "オコシノカタワ"},
        {"こちらでお降りください。", "コチラデオオリクダサイ。"},
        {"停留所", "テイリュージョ"},
        {"次は", "ツギワ"},
        {"終点", "シューテン"},
        {"降車ボタン", "コーシャボタン"},
        {"整理券", "セイリケン"},
        {"運賃", "ウンチン"},
        {"運賃は後払いです。", "ウンチンワアトバライデス。"},
        {"十分ご注意ください。", "ジューブンゴチューイクダサイ。"},
    };
    CheckedFrontEnd frontEnd;
    for (const Row &row : rows)
        expectReading(frontEnd, row);
}

TEST_F(ReadingTest, SmallKeLatinLettersAndEverythingElse)
{
    const Row rows[] = {
        {"霞ヶ関", "カスミガセキ"},
        {"青葉ヶ丘", "アオバガオカ"},
        {"緑ヶ丘", "ミドリガオカ"},
        {"JR線", "ジェイアールセン"},
        {"ＪＲ", "ジェイアール"},
        {"ICカード", "アイシーカード"},
        {"ｱｲｳ", "アイウ"},
        // Symbols the voice would name in English become pauses or go.
        {"駅前・市役所", "エキマエ、シヤクショ"},
        {"〜橋", "ハシ"},
        {"★", ""},
        {"ー", ""},
        {"ヶ", "ケ"},
        {"ヵ", "カ"},
        {"㐂", ""},
    };
    CheckedFrontEnd frontEnd;
    for (const Row &row : rows)
        expectReading(frontEnd, row);
}

TEST(ReadingFilter, KeepsOnlyWhatTheVoiceReadsAsJapanese)
{
    const Row rows[] = {
        {"アー", "アー"},    {"ーア", "ア"},       {"ンー", "ン"},           {"ッー", "ッ"},
        {"アーー", "アー"},  {"キャー", "キャー"}, {"ァア", "ア"},           {"ヶ丘", "ケ"},
        {"ヮ", "ワ"},        {"ア.イ", "ア。イ"},  {"ア、、。イ", "ア。イ"}, {"ア?イ!", "ア？イ！"},
        {"ア  イ", "ア イ"}, {"漢字abc123", ""},   {"サヽキ", "ササキ"},     {"いすゞ", "いすず"},
    };
    for (const Row &row : rows) {
        const QString kana = ReadingFrontEnd::speakable(QString::fromUtf8(row.text));
        EXPECT_EQ(kana, QString::fromUtf8(row.kana)) << row.text;
        EXPECT_TRUE(onlyJapaneseKana(kana)) << row.text;
    }
}

// Every demo announcement reads as a rider expects, and nothing in it reaches espeak-ng in English.
TEST_F(ReadingTest, DemoAnnouncements)
{
    const Row rows[] = {
        {"ご乗車ありがとうございます。このバスは、市役所前、市民病院前経由、若葉台車庫行きです。",
         "ゴジョーシャアリガトーゴザイマス。コノバスワ、シヤクショマエ、シミンビョーインマエケイユ、ワカバダ"
         "イシャコユキデス。"},
        {"次は、本町一丁目です。", "ツギワ、ホンチョーイッチョーメデス。"},
        {"次は、桜橋です。", "ツギワ、サクラバシデス。"},
        {"次は、市民病院前です。お降りの方は、お近くのボタンでお知らせください。",
         "ツギワ、シミンビョーインマエデス。オオリノカタワ、オチカクノボタンデオシラセクダサイ。"},
        {"次は、市役所前です。市役所、市民ホールへお越しの方は、こちらでお降りください。",
         "ツギワ、シヤクショマエデス。シヤクショ、シミンホールエオコシノカタワ、コチラデオオリクダサイ。"},
        {"次は、緑ヶ丘小学校前です。", "ツギワ、ミドリガオカショーガッコーマエデス。"},
        {"次は、若葉台一丁目です。", "ツギワ、ワカバダイイッチョーメデス。"},
        {"次は、終点、若葉台車庫です。お忘れ物のないよう、ご注意ください。",
         "ツギワ、シューテン、ワカバダイシャコデス。オワスレモノノナイヨー、ゴチューイクダサイ。"},
    };
    CheckedFrontEnd frontEnd;
    for (const Row &row : rows)
        expectReading(frontEnd, row);

    // The file itself: each sentence comes out as Japanese kana only.
    QFile file(QStringLiteral(MIRATOS_SOURCE_DIR "/data/demo/1tp.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString &line : lines) {
        const QString sentence = line.section(QLatin1Char('"'), 1, 1).isEmpty()
                                     ? line.section(QLatin1Char(','), 0, 0)
                                     : line.section(QLatin1Char('"'), 1, 1);
        const QString kana = frontEnd.kana(sentence);
        EXPECT_TRUE(onlyJapaneseKana(kana)) << sentence.toStdString() << " -> " << kana.toStdString();
        EXPECT_FALSE(EspeakSynth::shared().phonemes(kana).contains(QStringLiteral("(en)")))
            << sentence.toStdString();
        EXPECT_GE(kana.size(), sentence.size() / 2) << sentence.toStdString();
    }
}

// The reading table shipped with the demo mends the one stop name the dictionary reads otherwise.
TEST_F(ReadingTest, DemoReadingTable)
{
    ReadingTable table;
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
    EXPECT_EQ(table.setEntries({{QStringLiteral("東町"), QStringLiteral("ヒガシマチ")},
                                {QStringLiteral("桜橋"), QStringLiteral("さくらはし")},
                                {QStringLiteral("三丁目"), QStringLiteral("サンチョウメ")},
                                {QStringLiteral("空"), QString()},
                                {QString(), QStringLiteral("カラ")},
                                {QStringLiteral("英字"), QStringLiteral("abc")}}),
              3);
    CheckedFrontEnd frontEnd;
    frontEnd.setTable(table);
    const Row rows[] = {
        {"次は、東町です。", "ツギワ、ヒガシマチデス。"},
        {"桜橋", "さくらはし"},
        {"若葉台三丁目", "ワカバダイサンチョウメ"},
        {"若葉台一丁目", "ワカバダイイッチョーメ"},
        {"英字", "エイジ"},
    };
    for (const Row &row : rows)
        expectReading(frontEnd, row);
}

// Kana sequences espeak-ng's Japanese rules read partly in English, mended by asking the voice.
TEST_F(ReadingTest, KanaTheVoiceWouldSwitchToEnglishOnAreMended)
{
    const Row rows[] = {
        {"カアー", "カア"},
        {"キイー", "キイ"},
        {"ッアー", "ッア"},
        {"ッヴァ", "ヴァ"},
        {"次は、カアーです。", "ツギワ、カアデス。"},
    };
    CheckedFrontEnd frontEnd;
    for (const Row &row : rows)
        expectReading(frontEnd, row);
    // Without asking, the voice would say "Japanese letter" in English.
    ReadingFrontEnd unchecked(*reader);
    for (const Row &row : rows)
        EXPECT_FALSE(EspeakSynth::shared().readsAsJapanese(unchecked.kana(QString::fromUtf8(row.text))))
            << row.text;
}

TEST(ReadingMorae, CutsAfterEachFullKana)
{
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
    const QString pools[] = {
        QStringLiteral("次は市役所前経由行き橋方降本町一丁目番線分時円号系統霞関丘緑㐂"),
        QStringLiteral("あいうぁぃっゃゅょゎゕゖーゝゞ"),
        QStringLiteral("アイウァィッャュョヮヵヶーヽヾヴヷ"),
        QStringLiteral("0123456789０１２３一二三四五六七八九十百千万,.%"),
        QStringLiteral("ABCXYZabcxyzＡＢＣｋｍ"),
        QStringLiteral("、。，．・「」（）！？!?〜～ー-—…★※→　 \t\n"),
        QStringLiteral("ｱｲｳｰﾞﾟ①②㍉"),
    };
    std::mt19937 random(20261220);
    CheckedFrontEnd frontEnd;
    for (int n = 0; n < 300; ++n) {
        QString text;
        const int length = 1 + static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i) {
            const QString &pool = pools[random() % std::size(pools)];
            text += pool.at(static_cast<qsizetype>(random() % static_cast<unsigned>(pool.size())));
        }
        if (random() % 8 == 0)
            text += QString::fromUcs4(U"😀𠮷");
        const QString kana = frontEnd.kana(text);
        ASSERT_TRUE(onlyJapaneseKana(kana)) << text.toStdString() << " -> " << kana.toStdString();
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
    EXPECT_EQ(table.load(path), ReadingTable::LoadResult::Missing);
    EXPECT_TRUE(table.entries().isEmpty());

    struct Case {
        QByteArray content;
        ReadingTable::LoadResult result;
        qsizetype entries;
        int skipped;
    } cases[] = {
        {"# comment\n\n東町\tヒガシマチ\r\n桜橋\tサクラバシ\n", ReadingTable::LoadResult::Loaded, 2, 0},
        {"\xEF\xBB\xBF東町\tヒガシマチ", ReadingTable::LoadResult::Loaded, 1, 0},
        {"東町 ヒガシマチ\n\tカラ\n英字\tabc\n東町\tひがしまち\n", ReadingTable::LoadResult::Loaded, 1, 3},
        {"\x93\x8c\x92\xac\tヒガシマチ\n", ReadingTable::LoadResult::Damaged, 0, 0}, // code page 932
        {QByteArray(2 << 20, 'a'), ReadingTable::LoadResult::Damaged, 0, 0},
    };
    for (const Case &c : cases) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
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
        ReadingTable::LoadResult result = ReadingTable::LoadResult::Loaded;
        ASSERT_TRUE(testsupport::finishesWithin(5000, [&] { result = table.load(path); }))
            << testsupport::nameOf(kind) << " blocked";
        EXPECT_EQ(result, ReadingTable::LoadResult::Damaged) << testsupport::nameOf(kind);
        bool saved = true;
        ASSERT_TRUE(testsupport::finishesWithin(5000, [&] { saved = table.save(path); }));
        EXPECT_FALSE(saved) << testsupport::nameOf(kind);
        EXPECT_FALSE(QFileInfo(path).isFile()) << testsupport::nameOf(kind) << " replaced";
    }

    ReadingTable previous;
    previous.setEntries({{QStringLiteral("東町"), QStringLiteral("ヒガシマチ")}});
    ReadingTable next;
    next.setEntries({{QStringLiteral("桜橋"), QStringLiteral("サクラバシ")}});
    for (const auto step : testsupport::kWriterSteps) {
        for (const int error : testsupport::kWriterErrors) {
            const std::string what =
                std::string(testsupport::nameOf(step)) + "/" + testsupport::errorName(error);
            const QString folder = testsupport::tempFolder();
            const QString path = folder + QStringLiteral("/miratos.yomi");
            ASSERT_TRUE(previous.save(path));
            {
                testsupport::FailingCalls calls(step, error);
                testsupport::InstalledCalls installed(&calls);
                EXPECT_FALSE(next.save(path)) << what;
            }
            ReadingTable back;
            EXPECT_EQ(back.load(path), ReadingTable::LoadResult::Loaded) << what;
            EXPECT_EQ(back, previous) << what;
            EXPECT_EQ(
                QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                QStringList{QStringLiteral("miratos.yomi")})
                << what;
        }
    }
}

} // namespace
