#pragma once

// What an imported route's announcements say and how its stops are named: the route as a bus says
// it, the headsign with 行き, stop names without their pole designation, and the sentence forms
// (built in, or the user's own from a form file).

#include <QString>

#include <stdexcept>

namespace gtfs {

// The route as a bus names it in the greeting: the short name with 系統, or the long name without
// direction and timetable words (往, 復, 上り, 平日 …), bracketed route codes ("[1041]", "（A12）")
// and trip numbers ("２", "第3便"). Empty when nothing is left.
QString routeAsSaid(const QString &shortName, const QString &longName);

// The text routeAsSaid() takes from a name before 系統 is added: the name without those words. A bare
// number is a trip number in a long name (numbersAreTrips), the route's number in a short one.
QString withoutTimetableWords(const QString &name, bool numbersAreTrips);

// The headsign as the greeting says it: with 行き ("北町" → "北町行き", "北町行" → "北町行き"),
// kept as it is for a loop ("…循環") and a headsign that already ends with 行き; bracketed codes
// left out. said is what is spoken for headsign (its reading, or headsign itself); a reading ending
// with ゆき loses it only where the headsign ends with 行き or 行.
QString headsignAsSaid(const QString &headsign, const QString &said);

// The name without a trailing pole designation ("南幸町二丁目１番のりば" → "南幸町二丁目",
// "駅前 のりば3", "市役所（2番乗り場）"); the name itself when it has none or when nothing would be
// left.
QString withoutPole(const QString &name);

// The same for a reading in kana ("みなみさいわいちょういちばんのりば" → "みなみさいわいちょう"); the
// reading itself when it ends with no pole designation.
QString readingWithoutPole(const QString &reading);

// A sentence form with named placeholders: {stop}, {route}, {headsign}; "{{" and "}}" are braces.
// A placeholder that comes out empty takes a "、" right after it along (a route without a name).
struct SentenceForms {
    QString greeting = QStringLiteral("ご乗車ありがとうございます。このバスは、{route}、{headsign}です。");
    QString next = QStringLiteral("次は、{stop}です。");
    QString terminal = QStringLiteral("次は、終点、{stop}です。");
    QString after{}; // said after each next stop but the terminal, in the same announcement
};

// A form file that cannot be used: "file:line: message".
class FormFileError : public std::runtime_error {
public:
    FormFileError(const QString &file, int line, const QString &message);
    const QString &text() const { return m_text; }
    int line() const { return m_line; }

private:
    QString m_text;
    int m_line;
};

// Reads a form file (UTF-8, "key = form" lines, keys greeting, next, terminal, after; "#" starts a
// comment line). A key not given keeps its built-in form. Throws FormFileError naming file and line.
SentenceForms readSentenceForms(const QByteArray &bytes, const QString &file);

struct SentenceValues {
    QString stop;
    QString route;
    QString headsign;
};

// The form with its placeholders filled in; the form must be one readSentenceForms() accepts.
QString fillForm(const QString &form, const SentenceValues &values);

} // namespace gtfs
