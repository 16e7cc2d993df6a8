#pragma once

#include "platform/SafeWrite.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cerrno>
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

// Copies the files under from into to, keeping their relative paths; false (and which file, on
// standard error) when one cannot be copied.
bool copyTree(const QString &from, const QString &to);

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

// The safe writer's system calls with one step failing with an errno, for fault tables.
class FailingCalls : public platform::WriterCalls {
public:
    enum Step { Write, Flush, Rename };
    FailingCalls(Step step, int error)
        : m_step(step)
        , m_error(error)
    {
    }
    // A failing write lets half the bytes of its first call reach the file, as a disk filling up does.
    ssize_t write(int fd, const void *data, size_t size) override;
    int fsync(int fd) override;
    int rename(const char *from, const char *to) override;

private:
    Step m_step;
    int m_error;
    bool m_partial = false;
};
inline constexpr FailingCalls::Step kWriterSteps[] = {FailingCalls::Write, FailingCalls::Flush,
                                                      FailingCalls::Rename};
inline constexpr int kWriterErrors[] = {ENOSPC, EIO, EROFS};
const char *nameOf(FailingCalls::Step step);
std::string errorName(int error);

// Installs calls for the life of the object.
struct InstalledCalls {
    explicit InstalledCalls(platform::WriterCalls *calls) { platform::setWriterCallsForTesting(calls); }
    ~InstalledCalls() { platform::setWriterCallsForTesting(nullptr); }
    InstalledCalls(const InstalledCalls &) = delete;
    InstalledCalls &operator=(const InstalledCalls &) = delete;
};

// A file of exactly size bytes (sparse: cheap even when large).
bool makeSizedFile(const QString &path, qint64 size);

} // namespace testsupport
