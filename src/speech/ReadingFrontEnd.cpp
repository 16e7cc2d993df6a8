#include "speech/ReadingFrontEnd.h"

#include "speech/NumberReading.h"

#include <array>
#include <iterator>

namespace {

// Words of bus announcements that the dictionary reads otherwise or that must not depend on it.
// Longest first where one starts another.
struct Phrase {
    const char16_t *surface;
    const char16_t *kana;
};
const Phrase kBusPhrases[] = {
    {u"お降りの方", u"オオリノカタ"}, {u"お降り", u"オオリ"},         {u"前経由", u"マエケイユ"},
    {u"後払い", u"アトバライ"},       {u"前払い", u"マエバライ"},     {u"降車ボタン", u"コーシャボタン"},
    {u"降車口", u"コーシャグチ"},     {u"乗車口", u"ジョーシャグチ"}, {u"整理券", u"セイリケン"},
    {u"運賃箱", u"ウンチンバコ"},     {u"運賃", u"ウンチン"},         {u"両替", u"リョーガエ"},
    {u"停留所", u"テイリュージョ"},   {u"終点", u"シューテン"},       {u"次は", u"ツギワ"},
    {u"優先席", u"ユーセンセキ"},     {u"お忘れ物", u"オワスレモノ"},
};

bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isSmallKana(char16_t u)
{
    static const QString small = QStringLiteral("ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮ");
    return small.contains(QChar(u));
}

bool isKanaLetter(char16_t u)
{
    return (u >= 0x3041 && u <= 0x3096) || (u >= 0x30A1 && u <= 0x30FA);
}

// A kana that a small kana or "ー" may follow: full size, not ン.
bool isMoraBase(char16_t u)
{
    return isKanaLetter(u) && !isSmallKana(u) && u != u'ン' && u != u'ん';
}

// The voiced kana of a kana of the k, s, t and h rows (for ヾ); 0 when it has none.
char16_t voiced(char16_t u)
{
    static const QString plain =
        QStringLiteral("カキクケコサシスセソタチツテトハヒフヘホかきくけこさしすせそたちつてとはひふへほ");
    static const QString voicedKana =
        QStringLiteral("ガギグゲゴザジズゼゾダヂヅデドバビブベボがぎぐげござじずぜぞだぢづでどばびぶべぼ");
    const qsizetype i = plain.indexOf(QChar(u));
    return i < 0 ? 0 : voicedKana.at(i).unicode();
}

bool isPause(char16_t u)
{
    static const QString pauses =
        QStringLiteral("、,，・･;；:：「」『』（）()［］[]【】〈〉《》〔〕{}｛｝/／\\〜～~-‐‑–—―…‥\"'“”‘’");
    return pauses.contains(QChar(u));
}

bool isSentenceEnd(char16_t u)
{
    return u == u'。' || u == u'.' || u == u'．' || u == u'｡';
}

// Appends a pause or sentence end, keeping only the strongest of several in a row.
void appendStop(QString &out, QChar stop)
{
    while (!out.isEmpty() && out.back() == u' ')
        out.chop(1);
    if (out.isEmpty())
        return;
    const QChar last = out.back();
    const bool lastIsStop = last == u'、' || last == u'。' || last == u'？' || last == u'！';
    if (!lastIsStop) {
        out += stop;
        return;
    }
    if (stop != u'、' && last == u'、')
        out.back() = stop;
}

} // namespace

ReadingFrontEnd::ReadingFrontEnd(const KanaReader &reader)
    : m_reader(reader)
    , m_table(std::make_shared<ReadingTable>())
{
}

void ReadingFrontEnd::setTable(const ReadingTable &table)
{
    auto copy = std::make_shared<const ReadingTable>(table);
    std::lock_guard lock(m_mutex);
    m_table = std::move(copy);
}

ReadingFrontEnd::Rules ReadingFrontEnd::noPlaceRules()
{
    Rules none;
    none.numeralsByTag = false;
    return none;
}

bool ReadingFrontEnd::setRuleByName(Rules &rules, const QString &name)
{
    if (name == u"numerals")
        rules.numeralsByTag = true;
    else
        return false;
    return true;
}

ReadingTable ReadingFrontEnd::table() const
{
    std::lock_guard lock(m_mutex);
    return *m_table;
}

QString ReadingFrontEnd::spellLatin(QStringView letters)
{
    static const std::array<const char16_t *, 26> names = {
        u"エー",   u"ビー",   u"シー", u"ディー", u"イー",       u"エフ",     u"ジー", u"エイチ", u"アイ",
        u"ジェイ", u"ケー",   u"エル", u"エム",   u"エヌ",       u"オー",     u"ピー", u"キュー", u"アール",
        u"エス",   u"ティー", u"ユー", u"ブイ",   u"ダブリュー", u"エックス", u"ワイ", u"ゼット"};
    QString out;
    for (QChar c : letters) {
        if (c >= u'a' && c <= u'z')
            out += QString::fromUtf16(names[size_t(c.unicode() - u'a')]);
        else if (c >= u'A' && c <= u'Z')
            out += QString::fromUtf16(names[size_t(c.unicode() - u'A')]);
    }
    return out;
}

QString ReadingFrontEnd::kana(const QString &text) const
{
    std::shared_ptr<const ReadingTable> table;
    {
        std::lock_guard lock(m_mutex);
        table = m_table;
    }
    return kana(text, *table);
}

QString ReadingFrontEnd::kana(const QString &text, const ReadingTable &table) const
{
    // The user's words first, on the text as written; the rest goes on to the other rules.
    QString out, rest;
    for (qsizetype i = 0; i < text.size();) {
        if (const ReadingTable::Entry *e = table.longestAt(text, i)) {
            out += readRest(rest, e->surface);
            rest.clear();
            out += e->kana;
            i += e->surface.size();
        } else {
            rest += text.at(i++);
        }
    }
    out += readRest(rest, {});
    return mended(speakable(out));
}

QStringList ReadingFrontEnd::morae(QStringView word)
{
    QStringList out;
    for (const QChar c : word) {
        const char16_t u = c.unicode();
        const bool joins = (isSmallKana(u) && u != u'ッ' && u != u'っ') || u == u'ー';
        if (joins && !out.isEmpty())
            out.back() += c;
        else
            out.append(QString(c));
    }
    return out;
}

QString ReadingFrontEnd::mended(const QString &kana) const
{
    if (!m_check || kana.isEmpty() || m_check(kana))
        return kana;
    // Check word by word between the stops and spaces, and mend only the words that fail.
    QString out, word;
    const auto mendWord = [&] {
        if (word.isEmpty())
            return;
        if (m_check(word)) {
            out += word;
        } else if (QString plain = QString(word).remove(u'ー'); !plain.isEmpty() && m_check(plain)) {
            out += plain;
        } else {
            // Mora by mora as separate words; a lone ッ would be a glottal stop, so it goes.
            QStringList kept;
            for (const QString &mora : morae(word)) {
                if (mora == u"ッ" || mora == u"っ")
                    continue;
                if (m_check(mora))
                    kept.append(mora);
                else if (QString bare = mora.left(1); m_check(bare))
                    kept.append(bare);
            }
            out += kept.join(QLatin1Char(' '));
        }
        word.clear();
    };
    for (const QChar c : kana) {
        if (c == u'、' || c == u'。' || c == u'？' || c == u'！' || c == u' ') {
            mendWord();
            out += c;
        } else {
            word += c;
        }
    }
    mendWord();
    return speakable(out);
}

QString ReadingFrontEnd::readRest(const QString &original, QStringView following) const
{
    if (original.isEmpty())
        return {};
    // Full-width digits and letters, half-width kana and circled numbers in their plain form.
    const QString text = original.normalized(QString::NormalizationForm_KC);
    QString out, words;
    // The words before a fixed reading go to the dictionary with that reading's text after them,
    // so that it splits them as it would in the whole sentence (本町 before 一丁目 is ホンチョー).
    const auto flushBefore = [&](qsizetype from, qsizetype length) {
        out += readWithDictionary(words, QStringView(text).mid(from, length));
        words.clear();
    };
    for (qsizetype i = 0; i < text.size();) {
        const QStringView here = QStringView(text).mid(i);
        const Phrase *phrase = nullptr;
        for (const Phrase &p : kBusPhrases) {
            if (here.startsWith(QStringView(p.surface))) {
                phrase = &p;
                break;
            }
        }
        if (phrase) {
            flushBefore(i, QStringView(phrase->surface).size());
            out += QString::fromUtf16(phrase->kana);
            i += QStringView(phrase->surface).size();
            continue;
        }
        const QChar c = text.at(i);
        if (numberreading::startsNumber(c)) {
            if (const auto number = numberreading::readNumber(text, i)) {
                flushBefore(i, number->length);
                out += number->kana;
                i += number->length;
                continue;
            }
            // Kanji numerals without a counter are part of a word (一般, 万一): the dictionary's.
            while (i < text.size() && numberreading::startsNumber(text.at(i)))
                words += text.at(i++);
            continue;
        }
        if (isAsciiLetter(c)) {
            qsizetype end = i;
            while (end < text.size() && isAsciiLetter(text.at(end)))
                ++end;
            flushBefore(i, end - i);
            out += spellLatin(QStringView(text).mid(i, end - i));
            i = end;
            continue;
        }
        words += c;
        ++i;
    }
    out += readWithDictionary(words, following);
    return out;
}

QList<KanaReader::Token> ReadingFrontEnd::tokensBefore(const QString &text, QStringView following) const
{
    if (!following.isEmpty()) {
        // The tokens of text followed by its context, if one of them ends exactly where text does.
        QList<KanaReader::Token> tokens = m_reader.tokens(text + following.toString());
        qsizetype length = 0;
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            length += tokens.at(i).surface.size();
            if (length == text.size()) {
                tokens.resize(i + 1);
                return tokens;
            }
            if (length > text.size())
                break;
        }
    }
    return m_reader.tokens(text);
}

QString ReadingFrontEnd::readWithDictionary(const QString &text, QStringView following) const
{
    if (text.isEmpty())
        return {};
    const QList<KanaReader::Token> tokens = tokensBefore(text, following);
    QString out;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const KanaReader::Token &t = tokens.at(i);
        const KanaReader::Token *prev = i > 0 ? &tokens.at(i - 1) : nullptr;
        const KanaReader::Token *next = i + 1 < tokens.size() ? &tokens.at(i + 1) : nullptr;
        QString said = t.pronunciation.isEmpty() ? t.surface : t.pronunciation;
        if (t.surface == u"橋" && t.subclass == u"接尾") {
            // The end of a name: 桜橋 サクラバシ, not サクラキョー.
            said = QStringLiteral("バシ");
        } else if ((t.surface == u"行き" || t.surface == u"行") && t.subclass == u"接尾") {
            // A destination: 若葉台車庫行き ワカバダイシャコユキ.
            said = QStringLiteral("ユキ");
        } else if (t.surface == u"方" && t.subclass == u"非自立" && prev &&
                   (prev->surface == u"の" || prev->partOfSpeech == u"動詞" ||
                    prev->partOfSpeech == u"助動詞") &&
                   (!next || next->surface == u"は" || next->surface == u"も" ||
                    next->partOfSpeech == u"記号")) {
            // A person, as in お越しの方は: カタ, not the direction ホー.
            said = QStringLiteral("カタ");
        } else if (t.surface == u"降り" && prev && prev->surface == u"お") {
            said = QStringLiteral("オリ");
        } else if (t.surface == u"前" && t.pronunciation == u"ゼン" && next && next->surface == u"経由") {
            said = QStringLiteral("マエ");
        } else if ((t.surface == u"ヶ" || t.surface == u"ヵ") && t.pronunciation.isEmpty()) {
            // After a number it counts (三ヶ国 サンカコク); inside a name it joins (青葉ヶ丘
            // アオバガオカ); alone it is the letter ケ.
            if (prev && prev->subclass == u"数")
                said = QStringLiteral("カ");
            else if (prev && next && prev->partOfSpeech == u"名詞" && next->partOfSpeech == u"名詞")
                said = QStringLiteral("ガ");
            else
                said = t.surface == u"ヶ" ? QStringLiteral("ケ") : QStringLiteral("カ");
        }
        out += said;
    }
    return out;
}

QString ReadingFrontEnd::speakable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        char16_t u = ch.unicode();
        switch (u) {
        case u'ヵ':
        case u'ゕ': u = u'カ'; break;
        case u'ヶ':
        case u'ゖ': u = u'ケ'; break;
        case u'ヮ': u = u'ワ'; break;
        case u'ゎ': u = u'わ'; break;
        default: break;
        }
        const char16_t last = out.isEmpty() ? 0 : out.back().unicode();
        if (u == u'ッ' || u == u'っ') {
            out += QChar(u);
        } else if (isSmallKana(u)) {
            if (isMoraBase(last))
                out += QChar(u);
        } else if (u == u'ー') {
            if (isMoraBase(last) || (isSmallKana(last) && last != u'ッ' && last != u'っ'))
                out += QChar(u);
        } else if (u == u'ヽ' || u == u'ゝ') {
            if (isMoraBase(last))
                out += QChar(last);
        } else if (u == u'ヾ' || u == u'ゞ') {
            if (isMoraBase(last) && voiced(last))
                out += QChar(voiced(last));
        } else if (isKanaLetter(u)) {
            out += QChar(u);
        } else if (isSentenceEnd(u)) {
            appendStop(out, QChar(u'。'));
        } else if (u == u'?' || u == u'？') {
            appendStop(out, QChar(u'？'));
        } else if (u == u'!' || u == u'！') {
            appendStop(out, QChar(u'！'));
        } else if (isPause(u)) {
            appendStop(out, QChar(u'、'));
        } else if (QChar::isSpace(u)) {
            if (!out.isEmpty() && out.back() != u' ')
                out += QLatin1Char(' ');
        }
        // Anything else (kanji the dictionary does not know, symbols) is left out.
    }
    while (!out.isEmpty() && (out.back() == u' ' || out.back() == u'、'))
        out.chop(1);
    return out;
}
