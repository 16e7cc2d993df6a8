#include "platform/SafeWrite.h"

#include "platform/Failure.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The system calls of the one writer of the process; a fault-injection test swaps them for calls
// that fail at a chosen step.
WriterCalls g_realCalls;
WriterCalls *g_calls = &g_realCalls;

const QString kTemporaryMark = QStringLiteral(".tmp-");
constexpr int kRandomLength = 6;

// An inode number is unique only within its device, so both must match; hard links to one file
// count as the same.
bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

long nameMaxOf(const QByteArray &folder)
{
    // pathconf gives -1 both on failure and when there is no limit; NAME_MAX stands in for either.
    const long n = ::pathconf(folder.constData(), _PC_NAME_MAX);
    return n > 0 ? n : NAME_MAX;
}

QString randomSuffix()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    // sizeof counts the closing NUL, so one is taken off; bounded() excludes its limit, which
    // leaves indexes 0 to 61.
    for (int i = 0; i < kRandomLength; ++i)
        s += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))]);
    return s;
}

bool isRandomSuffix(const QString &s)
{
    // The exact length keeps the cleanup off files that merely begin with the prefix, such as
    // "a.txt.tmp-backup1".
    if (s.size() != kRandomLength)
        return false;
    for (const QChar c : s) {
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    }
    return true;
}

// Whether a temporary file is still being written: its writer holds a lock on it until the file
// is renamed or removed, and a killed writer's lock went with it. A file system without locks
// answers by age instead.
bool inUse(int fd, const struct stat &st, time_t now)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return false;
    if (errno == EWOULDBLOCK)
        return true;
    return now - st.st_mtime < kStaleTemporarySeconds;
}

// Removes this target's temporary files of either naming that no writer holds any more (a killed
// run's). Only regular files of our own user are touched.
void removeStrayTemporaries(const QString &folder, const QString &fileName)
{
    const QString prefixes[] = {fileName + kTemporaryMark, temporaryNamePrefix(fileName, 0)};
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    const time_t now = std::time(nullptr);
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        bool ours = false;
        for (const QString &prefix : prefixes)
            ours = ours || (name.startsWith(prefix) && isRandomSuffix(name.mid(prefix.size())));
        if (!ours)
            continue;
        const int fd =
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        struct stat named {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && !inUse(fd, st, now) &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(st, named))
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd); // releases the lock
    }
    ::closedir(dir);
}

// An empty result means no common cause is known, and describeWriteError then adds nothing.
QString systemCause(int e)
{
    switch (e) {
    case ENOSPC: return QStringLiteral("ディスクに空きがありません");
    case EDQUOT: return QStringLiteral("ディスクの使用量の上限です");
    case EROFS: return QStringLiteral("読み取り専用のディスクです");
    case EIO: return QStringLiteral("ディスクの入出力エラーです");
    case EACCES:
    case EPERM: return QStringLiteral("書く権限がありません");
    case ENAMETOOLONG: return QStringLiteral("ファイル名が長すぎます");
    default: return QString();
    }
}

} // namespace

ssize_t WriterCalls::write(int fd, const void *data, size_t size)
{
    return ::write(fd, data, size);
}

int WriterCalls::fsync(int fd)
{
    return ::fsync(fd);
}

int WriterCalls::rename(const char *from, const char *to)
{
    return std::rename(from, to);
}

WriterCalls *setWriterCallsForTesting(WriterCalls *calls)
{
    // The real calls are reported as null, so passing the result back to this function restores
    // them too.
    WriterCalls *before = g_calls == &g_realCalls ? nullptr : g_calls;
    g_calls = calls ? calls : &g_realCalls;
    return before;
}

int failureCodeOf(WriteError error)
{
    switch (error) {
    case WriteError::None: return 0;
    case WriteError::BadName:
    case WriteError::NameTooLong: return BadFileNameOrNumber;
    case WriteError::FolderNotFound: return PathNotFound;
    case WriteError::WriteFailed:
    case WriteError::FlushFailed: return DeviceIoFailure;
    case WriteError::SameAsInput:
    case WriteError::NotRegular:
    case WriteError::CreateFailed:
    case WriteError::RenameFailed: return PathFileAccessFailure;
    }
    return PathFileAccessFailure;
}

QString writeFailureDescription(const WriteStatus &status)
{
    // NameTooLong shares its code with BadName, so it has to be caught before the code is looked
    // up.
    if (status.error == WriteError::NameTooLong)
        return QStringLiteral("ファイル名が長すぎます。");
    return failureDescription(failureCodeOf(status.error));
}

QString describeWriteError(const WriteStatus &status)
{
    QString text;
    switch (status.error) {
    case WriteError::None: return QString();
    case WriteError::BadName: text = QStringLiteral("ファイル名が不正です"); break;
    case WriteError::FolderNotFound: text = QStringLiteral("フォルダがありません"); break;
    case WriteError::SameAsInput: text = QStringLiteral("出力が入力と同じファイルです"); break;
    case WriteError::NotRegular: text = QStringLiteral("通常のファイルではないので置き換えません"); break;
    // Returns at once because systemCause gives the same words for ENAMETOOLONG, which would
    // otherwise appear twice.
    case WriteError::NameTooLong: return QStringLiteral("ファイル名が長すぎます");
    case WriteError::CreateFailed: text = QStringLiteral("一時ファイルを作れません"); break;
    case WriteError::WriteFailed: text = QStringLiteral("書き込みに失敗しました"); break;
    case WriteError::FlushFailed: text = QStringLiteral("ディスクへの書き出しに失敗しました"); break;
    case WriteError::RenameFailed: text = QStringLiteral("一時ファイルを置き換えられません"); break;
    }
    const QString cause = systemCause(status.systemError);
    if (!cause.isEmpty() && status.error != WriteError::SameAsInput && status.error != WriteError::NotRegular)
        text += QStringLiteral(": ") + cause;
    return text;
}

QString temporaryNamePrefix(const QString &fileName, long nameMax)
{
    const QString longForm = fileName + kTemporaryMark;
    // The limit counts encoded bytes, not characters. With a limit of 255, the 5-byte mark and 6
    // random characters leave room for names of up to 244 bytes.
    if (nameMax > 0 && QFile::encodeName(longForm).size() + kRandomLength <= nameMax)
        return longForm;
    // Stable across runs, so that a later write finds this target's leftovers.
    const QByteArray hash = QCryptographicHash::hash(fileName.toUtf8(), QCryptographicHash::Sha256);
    // Eight hash bytes make 16 hex digits, so a full name takes 5 + 16 + 1 + 6 = 28 bytes however
    // long the target's name is.
    return kTemporaryMark + QString::fromLatin1(hash.left(8).toHex()) + QLatin1Char('-');
}

WriteStatus checkOutput(const QString &path, const QStringList &inputs)
{
    // A NUL would cut the path short in the system calls, and a path ending in a slash has no file
    // name.
    if (path.isEmpty() || path.contains(QChar(0)) || QFileInfo(path).fileName().isEmpty())
        return {WriteError::BadName, 0};
    const QByteArray name = QFile::encodeName(path);
    struct stat target {};
    if (::stat(name.constData(), &target) != 0) {
        const int e = errno;
        switch (e) {
        case ENOENT: {
            struct stat link {};
            if (::lstat(name.constData(), &link) == 0)
                return {WriteError::NotRegular, e}; // a link to nowhere is not replaced
            // ENOENT stands for a missing file as well as a missing folder; only the latter is an
            // error. A file that does not exist yet cannot be one of the inputs, so they are not
            // compared.
            const QFileInfo folder(QFileInfo(path).absolutePath());
            if (!folder.isDir())
                return {WriteError::FolderNotFound, e};
            return {};
        }
        case ENOTDIR: return {WriteError::FolderNotFound, e};
        case ENAMETOOLONG: return {WriteError::NameTooLong, e};
        case ELOOP: return {WriteError::NotRegular, e};
        default: return {WriteError::CreateFailed, e};
        }
    }
    if (!S_ISREG(target.st_mode))
        return {WriteError::NotRegular, 0};
    for (const QString &input : inputs) {
        struct stat in {};
        // An input that cannot be examined is passed over, not reported.
        if (::stat(QFile::encodeName(input).constData(), &in) == 0 && sameFile(in, target))
            return {WriteError::SameAsInput, 0};
    }
    return {};
}

SafeWriter::SafeWriter(QString path, QStringList inputs)
    : m_path(std::move(path))
    , m_inputs(std::move(inputs))
{
}

SafeWriter::~SafeWriter()
{
    discard();
    if (m_heldFd >= 0)
        ::close(m_heldFd); // releases the lock of a handed-over temporary file
}

bool SafeWriter::failWith(WriteError error, int systemError)
{
    // The descriptor is closed and the file unlinked first; systemError is already a copy, so
    // errno changing here does no harm.
    discard();
    m_status = {error, systemError};
    return false;
}

bool SafeWriter::open()
{
    discard();
    m_status = checkOutput(m_path, m_inputs);
    if (!m_status.ok())
        return false;

    // A link to a regular file stays a link: its target is replaced.
    const QFileInfo info(m_path);
    m_target = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QFileInfo target(m_target);
    const QString folder = target.absolutePath();
    const QString fileName = target.fileName();
    const QByteArray folderName = QFile::encodeName(folder);
    const long nameMax = nameMaxOf(folderName);
    if (QFile::encodeName(fileName).size() > nameMax)
        return failWith(WriteError::NameTooLong, ENAMETOOLONG);

    removeStrayTemporaries(folder, fileName);

    const QString prefix = folder + QLatin1Char('/') + temporaryNamePrefix(fileName, nameMax);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = prefix + randomSuffix();
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            // Held until the file is renamed or removed: a later writer leaves it alone meanwhile.
            // When a cleaner removed the new file before the lock was taken, another is made.
            ::flock(fd, LOCK_EX);
            struct stat made {};
            if (::fstat(fd, &made) == 0 && made.st_nlink == 0) {
                ::close(fd);
                continue;
            }
            m_fd = fd;
            m_temporary = candidate;
            break;
        }
        if (errno != EEXIST)
            return failWith(errno == ENAMETOOLONG ? WriteError::NameTooLong : WriteError::CreateFailed,
                            errno);
    }
    if (m_fd < 0)
        return failWith(WriteError::CreateFailed, EEXIST);

    // The new file keeps the permissions of the one it replaces.
    struct stat old {};
    if (::stat(QFile::encodeName(m_target).constData(), &old) == 0)
        ::fchmod(m_fd, old.st_mode & 07777);
    return true;
}

bool SafeWriter::write(const char *data, qint64 size)
{
    if (m_fd < 0)
        return false;
    qint64 done = 0;
    while (done < size) {
        // A call may take only part of the data: if 4096 of 10000 bytes go through, the next one
        // starts at 4096 and asks for 5904. A size of 0 makes no call and succeeds.
        const ssize_t n = g_calls->write(m_fd, data + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 would repeat for ever, so it counts as a failure; it sets no errno, hence
        // ENOSPC.
        if (n <= 0)
            return failWith(WriteError::WriteFailed, n < 0 ? errno : ENOSPC);
        done += n;
    }
    return true;
}

bool SafeWriter::seek(qint64 offset)
{
    if (m_fd < 0)
        return false;
    if (::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0)
        return failWith(WriteError::WriteFailed, errno);
    return true;
}

bool SafeWriter::commit()
{
    if (m_fd < 0)
        return false;
    if (g_calls->fsync(m_fd) != 0)
        return failWith(WriteError::FlushFailed, errno);
    // Renamed while still open, so that its lock keeps other writers' clean-up away until then;
    // the bytes already reached the disk (fsync), so closing cannot lose them.
    if (g_calls->rename(QFile::encodeName(m_temporary).constData(),
                        QFile::encodeName(m_target).constData()) != 0)
        return failWith(WriteError::RenameFailed, errno);
    m_temporary.clear();
    ::close(m_fd);
    m_fd = -1;

    // Makes the rename itself durable; a folder that cannot be synced still holds the new file.
    const int dirFd = ::open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    m_status = {};
    return true;
}

QString SafeWriter::release()
{
    if (m_fd < 0)
        return {};
    if (g_calls->fsync(m_fd) != 0) {
        failWith(WriteError::FlushFailed, errno);
        return {};
    }
    // Kept open until the writer goes, so that its lock keeps other writers' clean-up away from the
    // handed-over file while the caller renames it.
    m_heldFd = m_fd;
    m_fd = -1;
    m_status = {};
    QString temporary;
    temporary.swap(m_temporary);
    return temporary;
}

void SafeWriter::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // Tested apart from the descriptor: when close or rename fails in commit(), the descriptor is
    // gone but the file remains.
    if (!m_temporary.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
    }
}

WriteStatus writeDocument(const QString &path, const QByteArray &bytes, const QStringList &inputs)
{
    SafeWriter writer(path, inputs);
    // Whichever step fails leaves its error in the status, so commit()'s result need not be looked
    // at. Empty bytes still produce an empty file.
    if (writer.open() && writer.write(bytes))
        writer.commit();
    return writer.status();
}

} // namespace platform
