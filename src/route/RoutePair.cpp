#include "route/RoutePair.h"

#include "platform/Documents.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <vector>

namespace route {

namespace {

const QString kRouteSuffix = QStringLiteral(".hy3");
const QString kTapeSuffix = QStringLiteral("tp.csv");
const QString kJournalSuffix = QStringLiteral(".pair");
const QByteArray kJournalHead = "miratos-pair 1";
constexpr qint64 kJournalCap = 64 * 1024;

struct Entry {
    QString target;    // the target's name in the journal's folder
    QString temporary; // the new bytes' temporary file: a name in that folder, or a whole path
    QByteArray digest; // SHA-256 of the new bytes, in hex
};

qint64 capOf(const QString &name)
{
    return name.endsWith(kRouteSuffix) ? platform::caps::kRouteFile : platform::caps::kAnnouncementFile;
}

QByteArray digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The digest of a file's bytes; empty when it cannot be read.
QByteArray digestOfFile(const QString &path, qint64 cap)
{
    const platform::DocumentBytes document = platform::readDocument(path, cap);
    return document.ok() ? digestOf(document.bytes) : QByteArray();
}

// The journal's entries, their temporary files as whole paths; nothing when it is missing or not one
// the writer makes.
std::optional<std::vector<Entry>> readJournal(const QString &path)
{
    if (!platform::isRegularFile(path))
        return std::nullopt;
    const platform::DocumentBytes document = platform::readDocument(path, kJournalCap);
    if (!document.ok())
        return std::nullopt;
    const QList<QByteArray> lines = document.bytes.split('\n');
    if (lines.isEmpty() || lines.first() != kJournalHead)
        return std::nullopt;
    std::vector<Entry> entries;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QList<QByteArray> fields = lines[i].split('\t');
        if (fields.size() != 3 || fields[2].size() != 64)
            return std::nullopt;
        const QString target = QString::fromUtf8(fields[0]);
        const QString temporary = QString::fromUtf8(fields[1]);
        // Only a temporary file of the safe writer, and a target of this folder.
        if (target.contains(QLatin1Char('/')) ||
            !QFileInfo(temporary).fileName().contains(QStringLiteral(".tmp-")))
            return std::nullopt;
        entries.push_back({target, QFileInfo(path).dir().filePath(temporary), fields[2]});
    }
    return entries;
}

// The stem of a route's file name: "57" of "57.hy3" and of "57tp.csv"; empty for other names.
QString stemOf(const QString &name)
{
    if (name.endsWith(kRouteSuffix))
        return name.chopped(kRouteSuffix.size());
    if (name.endsWith(kTapeSuffix))
        return name.chopped(kTapeSuffix.size());
    return {};
}

// The file the rename replaces: the target with its links resolved, as the safe writer does.
QString resolved(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool renameFile(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Pair writers of one folder take turns: an exclusive lock on the folder, held while it lives.
class FolderLock {
public:
    explicit FolderLock(const QString &folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int m_fd;
};

// Finishes an earlier write's journal: each target that does not hold its new bytes yet gets them
// from the temporary file; then the journal goes.
bool finishJournal(const QString &folder, const QString &journalPath)
{
    const std::optional<std::vector<Entry>> entries = readJournal(journalPath);
    if (!platform::isRegularFile(journalPath))
        return false;
    if (entries) {
        for (const Entry &e : *entries) {
            const QString target = QDir(folder).filePath(e.target);
            const qint64 cap = capOf(e.target);
            if (digestOfFile(target, cap) != e.digest && digestOfFile(e.temporary, cap) == e.digest)
                renameFile(e.temporary, resolved(target));
        }
        syncFolder(folder);
    }
    ::unlink(QFile::encodeName(journalPath).constData());
    return true;
}

bool isRandomSuffix(const QString &s)
{
    if (s.size() != 6)
        return false;
    for (const QChar c : s)
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    return true;
}

// Removes the temporary files of names in folder, whatever their age: with the folder locked they are
// a killed writer's. Only regular files of our own user are touched.
int removeStrays(const QString &folder, const QStringList &names)
{
    QStringList prefixes;
    for (const QString &name : names)
        prefixes << name + QStringLiteral(".tmp-") << platform::temporaryNamePrefix(name, 0);
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return 0;
    int removed = 0;
    const int dirFd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        bool ours = false;
        for (const QString &prefix : prefixes)
            ours = ours || (name.startsWith(prefix) && isRandomSuffix(name.mid(prefix.size())));
        struct stat st {};
        if (!ours || ::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        if (::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

} // namespace

QString pairJournalName(const QString &stem)
{
    return stem + kJournalSuffix;
}

QString pairedReadPath(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QString stem = stemOf(name);
    if (stem.isEmpty())
        return path;
    const std::optional<std::vector<Entry>> entries = readJournal(info.dir().filePath(pairJournalName(stem)));
    if (!entries)
        return path;
    for (const Entry &e : *entries) {
        if (e.target != name)
            continue;
        const qint64 cap = capOf(name);
        if (digestOfFile(path, cap) == e.digest)
            return path;
        if (platform::isRegularFile(e.temporary) && digestOfFile(e.temporary, cap) == e.digest)
            return e.temporary;
    }
    return path;
}

PairWriteResult writePair(const QString &folder, const QString &stem, const QByteArray &route,
                          const QByteArray &announcements, const QStringList &inputs)
{
    PairWriteResult result;
    const QDir dir(folder);
    const QString routeName = stem + kRouteSuffix;
    const QString tapeName = stem + kTapeSuffix;
    const QString journalName = pairJournalName(stem);
    const QString routePath = dir.filePath(routeName);
    const QString tapePath = dir.filePath(tapeName);
    const QString journalPath = dir.filePath(journalName);
    const auto fail = [&](const QString &path, const platform::WriteStatus &status) {
        result.failedPath = path;
        result.status = status;
        return result;
    };

    const FolderLock lock(folder);
    result.finishedJournal = finishJournal(folder, journalPath);
    result.straysRemoved = removeStrays(folder, {routeName, tapeName, journalName});

    platform::SafeWriter routeWriter(routePath, inputs);
    platform::SafeWriter tapeWriter(tapePath, inputs);
    if (!routeWriter.open() || !routeWriter.write(route))
        return fail(routePath, routeWriter.status());
    if (!tapeWriter.open() || !tapeWriter.write(announcements))
        return fail(tapePath, tapeWriter.status());
    const QString routeTarget = resolved(routePath);
    const QString tapeTarget = resolved(tapePath);
    const QString routeTemporary = routeWriter.release();
    if (routeTemporary.isEmpty())
        return fail(routePath, routeWriter.status());
    const QString tapeTemporary = tapeWriter.release();
    const auto dropTemporaries = [&] {
        ::unlink(QFile::encodeName(routeTemporary).constData());
        if (!tapeTemporary.isEmpty())
            ::unlink(QFile::encodeName(tapeTemporary).constData());
    };
    if (tapeTemporary.isEmpty()) {
        dropTemporaries();
        return fail(tapePath, tapeWriter.status());
    }

    // A temporary file in the journal's folder is named by its name alone, so that the folder may move.
    const QString here = QDir(folder).canonicalPath();
    const auto named = [&](const QString &temporary) {
        const QFileInfo info(temporary);
        return (QDir(info.absolutePath()).canonicalPath() == here ? info.fileName() : temporary).toUtf8();
    };
    QByteArray journal = kJournalHead + '\n';
    journal += tapeName.toUtf8() + '\t' + named(tapeTemporary) + '\t' + digestOf(announcements) + '\n';
    journal += routeName.toUtf8() + '\t' + named(routeTemporary) + '\t' + digestOf(route) + '\n';
    const platform::WriteStatus journalStatus = platform::writeDocument(journalPath, journal, inputs);
    if (!journalStatus.ok()) {
        dropTemporaries();
        return fail(journalPath, journalStatus);
    }

    // From here on readers find both new: through the journal until the renames are done. A failed
    // rename keeps the journal and the temporary files for them and for the next write.
    if (!renameFile(tapeTemporary, tapeTarget))
        return fail(tapePath, {platform::WriteError::RenameFailed, errno});
    if (!renameFile(routeTemporary, routeTarget))
        return fail(routePath, {platform::WriteError::RenameFailed, errno});
    syncFolder(QFileInfo(tapeTarget).absolutePath());
    syncFolder(QFileInfo(routeTarget).absolutePath());
    ::unlink(QFile::encodeName(journalPath).constData());
    syncFolder(folder);
    return result;
}

} // namespace route
