/*
 * Answers questions about files and about where the program lives. The folder and base name both
 * derive from programPath(), so one override moves them together, along with everything built on
 * them.
 */
#include "platform/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

namespace platform {

namespace {
// Process-wide by nature: the program has one path. Tools and tests that stand in for the program
// set it once before use.
QString g_programOverride;

QString programPath()
{
    if (!g_programOverride.isEmpty())
        return g_programOverride;
    return QCoreApplication::applicationFilePath();
}
} // namespace

bool fileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
#ifndef Q_OS_WIN
    // Only the last part of the path is tested: "/a/.b/c.txt" passes here, "/a/.c" does not.
    if (info.fileName().startsWith(QLatin1Char('.')))
        return false;
#endif
    return info.exists() && info.isFile() && !info.isHidden();
}

QString programFolder()
{
    return QFileInfo(programPath()).absolutePath();
}

QString programBaseName()
{
    // Cuts at the last dot only: "tool.v2.exe" gives "tool.v2".
    return QFileInfo(programPath()).completeBaseName();
}

void setProgramPathOverride(const QString &executablePath)
{
    g_programOverride = executablePath;
}

QString osName()
{
    return QSysInfo::prettyProductName();
}

QChar folderSeparator()
{
#ifdef Q_OS_WIN
    return QLatin1Char('\\');
#else
    return QLatin1Char('/');
#endif
}

QString withSeparator(const QString &folder)
{
    // An empty folder stays empty, since adding "/" would turn it into the root folder.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + folderSeparator();
}

} // namespace platform
