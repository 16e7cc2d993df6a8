/*
 * Turns names from a feed into the wording a bus announcement speaks, and reads and fills the
 * sentence forms that carry it. The route and headsign functions strip bracketed codes first, and
 * route names are then filtered word by word; the pole functions cut a name where a trailing match
 * starts. readSentenceForms() passes each form through formFault() before storing it, and
 * fillForm() relies on that check and repeats none of it. No state is shared between calls except
 * the constant patterns, compiled on first use.
 */
#include "gtfs/Announcements.h"

#include "platform/Cp932.h"

#include <QRegularExpression>
#include <QSet>

namespace gtfs {

namespace {

QRegularExpression pattern(const QString &text)
{
    return QRegularExpression(text, QRegularExpression::UseUnicodePropertiesOption);
}

const QString kSpace = QStringLiteral("[\\s\\x{3000}]*");

// Bracketed route codes: anything in square or lenticular brackets, and in round brackets a code of
// letters and digits or a direction word.
QString withoutBracketedCodes(const QString &text)
{
    // The two brackets need not be of the same kind, so "［1041]" goes as well. An opening bracket
    // that is never closed stays in the text.
    static const QRegularExpression square =
        pattern(QStringLiteral("[\\[［【〔〘][^\\]］】〕〙]*[\\]］】〕〙]"));
    // The whole content must be a code or a listed word: "（A12）" goes, but "市役所（北口）" keeps its
    // brackets, as they may be part of the name.
    static const QRegularExpression round = pattern(
        QStringLiteral("[（(]%1(?:[0-9０-９A-Za-zＡ-Ｚａ-ｚ\\-－_#＃・.．]+|往|復|往路|復路|上り|下り|平日|"
                       "土休日|土日祝|休日)%1[）)]")
            .arg(kSpace));
    QString t = text;
    t.remove(square);
    t.remove(round);
    return t;
}

bool isTimetableWord(const QString &token, bool numbersAreTrips)
{
    static const QSet<QString> words{
        QStringLiteral("往"),   QStringLiteral("復"),     QStringLiteral("往路"), QStringLiteral("復路"),
        QStringLiteral("上り"), QStringLiteral("下り"),   QStringLiteral("上"),   QStringLiteral("下"),
        QStringLiteral("平日"), QStringLiteral("土休日"), QStringLiteral("休日"), QStringLiteral("土日祝"),
        QStringLiteral("土曜"), QStringLiteral("日祝"),   QStringLiteral("往便"), QStringLiteral("復便"),
        QStringLiteral("往き"), QStringLiteral("帰り")};
    // Covers "3", "第3便", "3便", "#2" and "No.5"; the anchors keep a token such as "川57" from
    // counting as a trip number.
    static const QRegularExpression tripNumber =
        pattern(QStringLiteral("^(?:第?[0-9０-９]+便?|[#＃No.．]+[0-9０-９]+)$"));
    static const QRegularExpression bareNumber = pattern(QStringLiteral("^[0-9０-９]+$"));
    if (words.contains(token))
        return true;
    if (!tripNumber.match(token).hasMatch())
        return false;
    // Only a number without any mark depends on the caller: "57" stays when numbersAreTrips is
    // false, while "第3便" is dropped either way.
    return numbersAreTrips || !bareNumber.match(token).hasMatch();
}

// Katakana folded to hiragana, one character for one, so positions stay.
QString hiragana(const QString &text)
{
    QString t = text;
    // ァ (30A1) becomes ぁ (3041). The long mark ー lies outside the range and stays, so patterns
    // applied to the result must spell it: ポール becomes ぽーる.
    for (QChar &c : t)
        if (c.unicode() >= 0x30A1 && c.unicode() <= 0x30F6)
            c = QChar(static_cast<char16_t>(c.unicode() - 0x60));
    return t;
}

const QString kPoleWords = QStringLiteral("(?:のりば|乗り場|乗場|のり場|ポール)");

} // namespace

QString withoutTimetableWords(const QString &name, bool numbersAreTrips)
{
    static const QRegularExpression spaces = pattern(QStringLiteral("[\\s\\x{3000}]+"));
    QStringList kept;
    // Splitting and rejoining also turns each run of spaces, ideographic ones included, into one
    // plain space. The result can therefore differ from the name even when no word was dropped,
    // which matters to routeSaid(), as it compares the two.
    for (const QString &token : withoutBracketedCodes(name).split(spaces, Qt::SkipEmptyParts))
        if (!isTimetableWord(token, numbersAreTrips))
            kept << token;
    return kept.join(QLatin1Char(' '));
}

QString routeAsSaid(const QString &shortName, const QString &longName)
{
    // The long name is used only when the short one leaves nothing: "往" with "北町線 第3便" gives
    // "北町線". It never gets 系統 added.
    const QString name = withoutTimetableWords(shortName, false);
    if (name.isEmpty())
        return withoutTimetableWords(longName, true);
    // A route number ("57", "川57", "A1") is said with 系統; a name of words as it is.
    static const QRegularExpression number = pattern(QStringLiteral("[0-9０-９A-Za-zＡ-Ｚａ-ｚ]"));
    static const QRegularExpression named = pattern(QStringLiteral("(?:系統|線|号)$"));
    // One letter or digit anywhere is enough, so "川57" becomes "川57系統", while "57号線" already ends
    // in such a word. The suffix must stay a pure addition at the end, because routeSaid()
    // recovers it by cutting off the length of the bare words.
    if (number.match(name).hasMatch() && !named.match(name).hasMatch())
        return name + QStringLiteral("系統");
    return name;
}

QString headsignAsSaid(const QString &headsign, const QString &said)
{
    static const QRegularExpression bound = pattern(QStringLiteral("(?:行き|行|ゆき)$"));
    static const QRegularExpression boundSaid = pattern(QStringLiteral("(?:行き|行|ゆき|いき|ユキ|イキ)$"));
    static const QRegularExpression loop = pattern(QStringLiteral("(?:循環|じゅんかん|ジュンカン)$"));
    const QString text = withoutBracketedCodes(headsign).trimmed();
    QString s = withoutBracketedCodes(said).trimmed();
    if (text.isEmpty() || s.isEmpty())
        return s;
    // Either text may show the loop, since a reading may spell it in kana where the headsign has
    // 循環.
    if (loop.match(text).hasMatch() || loop.match(s).hasMatch())
        return s;
    // The written headsign decides: "北町行" read "きたまちゆき" becomes "きたまち行き", but "美幸" read "みゆき"
    // keeps its ending and becomes "みゆき行き".
    if (bound.match(text).hasMatch())
        s.remove(boundSaid);
    // When the ending was all there was, the text to speak is returned as given instead of a lone
    // 行き.
    return s.isEmpty() ? said.trimmed() : s + QStringLiteral("行き");
}

QString withoutPole(const QString &name)
{
    // Three shapes match at the end of a name: a number or single letter before the pole word with
    // 番 optional, kanji numerals where 番 is required, and the pole word before a number or letter.
    // A pole word alone, as in "中央のりば", is no designation and stays. Spaces and an opening bracket
    // in front belong to the match, so they are cut too.
    static const QRegularExpression pole =
        pattern(QStringLiteral("%1[（(［\\[]?%1(?:(?:[0-9０-９]+|[A-Za-zＡ-Ｚａ-ｚ])%1番?%1%2|["
                               "一二三四五六七八九十]+番%1%2|%2%1(?:["
                               "0-9０-９]+|[A-Za-zＡ-Ｚａ-ｚ])%1番?)%1[）)］\\]]?%1$")
                    .arg(kSpace, kPoleWords));
    const QRegularExpressionMatch m = pole.match(name);
    if (!m.hasMatch() || m.capturedStart() == 0)
        return name;
    return name.left(m.capturedStart());
}

QString readingWithoutPole(const QString &reading)
{
    // ばん is required here, and kana numbers are built from optional tens and units: "にじゅうさんばんのりば"
    // is に, じゅう, さん.
    static const QRegularExpression pole = pattern(
        QStringLiteral("%1[（(]?%1(?:[0-9０-９]+|[a-zA-Zａ-ｚＡ-Ｚ]|えー|びー|しー|でぃー|(?:(?:に|さん|よん)"
                       "?じゅう)?(?:"
                       "いち|に|さん|よん|ご|ろく|なな|はち|きゅう)?)%1ばん%1(?:のりば|のりじょう|ぽーる)"
                       "%1[）)]?%1$")
            .arg(kSpace));
    const QRegularExpressionMatch m = pole.match(hiragana(reading));
    if (!m.hasMatch() || m.capturedStart() == 0)
        return reading;
    // The match was found in the folded copy but the cut is made in the original, so katakana
    // survives: "エキマエイチバンノリバ" gives "エキマエ". This holds only while hiragana() keeps the length.
    return reading.left(m.capturedStart());
}

FormFileError::FormFileError(const QString &file, int line, const QString &message)
    : std::runtime_error(QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message).toStdString())
    , m_text(QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message))
    , m_line(line)
{
}

namespace {

// Checks a form's placeholders; the message of the first fault, or nothing.
QString formFault(const QString &form, bool stopAllowed)
{
    // Each branch leaves i on the last character it used, and the loop steps past it. Doubled
    // braces are tested first, so "{{stop}}" is literal text and not a placeholder.
    for (qsizetype i = 0; i < form.size(); ++i) {
        const QChar c = form.at(i);
        if (c == QLatin1Char('{')) {
            if (i + 1 < form.size() && form.at(i + 1) == QLatin1Char('{')) {
                ++i;
                continue;
            }
            const qsizetype close = form.indexOf(QLatin1Char('}'), i + 1);
            if (close < 0)
                return QStringLiteral("「{」が閉じていません（文字の { は {{ と書きます）");
            const QString name = form.mid(i + 1, close - i - 1);
            if (name != QLatin1String("stop") && name != QLatin1String("route") &&
                name != QLatin1String("headsign"))
                return QStringLiteral("知らない差し込み {%1} です（{stop}、{route}、{headsign} が使えます）")
                    .arg(name);
            // announce() fills the greeting before it sets any stop, so the placeholder would come
            // out empty there.
            if (name == QLatin1String("stop") && !stopAllowed)
                return QStringLiteral("{stop} はあいさつ (greeting) では使えません");
            i = close;
        } else if (c == QLatin1Char('}')) {
            if (i + 1 < form.size() && form.at(i + 1) == QLatin1Char('}')) {
                ++i;
                continue;
            }
            return QStringLiteral("「}」に対応する「{」がありません（文字の } は }} と書きます）");
        }
    }
    // Covers the form's own text only; the values put in later are checked by announce() on the
    // finished sentence.
    const qsizetype bad = platform::firstNonCp932(form);
    if (bad >= 0)
        return QStringLiteral("文字「%1」は放送データ (CP932) に書けません")
            .arg(form.mid(bad, form.at(bad).isHighSurrogate() ? 2 : 1));
    return {};
}

} // namespace

SentenceForms readSentenceForms(const QByteArray &bytes, const QString &file)
{
    SentenceForms forms;
    QSet<QString> seen;
    // Left in place, the byte order mark would become part of the first key or hide the "#" of a
    // comment.
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    const QList<QByteArray> lines = body.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const int lineNumber = static_cast<int>(n) + 1;
        QByteArray raw = lines[n];
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = QString::fromUtf8(raw);
        // Decoding replaces invalid bytes, so encoding back gives different bytes exactly where
        // something was lost.
        if (line.toUtf8() != raw)
            throw FormFileError(file, lineNumber, QStringLiteral("UTF-8 として読めません"));
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // Only the first "=" separates, so a form may contain more of them.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            throw FormFileError(
                file, lineNumber,
                QStringLiteral("「キー = 文」の形ではありません（キーは greeting、next、terminal、after）"));
        const QString key = line.left(eq).trimmed();
        const QString form = line.mid(eq + 1).trimmed();
        QString *target = nullptr;
        if (key == QLatin1String("greeting"))
            target = &forms.greeting;
        else if (key == QLatin1String("next"))
            target = &forms.next;
        else if (key == QLatin1String("terminal"))
            target = &forms.terminal;
        else if (key == QLatin1String("after"))
            target = &forms.after;
        else
            throw FormFileError(
                file, lineNumber,
                QStringLiteral("知らないキー「%1」です（greeting、next、terminal、after が使えます）")
                    .arg(key));
        if (seen.contains(key))
            throw FormFileError(file, lineNumber, QStringLiteral("%1 が 2 度あります").arg(key));
        seen.insert(key);
        // An empty "after" is allowed, as it simply adds nothing to the next-stop sentence.
        if (form.isEmpty() && key != QLatin1String("after"))
            throw FormFileError(file, lineNumber, QStringLiteral("%1 の文が空です").arg(key));
        const QString fault = formFault(form, key != QLatin1String("greeting"));
        if (!fault.isEmpty())
            throw FormFileError(file, lineNumber, fault);
        *target = form;
    }
    return forms;
}

QString fillForm(const QString &form, const SentenceValues &values)
{
    QString out;
    for (qsizetype i = 0; i < form.size(); ++i) {
        const QChar c = form.at(i);
        const bool doubled = i + 1 < form.size() && form.at(i + 1) == c;
        if ((c == QLatin1Char('{') || c == QLatin1Char('}')) && doubled) {
            out += c;
            ++i;
            continue;
        }
        if (c != QLatin1Char('{')) {
            out += c;
            continue;
        }
        const qsizetype close = form.indexOf(QLatin1Char('}'), i + 1);
        const QString name = form.mid(i + 1, close - i - 1);
        // The last case needs no test, since an accepted form holds no fourth name.
        const QString value = name == QLatin1String("stop")    ? values.stop
                              : name == QLatin1String("route") ? values.route
                                                               : values.headsign;
        // The value is appended and not scanned again, so braces inside a stop name come out
        // unchanged.
        out += value;
        i = close;
        // An empty name takes its comma along: "このバスは、{route}、" without a route name.
        if (value.isEmpty() && i + 1 < form.size() && form.at(i + 1) == QChar(0x3001))
            ++i;
    }
    return out;
}

} // namespace gtfs
