/*
 * Reads a plan of timed key presses from text and converts its times both ways. Bytes go from
 * readRunFile to parseRun, which splits each line into words, gives the first to parseTime and
 * looks up the others with keyOfName. A line yields one press, the end time, nothing, or a single
 * error, and reading goes on after an error. The run can therefore hold the good lines of a bad
 * file, so callers must check ok() before using it.
 */
#include "run/RunFile.h"

#include "platform/Documents.h"

#include <QRegularExpression>

namespace run {

// Built on the first call and kept for the whole program, so the reference stays valid. A name
// holding a space, a tab or '#' could never match, because tokens() splits there, and one spelled
// "end" would be taken for the end line when it follows the time.
const QList<KeyName> &keyNames()
{
    static const QList<KeyName> names = {
        {"0", Qt::Key_0},          {"1", Qt::Key_1},         {"2", Qt::Key_2},
        {"3", Qt::Key_3},          {"4", Qt::Key_4},         {"5", Qt::Key_5},
        {"6", Qt::Key_6},          {"7", Qt::Key_7},         {"8", Qt::Key_8},
        {"9", Qt::Key_9},          {"R", Qt::Key_R},         {"S", Qt::Key_S},
        {"Enter", Qt::Key_Return}, {"Right", Qt::Key_Right}, {"Space", Qt::Key_Space},
        {"Left", Qt::Key_Left},    {"C", Qt::Key_C},         {"Delete", Qt::Key_Delete},
        {"N", Qt::Key_N},          {"F5", Qt::Key_F5},       {"F6", Qt::Key_F6},
        {"F7", Qt::Key_F7},        {"A", Qt::Key_A},         {"Z", Qt::Key_Z},
        {"Esc", Qt::Key_Escape},
    };
    return names;
}

// A linear search that respects case: "Enter" is found, "enter" is not.
std::optional<int> keyOfName(const QString &name)
{
    for (const KeyName &k : keyNames()) {
        if (name == QLatin1String(k.name))
            return k.key;
    }
    return std::nullopt;
}

QString RunError::format(const QString &file) const
{
    if (line <= 0)
        return QStringLiteral("%1: %2").arg(file, message);
    return QStringLiteral("%1:%2:%3: %4").arg(file).arg(line).arg(column).arg(message);
}

// The pattern fills its groups from the right: "1:05" leaves the hours empty, and "90" is seconds
// alone. Only a part with a larger unit before it is held to two digits and 59, so "90" and
// "90:00" are good while "1:5" and "1:90:00" are refused.
std::optional<qint64> parseTime(const QString &text, QString *message)
{
    const auto fail = [message](const QString &why) -> std::optional<qint64> {
        if (message)
            *message = why;
        return std::nullopt;
    };
    // Seconds, m:ss or h:mm:ss, each with an optional fraction of one to three digits.
    static const QRegularExpression form(
        QStringLiteral("^(?:(?:(\\d+):)?(\\d+):)?(\\d+)(?:\\.(\\d{1,3}))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) {
        // Too many decimals, as in "1.2345", get their own message instead of the general one.
        if (text.contains(QLatin1Char('.')) && text.section(QLatin1Char('.'), -1).size() > 3)
            return fail(QStringLiteral("時刻の小数は 3 桁までです: \"%1\"").arg(text));
        return fail(QStringLiteral("時刻ではありません: \"%1\"").arg(text));
    }
    const bool hasHours = m.capturedLength(1) > 0;
    const bool hasMinutes = m.capturedLength(2) > 0;
    const QString hours = m.captured(1), minutes = m.captured(2), seconds = m.captured(3);
    // Long digit strings would overflow; anything past a day is refused anyway.
    if (hours.size() > 2 || minutes.size() > 5 || seconds.size() > 5)
        return fail(QStringLiteral("時刻が長すぎます（24 時間まで）: \"%1\"").arg(text));
    if (hasMinutes && seconds.size() != 2)
        return fail(QStringLiteral("秒は 2 桁で書いてください (00〜59): \"%1\"").arg(text));
    if (hasHours && minutes.size() != 2)
        return fail(QStringLiteral("分は 2 桁で書いてください (00〜59): \"%1\"").arg(text));
    const qint64 s = seconds.toLongLong();
    const qint64 min = hasMinutes ? minutes.toLongLong() : 0;
    const qint64 h = hasHours ? hours.toLongLong() : 0;
    if (hasMinutes && s > 59)
        return fail(QStringLiteral("秒は 00〜59 です: \"%1\"").arg(text));
    if (hasHours && min > 59)
        return fail(QStringLiteral("分は 00〜59 です: \"%1\"").arg(text));
    QString fraction = m.captured(4);
    // Padding on the right turns the fraction into milliseconds: "25" becomes 250, and a missing
    // fraction 000. "1:02:03.25" gives ((1 * 60 + 2) * 60 + 3) * 1000 + 250 = 3723250.
    fraction = fraction.leftJustified(3, QLatin1Char('0'));
    const qint64 ms = ((h * 60 + min) * 60 + s) * 1000 + fraction.toLongLong();
    // Exactly 24:00:00 passes; one millisecond more does not.
    if (ms > kMaxRunMs)
        return fail(QStringLiteral("時刻が長すぎます（24 時間まで）: \"%1\"").arg(text));
    return ms;
}

QString formatTime(qint64 ms)
{
    const qint64 h = ms / 3600000, min = ms / 60000 % 60, s = ms / 1000 % 60, frac = ms % 1000;
    QString out = h > 0 ? QStringLiteral("%1:%2:%3")
                              .arg(h)
                              .arg(min, 2, 10, QLatin1Char('0'))
                              .arg(s, 2, 10, QLatin1Char('0'))
                        : QStringLiteral("%1:%2").arg(min).arg(s, 2, 10, QLatin1Char('0'));
    if (frac != 0) {
        // The zeros in front must be there before those at the end are cut: 50 ms becomes "050",
        // then ".05", while 500 ms becomes ".5". As frac is not 0, a digit is always left.
        QString f = QStringLiteral("%1").arg(frac, 3, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        out += QLatin1Char('.') + f;
    }
    return out;
}

namespace {

struct Token {
    QString text;
    int column; // 1-based
};

// The words of a line up to its comment.
QList<Token> tokens(const QString &line)
{
    // A '#' ends a word even without a space before it, so "A#x" gives "A". For "0:06.5   A" the
    // columns are 1 and 10.
    QList<Token> out;
    int i = 0;
    const int n = int(line.size());
    while (i < n) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('#'))
            break;
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < n && line.at(i) != QLatin1Char(' ') && line.at(i) != QLatin1Char('\t') &&
               line.at(i) != QLatin1Char('#'))
            ++i;
        out.append({line.mid(start, i - start), start + 1});
    }
    return out;
}

} // namespace

ReadResult parseRun(const QByteArray &bytes)
{
    ReadResult result;
    const auto error = [&result](int line, int column, const QString &message) {
        result.errors.append({line, column, message});
    };
    QByteArray text = bytes;
    // Left in place, the byte order mark would get the first line refused, even a blank one or a
    // comment.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    const QList<QByteArray> lines = text.split('\n');
    qint64 last = 0;
    QString lastText;
    int endLine = 0;
    for (int index = 0; index < lines.size(); ++index) {
        const int lineNo = index + 1;
        QByteArray raw = lines.at(index);
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = QString::fromUtf8(raw);
        // Invalid bytes decode to a replacement character, so encoding the text again no longer
        // gives the same bytes. This covers comments as well.
        if (line.toUtf8() != raw) {
            error(lineNo, 1, QStringLiteral("UTF-8 ではない文字があります"));
            continue;
        }
        int control = -1;
        // The search stops at '#', so control characters within a comment are accepted.
        for (int i = 0; i < line.size() && line.at(i) != QLatin1Char('#'); ++i) {
            if (line.at(i).category() == QChar::Other_Control && line.at(i) != QLatin1Char('\t')) {
                control = i;
                break;
            }
        }
        if (control >= 0) {
            error(lineNo, control + 1, QStringLiteral("制御文字があります"));
            continue;
        }
        const QList<Token> words = tokens(line);
        if (words.isEmpty())
            continue;
        // Blank and comment lines have already been skipped, so they may follow the end line.
        if (endLine != 0) {
            error(lineNo, words.first().column,
                  QStringLiteral("end (%1 行目) の後に行があります").arg(endLine));
            continue;
        }
        QString why;
        const std::optional<qint64> at = parseTime(words.first().text, &why);
        if (!at) {
            error(lineNo, words.first().column, why);
            continue;
        }
        // Equal times are allowed. A line refused here leaves last alone: after 0:10, both 0:05
        // and 0:07 are refused. A line whose time is good but whose keys are not still moves it.
        if (*at < last) {
            error(lineNo, words.first().column,
                  QStringLiteral("時刻が前の行より前です (%1 の後に %2)").arg(lastText, words.first().text));
            continue;
        }
        last = *at;
        lastText = words.first().text;
        if (words.size() == 1) {
            error(lineNo, words.first().column + int(words.first().text.size()),
                  QStringLiteral("時刻の後にキーか end を書いてください"));
            continue;
        }
        if (words.at(1).text == QLatin1String("end")) {
            if (words.size() > 2) {
                error(lineNo, words.at(2).column, QStringLiteral("end の後には何も書けません"));
                continue;
            }
            // Set only for a well-formed end line; after a refused one, later lines are still
            // checked as usual.
            endLine = lineNo;
            result.run.endMs = *at;
            continue;
        }
        Press press;
        press.atMs = *at;
        press.line = lineNo;
        bool good = true;
        for (int w = 1; w < words.size(); ++w) {
            const Token &t = words.at(w);
            const std::optional<int> key = keyOfName(t.text);
            if (!key) {
                error(lineNo, t.column,
                      t.text == QLatin1String("end")
                          ? QStringLiteral("end はキーと同じ行には書けません")
                          : QStringLiteral("知らないキーです: \"%1\"").arg(t.text));
                good = false;
                // Stopping at the first bad word keeps it to one error per line, and the keys
                // already collected are dropped with the press.
                break;
            }
            press.keys.append(*key);
            press.names.append(t.text);
        }
        if (good)
            result.run.presses.append(press);
    }
    return result;
}

ReadResult readRunFile(const QString &path)
{
    const platform::DocumentBytes document = platform::readDocument(path, kMaxRunFileBytes);
    if (!document.ok()) {
        ReadResult result;
        result.errors.append(
            {0, 0,
             QStringLiteral("読めません (%1)").arg(platform::describeDocumentError(document.status.error))});
        return result;
    }
    return parseRun(document.bytes);
}

} // namespace run
