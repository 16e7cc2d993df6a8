#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Where the program keeps the files it writes for itself: the settings file and its extras file,
// the voice file and the reading table, all named <program base name><suffix>. The program's folder
// comes first, because the settings file and its neighbours belong beside the program; when that
// folder cannot be written (an installed, read-only program), they live in the per-user
// configuration folder (QStandardPaths::AppConfigLocation) instead.
namespace platform {

// True when a file can really be created in folder (a temporary file is made and removed at once):
// permission bits, a read-only or immutable folder and a missing folder all count, also for root.
bool canWriteInFolder(const QString &folder);

// The per-user configuration folder, without a final separator.
QString userConfigFolder();

// The folder the program's own files are written to: the program's folder while a file can be
// created there, the per-user configuration folder otherwise (made when missing).
QString ownFilesFolder();

// <ownFilesFolder()>/<base name><suffix>: where such a file is written.
QString ownFilePath(const QString &suffix);

// The file to read at start-up: ownFilePath(suffix) when it exists, else the same name in the
// other of the two folders, else in the installed data folder (defaults shipped with the program);
// ownFilePath(suffix) when none exists. A file left in a folder that has become read-only is
// still read, and the next save puts it in the configuration folder.
QString ownFileToRead(const QString &suffix);

// For files read and written through one path (the voice file, the reading table):
// ownFilePath(suffix), after copying ownFileToRead(suffix) there when only that one exists, so that
// what it held is kept. Creates the configuration folder when needed.
QString adoptOwnFile(const QString &suffix);

// The user's own folder of route and announcement files: "routes" in the board's data folder
// (QStandardPaths::AppDataLocation of the board, ~/.local/share/miratos/routes), the same whichever
// program asks (hy3 gtfs import --user-routes writes there); without a final separator.
QString userRoutesFolder();

// The folders a route's files are looked for in, in order: folder (an option's folder, with its
// separator), then, for an installed program, userRoutesFolder() with a separator.
QStringList routeFolders(const QString &folder);

// pathIn(f) for the first of folders where that file exists (of any kind: its reader says what is
// wrong with it); pathIn of the first folder when none holds it. tried, when given, receives
// every path looked at, in order.
QString firstExisting(const QStringList &folders, const std::function<QString(const QString &)> &pathIn,
                      QStringList *tried = nullptr);

// The installed program's data (demo routes, announcements, sounds, ticket plug-ins):
// <program folder>/../share/miratos when that folder exists, an empty text otherwise (the
// program runs from its build tree).
QString installedDataFolder();

} // namespace platform
