#include "speech/ReadingFrontEnd.h"

#include "speech/NumberReading.h"

#include <array>
#include <optional>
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

bool isHiragana(char16_t u)
{
    return u >= 0x3041 && u <= 0x3096;
}

bool isKatakana(char16_t u)
{
    // ヵ and ヶ are read by their place (三ヶ月, 青葉ヶ丘).
    return (u >= 0x30A1 && u <= 0x30FA && u != u'ヵ' && u != u'ヶ') || u == u'ー';
}

// True for a word written in kana only (hiragana, katakana and "ー"; the dictionary keeps a
// "・" between katakana in the word).
bool isKanaWord(QStringView word)
{
    if (word.isEmpty())
        return false;
    for (const QChar c : word)
        if (!isHiragana(c.unicode()) && !isKatakana(c.unicode()) && c != u'・')
            return false;
    return true;
}

bool isHiraganaWord(QStringView word)
{
    if (word.isEmpty())
        return false;
    for (const QChar c : word)
        if (!isHiragana(c.unicode()))
            return false;
    return true;
}

// The vowel a kana mora ends in (a, i, u, e, o), or 0 for ン, ッ and anything else.
char vowelOf(char16_t u)
{
    static const QString rows[5] = {QStringLiteral("アカガサザタダナハバパマヤャラワァヮ"),
                                    QStringLiteral("イキギシジチヂニヒビピミリィヰ"),
                                    QStringLiteral("ウクグスズツヅヌフブプムユュルゥヴ"),
                                    QStringLiteral("エケゲセゼテデネヘベペメレェヱ"),
                                    QStringLiteral("オコゴソゾトドノホボポモヨョロヲォ")};
    static const char vowels[5] = {'a', 'i', 'u', 'e', 'o'};
    for (int r = 0; r < 5; ++r)
        if (rows[r].contains(QChar(u)))
            return vowels[r];
    return 0;
}

// Slur readings the dictionary gives some kanji, and the readings said instead (盲学校 モーガッコー).
struct ProperReading {
    const char16_t *surface;
    const char16_t *slur;
    const char16_t *kana;
};
const ProperReading kProperReadings[] = {
    {u"盲", u"メクラ", u"モー"}, {u"聾", u"ツンボ", u"ロー"}, {u"唖", u"オシ", u"ア"},
    {u"跛", u"ビッコ", u"ハ"},   {u"跛", u"チンバ", u"ハ"},
};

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

struct RuleName {
    const char *name;
    bool ReadingFrontEnd::Rules::*rule;
};
const RuleName kRuleNames[] = {
    {"numerals", &ReadingFrontEnd::Rules::numeralsByTag},
    {"mae", &ReadingFrontEnd::Rules::maeBeforeBracket},
    {"shita", &ReadingFrontEnd::Rules::shitaAtEnd},
    {"ue", &ReadingFrontEnd::Rules::ueAtEnd},
    {"dori", &ReadingFrontEnd::Rules::doriAfterName},
    {"schools", &ReadingFrontEnd::Rules::schools},
    {"kamishimo", &ReadingFrontEnd::Rules::kamiShimoFirst},
};

// A noun that can carry a place-name ending: not a numeral, not a pronoun.
bool isNameNoun(const KanaReader::Token *t)
{
    return t && t->partOfSpeech == u"名詞" && t->subclass != u"数" && t->subclass != u"代名詞";
}

// The end of a name: nothing or a symbol (a bracket, a dot) follows.
bool endsName(const KanaReader::Token *next)
{
    if (!next || next->partOfSpeech == u"記号")
        return true;
    for (const QChar c : next->surface)
        if (!c.isPunct() && !c.isSymbol())
            return false;
    return true;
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

QString ReadingFrontEnd::spelt(QStringView kana)
{
    QString out;
    out.reserve(kana.size());
    for (const QChar ch : kana) {
        char16_t u = ch.unicode();
        if (isHiragana(u) && u <= 0x3094)
            u = char16_t(u + 0x60);
        const char16_t last = out.isEmpty() ? 0 : out.back().unicode();
        // A vowel that lengthens the mora before it: ウ after the o- and u-rows, イ after the
        // e-row, and the same vowel again. A mora is lengthened once (オオウラ is オーウラ).
        const char self =
            (u == u'ア' || u == u'イ' || u == u'ウ' || u == u'エ' || u == u'オ') ? vowelOf(u) : 0;
        const char before = vowelOf(last);
        if (self && before &&
            (self == before || (self == 'u' && before == 'o') || (self == 'i' && before == 'e'))) {
            out += u'ー';
            continue;
        }
        out += QChar(u);
    }
    return out;
}

ReadingFrontEnd::Rules ReadingFrontEnd::noPlaceRules()
{
    Rules none;
    for (const RuleName &r : kRuleNames)
        none.*(r.rule) = false;
    return none;
}

bool ReadingFrontEnd::setRuleByName(Rules &rules, const QString &name, bool on)
{
    for (const RuleName &r : kRuleNames) {
        if (name == QLatin1String(r.name)) {
            rules.*(r.rule) = on;
            return true;
        }
    }
    return false;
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
    bool restAfterWord = false;
    for (qsizetype i = 0; i < text.size();) {
        if (const ReadingTable::Entry *e = table.longestAt(text, i)) {
            out += readRest(rest, e->surface, restAfterWord);
            rest.clear();
            restAfterWord = true;
            out += e->kana;
            i += e->surface.size();
        } else {
            rest += text.at(i++);
        }
    }
    out += readRest(rest, {}, restAfterWord);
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

QString ReadingFrontEnd::readRest(const QString &original, QStringView following, bool afterWord) const
{
    if (original.isEmpty())
        return {};
    // Full-width digits and letters, half-width kana and circled numbers in their plain form.
    // Brackets stay full-width: the dictionary takes an ASCII "(" for a noun, and reads the word
    // before it otherwise (前( ゼン, 前（ マエ).
    QString text = original.normalized(QString::NormalizationForm_KC);
    if (m_rules.maeBeforeBracket)
        text.replace(u'(', u'（').replace(u')', u'）');
    // Where the dictionary sees a numeral: a kanji numeral elsewhere is part of a name (六本木
    // ロッポンギ, 千歳 チトセ, 八戸 ハチノヘ), which the dictionary reads whole.
    QList<bool> numeralAt;
    if (m_rules.numeralsByTag) {
        numeralAt.fill(false, text.size());
        // The dictionary leaves spaces out of its words: each word is found from where the last
        // one ended.
        qsizetype at = 0;
        for (const KanaReader::Token &t : m_reader.tokens(text + following.toString())) {
            at = text.indexOf(t.surface, at);
            if (at < 0)
                break;
            if (t.subclass == u"数" || t.surface == u"十分")
                numeralAt[at] = true;
            at += t.surface.size();
        }
    }
    QString out, words;
    // The words before a fixed reading go to the dictionary with that reading's text after them,
    // so that it splits them as it would in the whole sentence (本町 before 一丁目 is ホンチョー).
    // afterWord: the words gathered follow a fixed reading (お降りの方|は).
    const auto flushBefore = [&](qsizetype from, qsizetype length) {
        out += readWithDictionary(words, QStringView(text).mid(from, length), afterWord);
        words.clear();
        afterWord = true;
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
            const bool kanjiNumeral = c.unicode() >= 0x80;
            const bool number =
                !kanjiNumeral || !m_rules.numeralsByTag || !m_reader.isOpen() || numeralAt.at(i);
            if (const auto match = number ? numberreading::readNumber(text, i) : std::nullopt) {
                flushBefore(i, match->length);
                out += match->kana;
                i += match->length;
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
    out += readWithDictionary(words, following, afterWord);
    return out;
}

QList<KanaReader::Token> ReadingFrontEnd::tokensBefore(const QString &text, QStringView following) const
{
    if (!following.isEmpty()) {
        // The tokens of text followed by its context, if one of them ends exactly where text does.
        // The dictionary leaves spaces out, so each word is found where it stands: counting
        // lengths took the context's first word for a space before it (" 一丁目").
        const QString whole = text + following.toString();
        QList<KanaReader::Token> tokens = m_reader.tokens(whole);
        qsizetype end = 0;
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            const qsizetype at = whole.indexOf(tokens.at(i).surface, end);
            if (at < 0)
                break;
            end = at + tokens.at(i).surface.size();
            if (end == text.size()) {
                tokens.resize(i + 1);
                return tokens;
            }
            if (end > text.size())
                break;
        }
    }
    return m_reader.tokens(text);
}

QString ReadingFrontEnd::readWithDictionary(const QString &text, QStringView following, bool afterWord) const
{
    if (text.isEmpty())
        return {};
    const QList<KanaReader::Token> tokens = tokensBefore(text, following);
    QString out;
    // Kana words are said as they are spelt, with their long vowels; consecutive ones together,
    // so that a long vowel across the dictionary's split is still one (コウ|ツウ).
    QString kanaRun;
    const auto flushKana = [&] {
        out += spelt(kanaRun);
        kanaRun.clear();
    };
    // Once a は or へ of a run of hiragana words has turned out to belong to a name, the run is
    // a name: はちのへ is は|ちの|へ, and its へ is no particle either.
    bool hiraganaName = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const KanaReader::Token &t = tokens.at(i);
        const KanaReader::Token *prev = i > 0 ? &tokens.at(i - 1) : nullptr;
        const KanaReader::Token *next = i + 1 < tokens.size() ? &tokens.at(i + 1) : nullptr;
        // A name in kana just before (はちのへ|行き): as after a noun.
        const bool afterKanaName = !kanaRun.isEmpty() && (hiraganaName || !isHiraganaWord(prev->surface));
        if (!isHiraganaWord(t.surface))
            hiraganaName = false;
        if (isKanaWord(t.surface)) {
            const bool candidate = isParticleCandidate(t);
            const bool particle = candidate && !hiraganaName && isParticleReading(tokens, i, afterWord);
            hiraganaName = hiraganaName || (candidate && !particle);
            if (!particle) {
                kanaRun += t.surface;
                continue;
            }
        }
        flushKana();
        QString said = t.pronunciation.isEmpty() ? t.surface : t.pronunciation;
        if (t.surface == u"橋" && t.subclass == u"接尾") {
            // The end of a name: 桜橋 サクラバシ, not サクラキョー.
            said = QStringLiteral("バシ");
        } else if ((t.surface == u"行き" || t.surface == u"行") && (t.subclass == u"接尾" || afterKanaName)) {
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
        } else if (const QString place = placeReading(tokens, i); !place.isEmpty()) {
            said = place;
        } else {
            for (const ProperReading &p : kProperReadings)
                if (t.surface == QStringView(p.surface) && t.pronunciation == QStringView(p.slur))
                    said = QString::fromUtf16(p.kana);
        }
        out += said;
    }
    flushKana();
    return out;
}

QString ReadingFrontEnd::placeReading(const QList<KanaReader::Token> &tokens, qsizetype i) const
{
    const KanaReader::Token &t = tokens.at(i);
    const KanaReader::Token *prev = i > 0 ? &tokens.at(i - 1) : nullptr;
    const KanaReader::Token *next = i + 1 < tokens.size() ? &tokens.at(i + 1) : nullptr;
    const QString &s = t.surface;
    if (m_rules.maeBeforeBracket && s == u"前" && t.pronunciation == u"ゼン" && endsName(next))
        return QStringLiteral("マエ");
    if (isNameNoun(prev) && endsName(next)) {
        if (m_rules.shitaAtEnd && s == u"下" && t.pronunciation != u"シタ")
            return QStringLiteral("シタ");
        if (m_rules.ueAtEnd && s == u"上" && t.pronunciation != u"ウエ")
            return QStringLiteral("ウエ");
    }
    if (m_rules.doriAfterName && (s == u"通" || s == u"通り") && prev && endsName(next)) {
        if (prev->surface == u"の")
            return QStringLiteral("トーリ");
        if (isNameNoun(prev))
            return QStringLiteral("ドーリ");
    }
    const bool afterName = isNameNoun(prev) || (prev && prev->subclass == u"数");
    if (m_rules.schools && afterName) {
        // A school by its first kanji (二中前 ニチューマエ, 中央小前 チューオーショーマエ); the
        // dictionary may take the kanji and what follows as one word (小前 コマエ).
        static const Phrase schools[] = {{u"小前", u"ショーマエ"},
                                         {u"小下", u"ショーシタ"},
                                         {u"中前", u"チューマエ"},
                                         {u"中下", u"チューシタ"},
                                         {u"高前", u"コーマエ"}};
        for (const Phrase &school : schools)
            if (s == QStringView(school.surface))
                return QString::fromUtf16(school.kana);
        if (next && (next->surface == u"前" || next->surface == u"下" || next->surface == u"入口" ||
                     next->surface == u"通り")) {
            if (s == u"小")
                return QStringLiteral("ショー");
            if (s == u"中")
                return QStringLiteral("チュー");
            if (s == u"高")
                return QStringLiteral("コー");
        }
    }
    if (m_rules.kamiShimoFirst && (!prev || prev->partOfSpeech == u"記号")) {
        // At the start of a name 上 is カミ and 下 シモ (上塚原 カミツカハラ, 上小路 カミコージ). Proper
        // nouns the dictionary knows whole keep its reading (上野 ウエノ).
        if ((s == u"上" || s == u"下") && next && isNameNoun(next))
            return s == u"上" ? QStringLiteral("カミ") : QStringLiteral("シモ");
    }
    return {};
}

bool ReadingFrontEnd::isParticleCandidate(const KanaReader::Token &t)
{
    return (t.surface.endsWith(u'は') && t.pronunciation.endsWith(u'ワ')) ||
           (t.surface.endsWith(u'へ') && t.pronunciation.endsWith(u'エ'));
}

bool ReadingFrontEnd::isParticleReading(const QList<KanaReader::Token> &tokens, qsizetype i, bool afterWord)
{
    // The dictionary reads は and へ as the particles ワ and エ wherever it can, also inside a
    // name written in kana (はちのへ: は|ちの|へ, しらはま: しら|は|ま). A particle follows a word:
    // not at the start or after a pause, not after の (はちのへ, ひのは), not after a single kana
    // the dictionary split off a name; and it ends the word: no noun or single kana in hiragana
    // and no "ー" straight after it (しらはま: しら|は|ま, はーもにー).
    const KanaReader::Token &t = tokens.at(i);
    if (!isParticleCandidate(t))
        return false;
    if (t.surface.size() > 1)
        return true; // a word of its own: では, こんにちは
    if (i == 0) {
        if (!afterWord)
            return false;
    } else {
        const KanaReader::Token &prev = tokens.at(i - 1);
        if (prev.surface == u"の" || prev.partOfSpeech == u"記号")
            return false;
        if (prev.surface.size() == 1 && isHiragana(prev.surface.at(0).unicode()) &&
            prev.partOfSpeech != u"助詞")
            return false;
    }
    if (i + 1 < tokens.size()) {
        const KanaReader::Token &next = tokens.at(i + 1);
        const QChar first = next.surface.at(0);
        if (first == u'ー')
            return false;
        if (isHiraganaWord(next.surface) &&
            (next.partOfSpeech == u"名詞" || next.pronunciation.isEmpty() || next.surface.size() == 1))
            return false;
    }
    return true;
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
