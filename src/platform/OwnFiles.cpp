/*
 * Chooses folders for the program's files by probing the disk on each call; no result is cached,
 * so an answer can change while the program runs. Writing goes to one folder, while reading
 * searches several in a fixed order, and adoptOwnFile() joins the two by copying what was found to
 * where it will be written. The route functions build and search a separate list of folders.
 */
#include "platform/OwnFiles.h"

#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace platform {

namespace {

QString fileIn(const QString &folder, const QString &suffix)
{
    return withSeparator(folder) + programBaseName() + suffix;
}

} // namespace

bool canWriteInFolder(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // A short name of its own, so that a long program name cannot make the probe fail.
    QTemporaryFile probe(withSeparator(folder) + QStringLiteral(".probe-XXXXXX"));
    // The probe file is deleted when the object goes out of scope.
    return probe.open();
}

QString userConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString ownFilesFolder()
{
    const QString program = programFolder();
    if (canWriteInFolder(program))
        return program;
    const QString config = userConfigFolder();
    QDir().mkpath(config);
    return config;
}

QString ownFilePath(const QString &suffix)
{
    return fileIn(ownFilesFolder(), suffix);
}

QString ownFileToRead(const QString &suffix)
{
    const QString program = programFolder();
    const QString config = userConfigFolder();
    // The same choice as ownFilesFolder(), but without creating the configuration folder, so
    // looking for a file leaves the disk unchanged.
    const QString written = canWriteInFolder(program) ? program : config;
    const QString other = written == program ? config : program;
    // With a read-only program folder the order is configuration, program, installed data; with a
    // writable one the first two change places.
    QStringList places{written, other};
    const QString installed = installedDataFolder();
    if (!installed.isEmpty())
        places << installed;
    for (const QString &folder : places) {
        const QString path = fileIn(folder, suffix);
        // An empty folder would give a bare file name, looked up in the current directory.
        if (!folder.isEmpty() && QFileInfo(path).isFile())
            return path;
    }
    return fileIn(written, suffix);
}

QString adoptOwnFile(const QString &suffix)
{
    const QString target = ownFilePath(suffix);
    const QString source = ownFileToRead(suffix);
    // When no file exists anywhere, both paths are the same and nothing is copied; an existing
    // target is never overwritten.
    if (source != target && !QFileInfo::exists(target)) {
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(source, target);
        // A copy of a read-only file is read-only too; the copy is the program's own to rewrite.
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                     QFile::ReadOther);
    }
    return target;
}

QString userRoutesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/miratos/routes");
}

QStringList routeFolders(const QString &folder)
{
    QStringList folders{folder};
    if (!installedDataFolder().isEmpty())
        folders << withSeparator(userRoutesFolder());
    return folders;
}

QString firstExisting(const QStringList &folders, const std::function<QString(const QString &)> &pathIn,
                      QStringList *tried)
{
    QString found;
    for (const QString &folder : folders) {
        const QString path = pathIn(folder);
        // The loop runs on after a match, so that tried lists the later folders too.
        if (tried)
            *tried << path;
        // A link to nowhere counts as there too: the reader reports it.
        if (found.isEmpty() && (QFileInfo::exists(path) || QFileInfo(path).isSymLink()))
            found = path;
    }
    // An empty folder list gives an empty text, without calling pathIn.
    return found.isEmpty() && !folders.isEmpty() ? pathIn(folders.first()) : found;
}

QString installedDataFolder()
{
    // cleanPath() resolves the ".." in the text alone: a program in /usr/bin gives
    // /usr/share/miratos.
    const QString folder = QDir::cleanPath(programFolder() + QStringLiteral("/../share/miratos"));
    return QFileInfo(folder).isDir() ? folder : QString();
}

} // namespace platform
