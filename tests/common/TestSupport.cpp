/*
 * Helpers that let test programs build awkward files and folders, bound the time a piece of work
 * may take, and make chosen system calls fail. The two time guards each run a detached thread that
 * shares its state with the caller through a shared_ptr, so either side may end first. The failing
 * calls forward to the real ones except at one chosen step, where they set errno and return -1.
 * Temporary folders and listening sockets are held in static vectors, so they outlast the call
 * that made them.
 */
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QFile>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Stays in the global namespace beside QString itself, because GoogleTest finds PrintTo by
// argument-dependent lookup.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << b.toHex(' ').toStdString();
}

namespace testsupport {

QString saveArtifact(const QImage &image, const QString &name)
{
    const QString dir = QStringLiteral(MIRATOS_BINARY_DIR_TESTS "/test-artifacts");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    return path;
}

QString tempFolder()
{
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    return dirs.back()->path();
}

bool copyTree(const QString &from, const QString &to)
{
    // Only files are listed, so an empty folder under from is not recreated in to.
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy never overwrites, so a target that already exists ends the copy with false;
        // files copied before it stay.
        if (!QFile::copy(file, target)) {
            std::fprintf(stderr, "cannot copy %s to %s\n", qPrintable(file), qPrintable(target));
            return false;
        }
    }
    return true;
}

QByteArray le16(int value)
{
    // The low byte goes first and bits above the sixteenth are dropped: 0x1234 gives 34 12, and -2
    // gives FE FF.
    QByteArray b(2, '\0');
    b[0] = static_cast<char>(value & 0xFF);
    b[1] = static_cast<char>((value >> 8) & 0xFF);
    return b;
}

bool finishesWithin(int milliseconds, std::function<void()> work)
{
    // After a timeout the thread still runs and later sets the promise, so the promise is shared,
    // not a local of this call. For the same reason work must not refer to the caller's locals by
    // reference. An exception leaving work would terminate the program.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([done, work = std::move(work)] {
        work();
        done->set_value();
    }).detach();
    return finished.wait_for(std::chrono::milliseconds(milliseconds)) == std::future_status::ready;
}

struct Watchdog::State {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};

Watchdog::Watchdog(int milliseconds, std::string what)
    : m_state(std::make_shared<State>())
{
    std::thread([state = m_state, milliseconds, what = std::move(what)] {
        std::unique_lock lock(state->mutex);
        // The predicate is checked before waiting, so a guard destroyed before this thread gets
        // the lock is still noticed, and a spurious wake-up does not end the wait.
        if (!state->done.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                  [&] { return state->finished; })) {
            std::fprintf(stderr, "watchdog: %s did not finish within %d ms\n", what.c_str(), milliseconds);
            // _Exit flushes no streams and runs no destructors, so the message is pushed out
            // first.
            std::fflush(stderr);
            std::_Exit(1);
        }
    }).detach();
}

Watchdog::~Watchdog()
{
    std::lock_guard lock(m_state->mutex);
    m_state->finished = true;
    m_state->done.notify_all();
}

const char *nameOf(NotADocument kind)
{
    switch (kind) {
    case NotADocument::Fifo: return "FIFO";
    case NotADocument::Socket: return "socket";
    case NotADocument::Directory: return "directory";
    case NotADocument::LinkLoop: return "symlink loop";
    case NotADocument::DevZero: return "/dev/zero";
    }
    return "?";
}

bool makeNotADocument(NotADocument kind, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case NotADocument::Fifo: return ::mkfifo(name.constData(), 0644) == 0;
    case NotADocument::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // An equal length is refused too, which leaves room for the closing zero byte.
        if (static_cast<size_t>(name.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0)
            return false;
        // The socket file stays after the descriptor is closed; listening makes it a live one.
        const bool ok = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
                        ::listen(fd, 1) == 0;
        // Keeps the descriptor open until the process ends, so the socket goes on listening after
        // this returns.
        static std::vector<int> keep;
        keep.push_back(fd);
        return ok;
    }
    case NotADocument::Directory: return QDir().mkpath(path);
    case NotADocument::LinkLoop: {
        // The two links point at each other, so a second entry named path plus ".loop" appears as
        // well.
        const QByteArray other = name + ".loop";
        return ::symlink(other.constData(), name.constData()) == 0 &&
               ::symlink(name.constData(), other.constData()) == 0;
    }
    case NotADocument::DevZero: return ::symlink("/dev/zero", name.constData()) == 0;
    }
    return false;
}

ssize_t FailingCalls::write(int fd, const void *data, size_t size)
{
    if (m_step != Write)
        return WriterCalls::write(fd, data, size);
    // With 100 bytes, the first call writes 50 and reports 50, and the next one fails. A single
    // byte cannot be halved, so that call fails at once.
    if (!m_partial && size > 1) {
        m_partial = true;
        return WriterCalls::write(fd, data, size / 2);
    }
    errno = m_error;
    return -1;
}

int FailingCalls::fsync(int fd)
{
    if (m_step != Flush)
        return WriterCalls::fsync(fd);
    errno = m_error;
    return -1;
}

int FailingCalls::rename(const char *from, const char *to)
{
    if (m_step != Rename)
        return WriterCalls::rename(from, to);
    errno = m_error;
    return -1;
}

const char *nameOf(FailingCalls::Step step)
{
    switch (step) {
    case FailingCalls::Write: return "write";
    case FailingCalls::Flush: return "flush";
    case FailingCalls::Rename: return "rename";
    }
    return "?";
}

std::string errorName(int error)
{
    switch (error) {
    case ENOSPC: return "ENOSPC";
    case EIO: return "EIO";
    case EROFS: return "EROFS";
    default: return std::to_string(error);
    }
}

bool makeSizedFile(const QString &path, qint64 size)
{
    QFile file(path);
    // Resizing sets the length without writing data, and the added bytes read as zeros.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(size);
}

} // namespace testsupport
