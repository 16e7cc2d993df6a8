#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The run file: a plan of key presses on a time line (docs/run.md).
//
//   # route 57 from its first stop
//   0:00     R 5 7 S 1 Enter
//   0:06.5   A
//   1:03:00  end
namespace run {

// Longest run: 24 hours.
inline constexpr qint64 kMaxRunMs = 24LL * 60 * 60 * 1000;
// Largest run file read.
inline constexpr qint64 kMaxRunFileBytes = 1024 * 1024;

// The key names of a run file, each with the Qt key the keyboard sends for it.
struct KeyName {
    const char *name;
    int key; // Qt::Key
};
const QList<KeyName> &keyNames();
// The Qt key of a run file's key name (exact spelling), none when it is not one.
std::optional<int> keyOfName(const QString &name);

// The keys of one press line, pressed in order at atMs.
struct Press {
    qint64 atMs = 0;
    QList<int> keys;   // Qt::Key
    QStringList names; // as written
    int line = 0;      // 1-based, for messages
    friend bool operator==(const Press &, const Press &) = default;
};

struct Run {
    QList<Press> presses;
    // The time of the end line, none without one.
    std::optional<qint64> endMs;
};

// One refused line: "file:line:column: message".
struct RunError {
    int line = 0;
    int column = 0; // 1-based, in characters
    QString message;
    QString format(const QString &file) const;
};

struct ReadResult {
    Run run;
    // Empty when the whole file was good; otherwise every refused line, in order.
    QList<RunError> errors;
    bool ok() const { return errors.isEmpty(); }
};

// Reads a run file's text. Every line is checked; with any error the run is to be refused whole.
ReadResult parseRun(const QByteArray &text);

// Reads the file through the platform's document reader. A file that cannot be read is one error
// at line 0 (formatted "file: message").
ReadResult readRunFile(const QString &path);

// Milliseconds of a time written in a run file ("12.5", "1:05", "1:02:03.25"); none when it is not
// one. On failure, *message says why.
std::optional<qint64> parseTime(const QString &text, QString *message = nullptr);
// A time as a run file writes it: "m:ss" or "h:mm:ss", with ".fff" when it has milliseconds.
QString formatTime(qint64 ms);

} // namespace run
