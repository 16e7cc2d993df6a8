/*
 * Finds a number at a given place in a text, works out its value and says it in katakana, together
 * with a counter if one follows. readNumber() scans ASCII digits or hands kanji numerals to
 * parseKanji(), and readValue() turns the value into a Reading, whose last word is held apart from
 * the rest. counterAt() then looks in the constant table kCounters, and withCounter() joins the
 * two, altering only that last word unless the table gives a reading for the whole number. No
 * state outlives a call except constant tables, so calls need no particular order.
 */
#include "speech/NumberReading.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace numberreading {

namespace {

// Sixteen nines: four groups of four digits, which are the 兆, 億 and 万 groups and the rest.
// readValue() has no word for anything above them.
constexpr quint64 kLargest = 9999999999999999ULL;

// The last word of a number's reading decides the sound change of the counter after it.
enum class Last { Zero, One, Two, Three, Four, Five, Six, Seven, Eight, Nine, Ten, Hundred, Thousand, Big };

// Indexed by the digit itself. Entry 0 is used only when digits are read one by one, since
// readGroup() skips zeros.
constexpr std::array<const char16_t *, 10> kDigit = {u"ゼロ", u"イチ", u"ニ",   u"サン", u"ヨン",
                                                     u"ゴ",   u"ロク", u"ナナ", u"ハチ", u"キュー"};

// The full reading is head + last at every stage. The split lets a counter change the end of the
// number without searching the text: 26 is head ニジュー and last ロク, so 26分 needs only ロク turned into
// ロッ.
struct Reading {
    QString head; // everything before the last word
    QString last; // the last word as said alone
    // Must match last, because withCounter() picks the sound change by kind and applies it to
    // last.
    Last kind = Last::Zero;
};

// Moves the former last word into head before storing the new one, so parts have to be added from
// the highest to the lowest.
void appendPart(Reading &r, const QString &word, Last kind)
{
    r.head += r.last;
    r.last = word;
    r.kind = kind;
}

// 1 to 9999 into r.
void readGroup(Reading &r, int n)
{
    // For 2345 this gives 2, 3, 4 and 5. A zero place adds no word, so 2005 is ニセン and ゴ. n must
    // stay below 10000, or thousands would index past the word tables.
    const int thousands = n / 1000, hundreds = n / 100 % 10, tens = n / 10 % 10, ones = n % 10;
    if (thousands) {
        static const std::array<const char16_t *, 10> words = {
            u"",       u"セン",     u"ニセン",   u"サンゼン", u"ヨンセン",
            u"ゴセン", u"ロクセン", u"ナナセン", u"ハッセン", u"キューセン"};
        appendPart(r, QString::fromUtf16(words[size_t(thousands)]), Last::Thousand);
    }
    if (hundreds) {
        static const std::array<const char16_t *, 10> words = {
            u"",         u"ヒャク",     u"ニヒャク",   u"サンビャク", u"ヨンヒャク",
            u"ゴヒャク", u"ロッピャク", u"ナナヒャク", u"ハッピャク", u"キューヒャク"};
        // The whole word, digit included, becomes last: 300 ends in サンビャク, and before 分 it turns
        // into サンビャッ.
        appendPart(r, QString::fromUtf16(words[size_t(hundreds)]), Last::Hundred);
    }
    if (tens) {
        // サンジュー: サン goes to the head, so a sound change touches ジュー alone.
        if (tens > 1) {
            r.head += r.last;
            r.last = QString::fromUtf16(kDigit[size_t(tens)]);
        }
        appendPart(r, QStringLiteral("ジュー"), Last::Ten);
    }
    // The cast relies on One to Nine in Last having the values 1 to 9, so the order of the
    // enumerators must not change.
    if (ones)
        appendPart(r, QString::fromUtf16(kDigit[size_t(ones)]), static_cast<Last>(ones));
}

// Works from 兆 down to 万, reading each group of four digits as a number of its own followed by its
// unit word. 12345 gives group 1 for 万 (イチ, マン), then 2345, ending with head イチマンニセンサンビャクヨンジュー,
// last ゴ and kind Five.
Reading readValue(quint64 value)
{
    Reading r;
    if (value == 0) {
        r.last = QStringLiteral("ゼロ");
        return r;
    }
    struct Unit {
        quint64 size;
        const char16_t *word;
    };
    static const Unit units[] = {{1000000000000ULL, u"チョー"}, {100000000ULL, u"オク"}, {10000ULL, u"マン"}};
    for (const Unit &u : units) {
        const int group = static_cast<int>(value / u.size % 10000);
        // An empty group loses its unit word too: 100000000 is イチオク, with no マン after it.
        if (group == 0)
            continue;
        // 一兆 is イッチョー; 一億, 一万 keep their イチ.
        if (group == 1 && u.size == 1000000000000ULL)
            appendPart(r, QStringLiteral("イッ"), Last::Big);
        else if (group == 1)
            appendPart(r, QStringLiteral("イチ"), Last::Big);
        else
            readGroup(r, group);
        // Big is in no sokuon or changes list, so a number ending in a unit word takes the plain
        // counter: 10000分 is イチマンフン.
        appendPart(r, QString::fromUtf16(u.word), Last::Big);
    }
    const int rest = static_cast<int>(value % 10000);
    if (rest)
        readGroup(r, rest);
    return r;
}

// A counter: its spellings and its reading after most numbers. After the numbers whose last
// word is in sokuon, that word ends in ッ (イチ イッ, ハチ ハッ, ジュー ジュッ, ヒャク ヒャッ) and the
// counter reads afterSokuon (分: イップン). changes replace a last digit word and the counter
// together (4時 ヨジ); whole replaces the entire number and counter (1人 ヒトリ).
struct Counter {
    // These lists only refer to their elements and do not own them. That works here because
    // kCounters and the shared sokuon lists have static lifetime; a Counter filled from a
    // temporary list would be left dangling.
    std::initializer_list<const char16_t *> surfaces;
    const char16_t *kana;
    std::initializer_list<Last> sokuon;
    // Null where sokuon is empty; withCounter() reads it only after a match in sokuon.
    const char16_t *afterSokuon;
    // The text covers the last word and the counter, but head stays in front: 14時 is ジュー + ヨジ.
    std::initializer_list<std::pair<Last, const char16_t *>> changes;
    // Compared with the full value and not the last digit, so 1人 is ヒトリ but 11人 is ジューイチニン.
    std::initializer_list<std::pair<quint64, const char16_t *>> whole;
};

// The two lists differ only in Six: 6分 is ロップン, while 6歳 stays ロクサイ.
constexpr auto kSokuonK = {Last::One, Last::Six, Last::Eight, Last::Ten, Last::Hundred}; // k, p
constexpr auto kSokuonT = {Last::One, Last::Eight, Last::Ten, Last::Hundred};            // s, t, ch

// The order of entries does not matter for spellings that start alike, such as 分 and 分後, since
// counterAt() takes the longest match. If the same spelling stood in two entries, the earlier one
// would win.
const Counter kCounters[] = {
    {{u"丁目"}, u"チョーメ", kSokuonT, u"チョーメ", {}, {}},
    {{u"番線"}, u"バンセン", {}, nullptr, {}, {}},
    {{u"番地"}, u"バンチ", {}, nullptr, {}, {}},
    {{u"番目"}, u"バンメ", {}, nullptr, {}, {}},
    {{u"番のりば", u"番乗り場", u"番乗場"}, u"バンノリバ", {}, nullptr, {}, {}},
    {{u"番"}, u"バン", {}, nullptr, {}, {}},
    {{u"号車"}, u"ゴーシャ", {}, nullptr, {}, {}},
    {{u"号線"}, u"ゴーセン", {}, nullptr, {}, {}},
    {{u"号"}, u"ゴー", {}, nullptr, {}, {}},
    {{u"系統"}, u"ケイトー", kSokuonK, u"ケイトー", {}, {}},
    {{u"分後"},
     u"フンゴ",
     kSokuonK,
     u"プンゴ",
     {{Last::Three, u"サンプンゴ"}, {Last::Four, u"ヨンプンゴ"}},
     {}},
    {{u"分間"},
     u"フンカン",
     kSokuonK,
     u"プンカン",
     {{Last::Three, u"サンプンカン"}, {Last::Four, u"ヨンプンカン"}},
     {}},
    {{u"分"}, u"フン", kSokuonK, u"プン", {{Last::Three, u"サンプン"}, {Last::Four, u"ヨンプン"}}, {}},
    {{u"時間"},
     u"ジカン",
     {},
     nullptr,
     {{Last::Four, u"ヨジカン"}, {Last::Seven, u"シチジカン"}, {Last::Nine, u"クジカン"}},
     {}},
    {{u"時"},
     u"ジ",
     {},
     nullptr,
     {{Last::Four, u"ヨジ"}, {Last::Seven, u"シチジ"}, {Last::Nine, u"クジ"}},
     {}},
    {{u"秒"}, u"ビョー", {}, nullptr, {}, {}},
    {{u"円"}, u"エン", {}, nullptr, {{Last::Four, u"ヨエン"}}, {}},
    {{u"ヶ月", u"ヵ月", u"カ月", u"か月", u"ケ月", u"箇月"}, u"カゲツ", kSokuonK, u"カゲツ", {}, {}},
    {{u"ヶ所", u"ヵ所", u"カ所", u"か所", u"ケ所", u"箇所"}, u"カショ", kSokuonK, u"カショ", {}, {}},
    {{u"月"},
     u"ガツ",
     {},
     nullptr,
     {{Last::Four, u"シガツ"}, {Last::Seven, u"シチガツ"}, {Last::Nine, u"クガツ"}},
     {}},
    {{u"年"}, u"ネン", {}, nullptr, {{Last::Four, u"ヨネン"}}, {}},
    {{u"個"}, u"コ", kSokuonK, u"コ", {}, {}},
    {{u"回"}, u"カイ", kSokuonK, u"カイ", {}, {}},
    {{u"階"}, u"カイ", kSokuonK, u"カイ", {{Last::Three, u"サンガイ"}}, {}},
    {{u"本"}, u"ホン", kSokuonK, u"ポン", {{Last::Three, u"サンボン"}}, {}},
    {{u"人"}, u"ニン", {}, nullptr, {{Last::Four, u"ヨニン"}}, {{1, u"ヒトリ"}, {2, u"フタリ"}}},
    {{u"名"}, u"メイ", {}, nullptr, {}, {}},
    {{u"歳", u"才"}, u"サイ", kSokuonT, u"サイ", {}, {{20, u"ハタチ"}}},
    {{u"枚"}, u"マイ", {}, nullptr, {}, {}},
    {{u"台"}, u"ダイ", {}, nullptr, {}, {}},
    {{u"両"}, u"リョー", {}, nullptr, {}, {}},
    {{u"便"}, u"ビン", {}, nullptr, {}, {}},
    {{u"条"}, u"ジョー", {}, nullptr, {}, {}},
    {{u"%", u"パーセント"}, u"パーセント", kSokuonK, u"パーセント", {}, {}},
    {{u"km"}, u"キロメートル", {}, nullptr, {}, {}},
    {{u"kg"}, u"キログラム", {}, nullptr, {}, {}},
    {{u"cm"}, u"センチメートル", {}, nullptr, {}, {}},
    {{u"m"}, u"メートル", {}, nullptr, {}, {}},
};

// The last word with its final mora turned into ッ: イチ イッ, ジュー ジュッ, サンビャク サンビャッ.
QString sokuonForm(const QString &last)
{
    // Drops exactly one character, so last must not be empty and its final mora must be a single
    // character, as ク, チ and ー are in the words that reach it.
    return last.left(last.size() - 1) + QStringLiteral("ッ");
}

// The counter spelled at text[from], longest spelling first among those that match.
const Counter *counterAt(const QString &text, qsizetype from, qsizetype *length)
{
    const Counter *best = nullptr;
    qsizetype bestLength = 0;
    const QStringView rest = QStringView(text).mid(from);
    for (const Counter &c : kCounters) {
        for (const char16_t *s : c.surfaces) {
            const QStringView surface(s);
            // The strict comparison keeps the longer match already found: for 3番線, 番線 is kept when
            // 番 comes up later.
            if (surface.size() > bestLength && rest.startsWith(surface)) {
                // "m" and friends only when no further Latin letter follows ("5min" is not 5m).
                const qsizetype end = from + surface.size();
                if (surface.at(0).isLetter() && surface.at(0).unicode() < 0x80 && end < text.size() &&
                    text.at(end).unicode() < 0x80 && text.at(end).isLetter())
                    continue;
                best = &c;
                bestLength = surface.size();
            }
        }
    }
    *length = bestLength;
    // Null with a length of 0 when nothing matches. Otherwise it points into the constant table
    // and stays valid.
    return best;
}

// Tries the most specific rule first: the whole number, then a changed last word, then ッ, then the
// plain counter. 20歳 stops at ハタチ, 3分 at サンプン and 10分 at ジュップン, while 2分 falls through to ニフン.
QString withCounter(quint64 value, const Reading &r, const Counter &c)
{
    for (const auto &[n, kana] : c.whole)
        if (n == value)
            return QString::fromUtf16(kana);
    if (value == 0)
        return r.head + r.last + QString::fromUtf16(c.kana);
    for (const auto &[last, kana] : c.changes)
        if (last == r.kind)
            return r.head + QString::fromUtf16(kana);
    for (const Last last : c.sokuon)
        if (last == r.kind)
            return r.head + sokuonForm(r.last) + QString::fromUtf16(c.afterSokuon);
    return r.head + r.last + QString::fromUtf16(c.kana);
}

int kanjiDigit(QChar c)
{
    // The position in the string is the digit's value, so 〇 must stay first. A character that is
    // not there gives -1, which callers take as "not a digit".
    static const QString digits = QStringLiteral("〇一二三四五六七八九");
    return static_cast<int>(digits.indexOf(c));
}

int kanjiUnit(QChar c)
{
    switch (c.unicode()) {
    case u'十': return 10;
    case u'百': return 100;
    case u'千': return 1000;
    default: return 0;
    }
}

// Kept apart from kanjiUnit() because these multiply everything gathered since the last big unit,
// whereas 十, 百 and 千 multiply only the digit before them.
quint64 kanjiBigUnit(QChar c)
{
    switch (c.unicode()) {
    case u'万': return 10000ULL;
    case u'億': return 100000000ULL;
    case u'兆': return 1000000000000ULL;
    default: return 0;
    }
}

bool isKanjiNumeral(QChar c)
{
    return kanjiDigit(c) >= 0 || kanjiUnit(c) > 0 || kanjiBigUnit(c) > 0;
}

// Parses the kanji numeral at from (二十五, 三百, 一〇二); 0 characters when there is none.
qsizetype parseKanji(const QString &text, qsizetype from, quint64 *value)
{
    qsizetype i = from;
    // digit is the number still waiting for a unit, section the sum within the current group of
    // four, and total the groups already closed by 万, 億 or 兆. 二十五万三百 goes from section 20 and
    // digit 5 to total 250000, then section 300, giving 250300.
    quint64 total = 0, section = 0, digit = 0;
    bool any = false, positional = true;
    while (i < text.size() && isKanjiNumeral(text.at(i))) {
        const QChar c = text.at(i);
        if (const int d = kanjiDigit(c); d >= 0) {
            // Until a unit appears, digits are written by place, so 一〇二 grows from 1 to 10 to 102.
            // After a unit a digit starts afresh.
            digit = positional && any ? digit * 10 + quint64(d) : quint64(d);
        } else if (const int u = kanjiUnit(c)) {
            positional = false;
            // A unit with no digit before it counts once: 百二十 is 100 + 20.
            section += (digit ? digit : 1) * quint64(u);
            digit = 0;
        } else {
            // 万, 億 and 兆 need something before them.
            if (!any)
                break;
            positional = false;
            total += (section + digit) * kanjiBigUnit(c);
            section = digit = 0;
        }
        any = true;
        ++i;
        // Checked after every character, so digit is at most sixteen digits long when it is next
        // multiplied by ten, and it cannot overflow. The 0 tells the caller there is no numeral,
        // and value is left unset.
        if (digit > 9999999999999999ULL)
            return 0;
    }
    *value = total + section + digit;
    return any ? i - from : 0;
}

} // namespace

QString numberKana(quint64 value)
{
    const Reading r = readValue(value);
    return r.head + r.last;
}

QString digitsKana(const QString &digits)
{
    QString out;
    // The test for ASCII keeps the index within 0 to 9, as isDigit() also accepts digits of other
    // scripts. Other characters are skipped.
    for (QChar c : digits)
        if (c.isDigit() && c.unicode() < 0x80)
            out += QString::fromUtf16(kDigit[size_t(c.unicode() - u'0')]);
    return out;
}

bool startsNumber(QChar c)
{
    // 万, 億 and 兆 may continue a numeral but not begin one, because they need a number in front to
    // multiply.
    return (c >= u'0' && c <= u'9') || (isKanjiNumeral(c) && kanjiBigUnit(c) == 0);
}

std::optional<Match> readNumber(const QString &text, qsizetype from)
{
    if (from >= text.size() || !startsNumber(text.at(from)))
        return std::nullopt;
    const QChar first = text.at(from);
    qsizetype end = from;
    Reading reading;
    quint64 value = 0;
    QString kana;
    if (first.unicode() < 0x80) {
        QString digits;
        while (end < text.size()) {
            const QChar c = text.at(end);
            if (c >= u'0' && c <= u'9') {
                digits += c;
                ++end;
            } else if (c == u',' && end + 3 < text.size() + 1 && !digits.isEmpty() &&
                       QStringView(text).mid(end + 1, 3).size() == 3 &&
                       std::all_of(text.begin() + end + 1, text.begin() + end + 4,
                                   [](QChar d) { return d >= u'0' && d <= u'9'; }) &&
                       (end + 4 >= text.size() || !(text.at(end + 4) >= u'0' && text.at(end + 4) <= u'9'))) {
                // Reached only if exactly three digits follow the comma: 12,500 becomes 12500,
                // while in 1,20 or 1,2345 the number ends before the comma.
                ++end; // a thousands separator: 1,000
            } else {
                break;
            }
        }
        // A leading zero or more digits than the readings go to: read one by one.
        if ((digits.size() > 1 && digits.at(0) == u'0') || digits.size() > 16)
            return Match{end - from, digitsKana(digits)};
        // At most sixteen digits get this far, so the conversion cannot overflow and the value is
        // within kLargest.
        value = digits.toULongLong();
        reading = readValue(value);
        // A decimal part: 1.5 イッテンゴ.
        if (end + 1 < text.size() && text.at(end) == u'.' && text.at(end + 1) >= u'0' &&
            text.at(end + 1) <= u'9') {
            qsizetype f = end + 1;
            QString fraction;
            while (f < text.size() && text.at(f) >= u'0' && text.at(f) <= u'9')
                fraction += text.at(f++);
            // テン causes the same change as a counter in t: 8.5 is ハッテンゴ and 10.5 ジュッテンゴ, but 6.5
            // stays ロクテンゴ.
            const bool sokuon =
                value != 0 && std::find(kSokuonT.begin(), kSokuonT.end(), reading.kind) != kSokuonT.end();
            const QString said = reading.head + (sokuon ? sokuonForm(reading.last) : reading.last) +
                                 QStringLiteral("テン") + digitsKana(fraction);
            // A counter after a decimal keeps its plain reading: 2.5分 ニテンゴフン.
            qsizetype counterLength = 0;
            const Counter *counter = counterAt(text, f, &counterLength);
            return Match{f + counterLength - from,
                         said + (counter ? QString::fromUtf16(counter->kana) : QString())};
        }
    } else {
        const qsizetype length = parseKanji(text, from, &value);
        // Beyond 9999兆 the readings end: leave such a numeral to the dictionary.
        if (length == 0 || value > kLargest)
            return std::nullopt;
        end = from + length;
        // 十分 is "enough" (ジューブン) unless a time word follows: 十分後, 十分間, 十分ごと.
        if (QStringView(text).mid(from, length) == u"十" && end < text.size() && text.at(end) == u'分') {
            // Only a bare 十 is tested, so 二十分 goes on to the counter table and is ニジュップン.
            const QStringView after = QStringView(text).mid(end + 1);
            const bool minutes = after.startsWith(u"後") || after.startsWith(u"間") ||
                                 after.startsWith(u"前") || after.startsWith(u"毎") ||
                                 after.startsWith(u"おき") || after.startsWith(u"ごと");
            // The length 2 covers 十 and 分. With a time word the code goes on, and 十分前 gives ジュップン,
            // leaving 前 in the text for the caller.
            if (!minutes)
                return Match{2, QStringLiteral("ジューブン")};
        }
        reading = readValue(value);
    }
    qsizetype counterLength = 0;
    const Counter *counter = counterAt(text, end, &counterLength);
    if (!counter) {
        // No match here leaves the characters unconsumed, so the caller can treat them as part of
        // a word. ASCII digits are read even without a counter.
        if (first.unicode() >= 0x80)
            return std::nullopt;
        return Match{end - from, reading.head + reading.last};
    }
    return Match{end + counterLength - from, withCounter(value, reading, *counter)};
}

} // namespace numberreading
