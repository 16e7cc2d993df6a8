#pragma once

// Route files as bytes: writing them and looking inside them without loading the table.

#include "route/RouteData.h"

#include <QByteArray>

#include <array>
#include <vector>

namespace route {

constexpr int kFileColumns = kColumnCount;
// Bytes of a record besides its name: name length, ticket number, 150 columns.
constexpr int kRecordFixedBytes = 2 + 2 + 2 * kFileColumns;

// A stop as a route file holds it: the name as code page 932 bytes.
struct FileStop {
    QByteArray nameBytes;
    qint16 ticketNumber = 0;
    std::array<qint16, kFileColumns + 1> columns{}; // columns[1..150]; [0] unused

    bool operator==(const FileStop &) const = default;
};

// The bytes of a route file holding these stops. Throws platform::Failure with code 6 (overflow) for
// more than 32767 stops or a name longer than 65535 bytes.
QByteArray writeRouteBytes(const std::vector<FileStop> &stops);

// What a route file's bytes hold, read the way the route reader reads them.
struct FileImage {
    qint64 size = 0;             // bytes in the data
    qint16 count = 0;            // the count at offset 0 (0 when the data is shorter than 2 bytes)
    bool countComplete = false;  // the data holds both bytes of the count
    std::vector<FileStop> stops; // the records that begin in the data, at most count; a short one is
                                 // completed with zeros
    int completeStops = 0;       // records held in full
    qint64 trailingBytes = 0;    // bytes after the last of count records

    // The data ends before count full records.
    bool truncated() const { return !countComplete || completeStops < qMax<int>(count, 0); }
};

FileImage inspectRouteBytes(const QByteArray &bytes);

} // namespace route
