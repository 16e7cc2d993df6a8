#pragma once

// The announcement file "<route>tp.csv": one record per line, a sentence, a step flag and a sound
// flag. The board reads it at route setting; the transit feed importer writes it.

#include <QByteArray>
#include <QString>
#include <QVector>

// One announcement: the sentence, whether the board steps with it, which sound precedes it.
struct TapeLine {
    QString Text;
    qint16 StepFlag = 0;
    qint16 SoundFlag = 0;
    bool operator==(const TapeLine &) const = default;
};

namespace tapefile {

// The result of reading an announcement file's bytes. On failure, lines holds what was read
// before the failing record and count the lines counted (the module keeps them as far as the
// load got).
struct ReadResult {
    bool ok = false;
    qint32 count = 0;        // lines counted in the first pass
    QVector<TapeLine> lines; // records read in the second pass
};

// Reads the bytes of an announcement file: CP932 text (UTF-8 when it starts with a byte-order
// mark), one record of three fields per line, read as a stream of fields that runs across line
// ends. See TapeFile.cpp for the field rules.
ReadResult read(const QByteArray &bytes);

// Finds "<routeNumber>tp.csv" in folder: the exact name first, then a name that differs only in
// letter case ("123Tp.csv"). Only regular files (or links to them) are found; the exact path is
// returned when there is none. While a pair write of the route is unfinished (route/RoutePair.h),
// the file that holds the new announcements.
QString findFile(const QString &folder, const QString &routeNumber);

// What write() puts in place of what the reader cannot give back: a double quote ends a quoted
// sentence, so it becomes ” (U+201D); a line end or another control character becomes a space.
QString writableText(const QString &text);

// The bytes of an announcement file: code page 932, one record per line ended by CR LF; a
// sentence holding a comma, or starting with a space or a tab, is put in double quotes, so
// read() gives back writableText() of every sentence and the flags as they are.
QByteArray write(const QVector<TapeLine> &lines);

} // namespace tapefile
