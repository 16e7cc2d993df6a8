// reading_corpus [--rules LIST] [--show N] TRANSLATIONS [STOPS...], or --tokens TEXT...:
// measures the reading front end on stop names with the readings their feed publishes
// (translations.txt, ja-Hrkt).
//
// 1. Feed readings: each reading is handed to the front end as it stands (and in hiragana, and in
//    the sentence "次は、…です。"), and espeak-ng's phonemes of the result are compared with the
//    phonemes of the reading's own morae, each said alone, with a long vowel where the reading
//    spells one (おう, ょう, えい, ああ…). The share that matches is printed.
// 2. Kanji names: each name with a kanji and a reading (only names of the stops files when any
//    are given) is read by the front end alone and by bare MeCab; the shares that sound as the
//    reading are printed. --rules names the place-name rules to use: "a,b" only those, "-a,-b"
//    all but those, "none"; all by default. --show N lists N names of each kind that fail.
#include "gtfs/Table.h"
#include "platform/Documents.h"
#include "speech/EspeakSynth.h"
#include "speech/KanaReader.h"
#include "speech/ReadingFrontEnd.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <cstdio>
#include <map>

namespace {

void say(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
}

QString katakana(QString text)
{
    for (QChar &c : text)
        if (c.unicode() >= 0x3041 && c.unicode() <= 0x3096)
            c = QChar(c.unicode() + 0x60);
    return text;
}

QString hiragana(QString text)
{
    for (QChar &c : text)
        if (c.unicode() >= 0x30A1 && c.unicode() <= 0x30F6)
            c = QChar(c.unicode() - 0x60);
    return text;
}

bool isKatakanaLetter(QChar c)
{
    return c.unicode() >= 0x30A1 && c.unicode() <= 0x30FA;
}

// The vowel a katakana mora ends in (a, i, u, e, o), or 0.
char vowelOf(QChar c)
{
    static const QString a = QStringLiteral("アカガサザタダナハバパマヤャラワァ");
    static const QString i = QStringLiteral("イキギシジチヂニヒビピミリィ");
    static const QString u = QStringLiteral("ウクグスズツヅヌフブプムユュルゥヴ");
    static const QString e = QStringLiteral("エケゲセゼテデネヘベペメレェ");
    static const QString o = QStringLiteral("オコゴソゾトドノホボポモヨョロヲォ");
    if (a.contains(c))
        return 'a';
    if (i.contains(c))
        return 'i';
    if (u.contains(c))
        return 'u';
    if (e.contains(c))
        return 'e';
    if (o.contains(c))
        return 'o';
    return 0;
}

// The reading's morae as they should sound: small kana join the kana before them, ッ the one
// after it, and a vowel that lengthens the one before it (ウ after o and u, イ after e, the same
// vowel again) becomes its "ー".
QStringList spokenMorae(const QString &reading)
{
    static const QString small = QStringLiteral("ァィゥェォャュョヮ");
    QStringList out;
    bool pendingSokuon = false;
    bool boundary = true;
    for (const QChar c : katakana(reading)) {
        if (!isKatakanaLetter(c) && c != u'ー') {
            boundary = true; // no long vowel across a bracket or a dot
            continue;
        }
        if (c == u'ッ') {
            pendingSokuon = true;
            continue;
        }
        if ((small.contains(c) || c == u'ー') && !out.isEmpty() && !boundary) {
            out.back() += c;
            continue;
        }
        if (!out.isEmpty() && !boundary && !out.back().endsWith(u'ー')) {
            const char v = vowelOf(out.back().back());
            const char self = QStringLiteral("アイウエオ").contains(c) ? vowelOf(c) : 0;
            if (self && ((self == 'u' && (v == 'o' || v == 'u')) || (self == 'i' && v == 'e') || self == v)) {
                out.back() += u'ー';
                continue;
            }
        }
        out.append(pendingSokuon ? QStringLiteral("ッ") + c : QString(c));
        pendingSokuon = false;
        boundary = false;
    }
    return out;
}

// espeak-ng's phonemes without stress marks and clause breaks, nasal codas as one symbol.
QString cleanPhonemes(QString p)
{
    p.remove(QRegularExpression(QStringLiteral("[ˈˌ\\s|]")));
    static const QRegularExpression coda(QStringLiteral("[nmŋɲɴ](?![äiɯeo])"));
    p.replace(coda, QStringLiteral("N"));
    p.replace(QStringLiteral("ɴ"), QStringLiteral("N"));
    // A nasal vowel is espeak-ng's ン before a fricative or a vowel.
    static const QRegularExpression nasalVowel(QStringLiteral("[ũĩ]|[äeo]\u0303"));
    p.replace(nasalVowel, QStringLiteral("N"));
    return p;
}

class Phonemes {
public:
    QString of(const QString &text)
    {
        auto it = m_cache.find(text);
        if (it == m_cache.end())
            it = m_cache.insert(text, cleanPhonemes(EspeakSynth::shared().phonemes(text, true)));
        return *it;
    }
    // What the reading should sound like: its spoken morae, each said alone; a part that is not
    // kana (digits, letters) as the front end reads it alone.
    QString expected(const QString &reading, const ReadingFrontEnd &frontEnd)
    {
        QString out, kana, other;
        const auto flush = [&] {
            for (const QString &mora : spokenMorae(kana))
                out += of(mora);
            if (!other.trimmed().isEmpty())
                out += of(frontEnd.kana(other));
            kana.clear();
            other.clear();
        };
        for (const QChar c : reading) {
            const bool isKana = isKatakanaLetter(katakana(QString(c)).at(0)) || c == u'ー';
            const bool isStop = QStringLiteral("・･、。（）() 　").contains(c);
            if (isKana || isStop) {
                if (!other.isEmpty())
                    flush();
                kana += c;
            } else {
                if (!kana.isEmpty())
                    flush();
                other += c;
            }
        }
        flush();
        return out;
    }

private:
    QHash<QString, QString> m_cache;
};

// Kana for comparing readings: katakana, long vowels as "ー", ヂ ジ, ヅ ズ, ヲ オ, nothing else.
QString comparable(const QString &kana)
{
    QString out;
    for (const QString &mora : spokenMorae(kana))
        out += mora;
    out.replace(u'ヂ', u'ジ').replace(u'ヅ', u'ズ').replace(u'ヲ', u'オ');
    return out;
}

bool hasKanji(const QString &text)
{
    for (const QChar c : text)
        if ((c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) || c == u'々')
            return true;
    return false;
}

// True when read sounds as the reading, allowing a bracketed qualifier the reading leaves out.
bool soundsAs(const QString &read, const QString &reading, const QString &bracketRead)
{
    const QString r = comparable(read), f = comparable(reading);
    return r == f || (!bracketRead.isEmpty() && r == f + comparable(bracketRead));
}

QString bracketContent(const QString &name)
{
    static const QRegularExpression bracket(QStringLiteral("[（(]([^）)]*)[）)]"));
    const auto m = bracket.match(name);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString percent(int part, int whole)
{
    return QString::number(whole ? 100.0 * part / whole : 0.0, 'f', 2) + QStringLiteral(" %");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString rules = QStringLiteral("all");
    int show = 0;
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString option = args.takeFirst();
        if (option == u"--rules" && !args.isEmpty())
            rules = args.takeFirst();
        else if (option == u"--tokens")
            rules = QStringLiteral("tokens");
        else if (option == u"--show" && !args.isEmpty())
            show = args.takeFirst().toInt();
        else
            args.clear();
    }
    if (args.isEmpty()) {
        std::fputs("usage: reading_corpus [--rules LIST|all|none] [--show N] TRANSLATIONS [STOPS...]\n",
                   stderr);
        return 2;
    }

    KanaReader reader;
    if (!reader.open(KanaReader::defaultDictionaryFolder()) || !EspeakSynth::shared().open()) {
        std::fputs("reading_corpus: MeCab's dictionary or espeak-ng's voice is missing\n", stderr);
        return 1;
    }
    if (rules == u"tokens") {
        // MeCab's words for each argument, to see where a rule is needed.
        for (const QString &text : args) {
            say(text + u'\n');
            for (const KanaReader::Token &t : reader.tokens(text))
                say(QStringLiteral("  %1 %2,%3 %4\n")
                        .arg(t.surface, t.partOfSpeech, t.subclass, t.pronunciation));
        }
        return 0;
    }
    ReadingFrontEnd frontEnd(reader);
    frontEnd.setCheck([](const QString &kana) { return EspeakSynth::shared().readsAsJapanese(kana); });
    if (rules != u"all") {
        // "a,b": only those rules; "-a,-b": all but those.
        const bool allBut = rules.startsWith(u'-');
        ReadingFrontEnd::Rules chosen = allBut ? ReadingFrontEnd::Rules() : ReadingFrontEnd::noPlaceRules();
        for (QString name : rules.split(u',', Qt::SkipEmptyParts)) {
            if (name == u"none")
                continue;
            if (allBut)
                name.remove(0, 1);
            if (!ReadingFrontEnd::setRuleByName(chosen, name, !allBut)) {
                std::fprintf(stderr, "reading_corpus: no rule %s\n", name.toUtf8().constData());
                return 2;
            }
        }
        frontEnd.setRules(chosen);
    }

    // name -> reading, the first ja-Hrkt of each name (either layout of translations.txt).
    std::map<QString, QString> readings;
    std::map<QString, QString> stopNames;
    try {
        const QByteArray bytes = platform::readForReading(args.at(0), platform::kNoCap);
        gtfs::readTableBytes(args.at(0), bytes,
                             {{"trans_id", false},
                              {"lang", false},
                              {"translation", false},
                              {"field_value", false},
                              {"language", false}},
                             [&](const gtfs::Row &row) {
                                 const bool older = row.has(0);
                                 const QString lang = row.text(older ? 1 : 4);
                                 if (lang.compare(QLatin1String("ja-Hrkt"), Qt::CaseInsensitive) != 0)
                                     return;
                                 const QString name = row.text(older ? 0 : 3).trimmed();
                                 if (!name.isEmpty() && !readings.count(name))
                                     readings[name] = row.text(2).trimmed();
                             });
        for (qsizetype i = 1; i < args.size(); ++i) {
            const QByteArray stops = platform::readForReading(args.at(i), platform::kNoCap);
            gtfs::readTableBytes(args.at(i), stops, {{"stop_name", true}},
                                 [&](const gtfs::Row &row) { stopNames[row.text(0).trimmed()] = QString(); });
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "reading_corpus: %s\n", e.what());
        return 1;
    }

    // The names measured: those of the stops files, or every name with a reading.
    std::map<QString, QString> names;
    for (const auto &[name, reading] : readings)
        if (stopNames.empty() || stopNames.count(name))
            names[name] = reading;
    say(QStringLiteral("%1 names with a reading\n").arg(names.size()));

    Phonemes phonemes;
    int spoken = 0, spokenHiragana = 0, inSentence = 0, kanaOnly = 0;
    QStringList misses, missesHiragana, missesSentence;
    for (const auto &[name, reading] : names) {
        const QString expected = phonemes.expected(reading, frontEnd);
        const bool asWritten = phonemes.of(frontEnd.kana(reading)) == expected;
        spoken += asWritten;
        const bool asHiragana = phonemes.of(frontEnd.kana(hiragana(reading))) == expected;
        spokenHiragana += asHiragana;
        if (!asHiragana)
            missesHiragana
                << QStringLiteral("  %1 -> %2").arg(hiragana(reading), frontEnd.kana(hiragana(reading)));
        const QString sentence = frontEnd.kana(QStringLiteral("次は、%1です。").arg(hiragana(reading)));
        const bool same = sentence.contains(frontEnd.kana(hiragana(reading)));
        inSentence += same;
        if (!same)
            missesSentence << QStringLiteral("  %1 -> %2").arg(hiragana(reading), sentence);
        kanaOnly += spokenMorae(reading).join(QString()).size() > 0;
        if (!asWritten)
            misses << QStringLiteral("  %1 %2 -> %3 [%4 / %5]")
                          .arg(name, reading, frontEnd.kana(reading), phonemes.of(frontEnd.kana(reading)),
                               expected);
    }
    const int n = static_cast<int>(names.size());
    say(QStringLiteral("feed readings spoken as spelt: %1 (%2 of %3); in hiragana %4; "
                       "in a sentence as alone %5\n")
            .arg(percent(spoken, n))
            .arg(spoken)
            .arg(n)
            .arg(percent(spokenHiragana, n), percent(inSentence, n)));
    for (int i = 0; i < std::min(show, int(misses.size())); ++i)
        say(misses.at(i) + u'\n');
    say(QStringLiteral("in hiragana:\n"));
    for (int i = 0; i < std::min(show, int(missesHiragana.size())); ++i)
        say(missesHiragana.at(i) + u'\n');
    say(QStringLiteral("in a sentence:\n"));
    for (int i = 0; i < std::min(show, int(missesSentence.size())); ++i)
        say(missesSentence.at(i) + u'\n');

    int kanji = 0, byFrontEnd = 0, byMecab = 0;
    QStringList wrong;
    for (const auto &[name, reading] : names) {
        if (!hasKanji(name))
            continue;
        ++kanji;
        const QString bracket = bracketContent(name);
        const QString front = frontEnd.kana(name);
        const bool ok = soundsAs(front, reading, bracket.isEmpty() ? QString() : frontEnd.kana(bracket));
        byFrontEnd += ok;
        const QString bare = ReadingFrontEnd::speakable(reader.reading(name));
        byMecab +=
            soundsAs(bare, reading,
                     bracket.isEmpty() ? QString() : ReadingFrontEnd::speakable(reader.reading(bracket)));
        if (!ok)
            wrong << QStringLiteral("  %1 %2 -> %3").arg(name, reading, front);
    }
    say(QStringLiteral(
            "kanji names read as the feed spells them: front end %1 (%2 of %3), bare MeCab %4 (%5)\n")
            .arg(percent(byFrontEnd, kanji))
            .arg(byFrontEnd)
            .arg(kanji)
            .arg(percent(byMecab, kanji))
            .arg(byMecab));
    for (int i = 0; i < std::min(show, int(wrong.size())); ++i)
        say(wrong.at(i) + u'\n');
    return 0;
}
