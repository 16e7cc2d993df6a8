#pragma once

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
// returned when there is none.
QString findFile(const QString &folder, const QString &routeNumber);

} // namespace tapefile
