#pragma once

#include <QString>

namespace platform {

// True for an existing normal file: not a directory, and on Linux not a hidden name (leading ".").
bool fileExists(const QString &path);

// The folder holding the program, without a final separator.
QString programFolder();
// The program's file name without its extension ("miratos").
QString programBaseName();
// Lets tests pretend the program lives elsewhere; an empty path restores the real one.
void setProgramPathOverride(const QString &executablePath);

// A text naming the operating system ("Debian GNU/Linux 12 (bookworm)").
QString osName();

// The platform's folder separator: "/" on Linux, "\" on Windows.
QChar folderSeparator();
// Appends the platform's separator to a non-empty folder text that ends with neither "/" nor "\".
QString withSeparator(const QString &folder);

} // namespace platform
