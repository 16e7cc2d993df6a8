/*
 * Opens and reads files by name, accepting only regular files and, where the caller gives one, a
 * size cap. openDocumentFd does the checking; openDocument wraps its descriptor in a QFile and
 * readDocument reads it into memory. Both report a DocumentStatus, with the errno where there is
 * one, and openForReading and readForReading throw it as a Failure whose code the caller's mapping
 * picks. A DocumentFd owns its descriptor and closes it unless release() has handed it on.
 */
#include "platform/Documents.h"

#include "platform/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

DocumentStatus fail(DocumentError error, int systemError = 0)
{
    return {error, systemError};
}

// The error for a failed stat() or open() of path.
DocumentStatus fromErrno(const QString &path, int e)
{
    // Works on the copy e, since the folder lookup below makes system calls that may overwrite
    // errno.
    switch (e) {
    case ENOENT: {
        // Missing file or missing folder on the way: the folder decides.
        const QFileInfo folder(QFileInfo(path).absolutePath());
        // For /a/b/c.txt the answer is NotFound when /a/b is a folder, and FolderNotFound when it
        // is not.
        return fail(folder.isDir() ? DocumentError::NotFound : DocumentError::FolderNotFound, e);
    }
    // Some part of the path before the last name exists but is not a folder.
    case ENOTDIR: return fail(DocumentError::FolderNotFound, e);
    case ELOOP: return fail(DocumentError::LinkLoop, e);
    case ENAMETOOLONG: return fail(DocumentError::NameTooLong, e);
    case EACCES:
    case EPERM: return fail(DocumentError::AccessDenied, e);
    case ENXIO: // a socket, or a device without its driver
    case ENODEV:
    case EISDIR: return fail(DocumentError::NotRegular, e);
    default: return fail(DocumentError::ReadFailed, e);
    }
}

void setStatus(DocumentStatus *out, DocumentStatus status)
{
    if (out)
        *out = status;
}

} // namespace

int failureCodeOf(DocumentError error)
{
    switch (error) {
    case DocumentError::None: return 0;
    case DocumentError::BadName:
    case DocumentError::NameTooLong: return BadFileNameOrNumber;
    case DocumentError::NotFound: return FileNotFound;
    case DocumentError::FolderNotFound: return PathNotFound;
    case DocumentError::ReadFailed: return DeviceIoFailure;
    case DocumentError::NotRegular:
    case DocumentError::LinkLoop:
    case DocumentError::AccessDenied:
    case DocumentError::TooLarge: return PathFileAccessFailure;
    }
    return PathFileAccessFailure;
}

Failure readFailure(const DocumentStatus &status, const ReadFailures &how)
{
    // The mapping belongs to the caller, so one error can give different codes: TooLarge is an
    // access failure in failureCodeOf but an unusable picture for the panel's loader.
    const int code = how.codeOf(status.error);
    if (how.sayNameTooLong && status.error == DocumentError::NameTooLong)
        return Failure(code, QStringLiteral("ファイル名が長すぎます。"));
    return Failure(code);
}

QString describeDocumentError(DocumentError error)
{
    switch (error) {
    case DocumentError::None: return QString();
    case DocumentError::BadName: return QStringLiteral("ファイル名が不正です");
    case DocumentError::NotFound: return QStringLiteral("ファイルがありません");
    case DocumentError::FolderNotFound: return QStringLiteral("フォルダがありません");
    case DocumentError::NotRegular: return QStringLiteral("通常のファイルではありません");
    case DocumentError::LinkLoop: return QStringLiteral("シンボリックリンクが循環しています");
    case DocumentError::NameTooLong: return QStringLiteral("ファイル名が長すぎます");
    case DocumentError::AccessDenied: return QStringLiteral("読む権限がありません");
    case DocumentError::TooLarge: return QStringLiteral("ファイルが大きすぎます");
    case DocumentError::ReadFailed: return QStringLiteral("読み込みに失敗しました");
    }
    return QString();
}

bool isRegularFile(const QString &path)
{
    struct stat st {};
    // stat() follows links, so a link to a regular file counts. The mode is looked at only after
    // stat() has succeeded and filled st.
    return !path.isEmpty() && !path.contains(QChar(0)) &&
           ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

DocumentFd::DocumentFd(DocumentFd &&other) noexcept
    : m_fd(other.m_fd)
    , m_size(other.m_size)
{
    // Leaves the source without a descriptor, so that only one of the two objects closes it.
    other.m_fd = -1;
}

DocumentFd &DocumentFd::operator=(DocumentFd &&other) noexcept
{
    // Without this test a self-move would close the very descriptor it is meant to keep.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_size = other.m_size;
        other.m_fd = -1;
    }
    return *this;
}

DocumentFd::~DocumentFd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int DocumentFd::release()
{
    // From here on the caller must close the descriptor; the destructor sees -1 and does nothing.
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

DocumentFd openDocumentFd(const QString &path, qint64 maxBytes, DocumentStatus *status)
{
    // The system calls end a name at its first NUL, so a name containing one would open a
    // different, shorter path.
    if (path.isEmpty() || path.contains(QChar(0))) {
        setStatus(status, fail(DocumentError::BadName));
        return {};
    }
    const QByteArray name = QFile::encodeName(path);

    // A first look through the links keeps devices from being opened at all (opening some has effects).
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        setStatus(status, fromErrno(path, errno));
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        setStatus(status, fail(DocumentError::NotRegular));
        return {};
    }

    // The name may have been replaced since: the descriptor itself is checked again. O_NONBLOCK keeps
    // a FIFO swapped in meanwhile from blocking the open.
    int fd = -1;
    // A signal can interrupt the open before it completes; that is no failure of the file, so it
    // is tried again.
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        setStatus(status, fromErrno(path, errno));
        return {};
    }
    // Takes ownership at once, so that every early return below closes the descriptor. The size is
    // not known yet and is passed on at the end.
    DocumentFd opened(fd, 0);
    if (::fstat(fd, &st) != 0) {
        setStatus(status, fail(DocumentError::ReadFailed, errno));
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        setStatus(status, fail(DocumentError::NotRegular));
        return {};
    }
    // A negative cap means no limit. A file of exactly maxBytes passes: with a cap of 100, 100
    // bytes are accepted and 101 are not.
    if (maxBytes >= 0 && st.st_size > maxBytes) {
        setStatus(status, fail(DocumentError::TooLarge));
        return {};
    }
    // O_NONBLOCK was needed for the open only; it is cleared so that callers receive a descriptor
    // in ordinary blocking mode.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        setStatus(status, fail(DocumentError::ReadFailed, errno));
        return {};
    }
    setStatus(status, {});
    // release() keeps the guard from closing the descriptor that the returned object now owns.
    return DocumentFd(opened.release(), st.st_size);
}

std::unique_ptr<QFile> openDocument(const QString &path, qint64 maxBytes, DocumentStatus *status)
{
    DocumentFd fd = openDocumentFd(path, maxBytes, status);
    if (!fd.isOpen())
        return nullptr;
    auto file = std::make_unique<QFile>();
    // With AutoCloseHandle the QFile closes the descriptor itself once it is open. If the open
    // fails, fd still owns it and closes it on return.
    if (!file->open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        setStatus(status, fail(DocumentError::ReadFailed));
        return nullptr;
    }
    // Must follow the successful open: without it both objects would close the descriptor, and
    // done earlier a failed open would leak it.
    fd.release();
    return file;
}

DocumentBytes readDocument(const QString &path, qint64 maxBytes)
{
    DocumentBytes result;
    DocumentFd fd = openDocumentFd(path, maxBytes, &result.status);
    if (!fd.isOpen())
        return result;

    // One byte beyond the cap tells a file that grew while it was read.
    const qint64 limit = maxBytes >= 0 ? maxBytes + 1 : std::numeric_limits<qsizetype>::max();
    QByteArray bytes;
    // The size is only a hint for the first allocation; the loop below reads until the end of the
    // file, whatever size was reported.
    bytes.reserve(static_cast<qsizetype>(qMin(fd.size() + 1, limit)));
    char chunk[64 * 1024];
    while (bytes.size() < limit) {
        // Keeps the total from passing the limit: with a cap of 100000 the first read asks for
        // 65536 bytes and, if that is filled, the next for at most 34465.
        const qint64 want = qMin<qint64>(sizeof chunk, limit - bytes.size());
        const ssize_t n = ::read(fd.get(), chunk, static_cast<size_t>(want));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.status = fail(DocumentError::ReadFailed, errno);
            return result;
        }
        // Zero bytes means the end of the file, the normal way out of the loop.
        if (n == 0)
            break;
        bytes.append(chunk, static_cast<qsizetype>(n));
    }
    if (maxBytes >= 0 && bytes.size() > maxBytes) {
        result.status = fail(DocumentError::TooLarge);
        return result;
    }
    // Filled only on success, so a failed read returns its status with no partial content.
    result.bytes = std::move(bytes);
    return result;
}

std::unique_ptr<QFile> openForReading(const QString &path, qint64 maxBytes, const ReadFailures &how)
{
    DocumentStatus status;
    std::unique_ptr<QFile> file = openDocument(path, maxBytes, &status);
    // The null pointer is the sign of failure, and status then holds the reason. Callers get an
    // open file or an exception, never null.
    if (!file)
        throw readFailure(status, how);
    return file;
}

QByteArray readForReading(const QString &path, qint64 maxBytes, const ReadFailures &how)
{
    DocumentBytes document = readDocument(path, maxBytes);
    if (!document.ok())
        throw readFailure(document.status, how);
    // A member of a local is not moved by a plain return, so std::move saves copying the whole
    // content.
    return std::move(document.bytes);
}

} // namespace platform
