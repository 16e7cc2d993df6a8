#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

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

} // namespace testsupport
