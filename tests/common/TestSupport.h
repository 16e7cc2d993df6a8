#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <ostream>

// Readable QString and QByteArray in GoogleTest failure messages.
void PrintTo(const QString &s, std::ostream *os);
void PrintTo(const QByteArray &b, std::ostream *os);

namespace testsupport {

// Writes an image to <build>/test-artifacts/<name>.png for looking at by eye; returns the path.
QString saveArtifact(const QImage &image, const QString &name);

// A fresh empty folder under the system's temporary folder, removed at exit.
QString tempFolder();

// Builds bytes from little-endian 16-bit values and raw strings.
QByteArray le16(int value);

// Runs work on its own thread and waits at most milliseconds for it. False when it did not finish:
// a reader that blocks fails the test instead of hanging it (the thread is then left behind).
bool finishesWithin(int milliseconds, std::function<void()> work);

// For work that must run on the calling thread (windows): ends the test program with a failure
// message when the guard still lives after milliseconds, so a hang fails at once.
class Watchdog {
public:
    Watchdog(int milliseconds, std::string what);
    ~Watchdog();
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// Things put where a document is expected, none of which a reader may block on or read.
enum class NotADocument { Fifo, Socket, Directory, LinkLoop, DevZero };
// Every kind, for tables of cases.
inline constexpr NotADocument kNotDocuments[] = {NotADocument::Fifo, NotADocument::Socket,
                                                 NotADocument::Directory, NotADocument::LinkLoop,
                                                 NotADocument::DevZero};
const char *nameOf(NotADocument kind);
// Makes path one of them (/dev/zero: a symbolic link to it). False when the system refused.
bool makeNotADocument(NotADocument kind, const QString &path);

// A file of exactly size bytes (sparse: cheap even when large).
bool makeSizedFile(const QString &path, qint64 size);

} // namespace testsupport
