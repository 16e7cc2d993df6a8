#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <array>

class QIODevice;

namespace route {

// The table holds entries 1..kMaxStops; a stop has columns 1..kColumnCount.
constexpr int kMaxStops = 301;
constexpr int kColumnCount = 150;

// One stop of the route in memory.
struct StopRecord {
    QString StopName;
    qint16 TicketNumber = 0;
    std::array<qint16, kColumnCount + 1> Columns{}; // Columns[1..150]; [0] unused
};

// The route table: entries 1..301, [0] unused. Empty at program start.
std::array<StopRecord, kMaxStops + 1> &RouteTable();

// Route state beside the table.
extern qint16 StopCount;     // stop records of the current route
extern qint16 CurrentIndex;  // 0-based position of the shown stop (entry CurrentIndex + 1)
extern qint16 SectionNumber; // section of the last route setting, 1..300
extern QString RouteText;    // route number as entered, leading zeros kept

// The result of reading a route file.
struct ReadOutcome {
    enum Kind {
        Read,           // the table holds the route
        NoStops,        // the file's count is 0; nothing changed
        SectionRefused, // SectionNumber is not below the count; nothing changed
        Failed,         // code and description of the failure
    } kind = Failed;
    int code = 0;
    QString description;
};

// Reads a route from bytes laid out as a route file, using SectionNumber (1..300, as route setting
// leaves it); on success sets
// CurrentIndex = SectionNumber - 1, StopCount and the table. Bytes missing at the end of the data read
// as zero (an empty name for a missing name). A refusal leaves the table and the state as they were.
// A count above 301 fails at entry 302 (index out of range) with the first 301 stops in the table and
// StopCount = 301; a count of -32768 fails as an overflow before the table is touched.
ReadOutcome readRoute(QIODevice &device);
ReadOutcome readRoute(const QByteArray &bytes);
// Opens the file and reads it; an opening failure is Failed with code 53 (file not found), 76 (path
// not found) or 75 (path or file access failure: not a regular file, larger than
// platform::caps::kRouteFile, no permission). Nothing that is not a regular file is read or waited on.
ReadOutcome readRouteFile(const QString &path);

} // namespace route

namespace DataIo {

// Empties entries 1..301: empty StopName, TicketNumber 0, Columns 0.
void ClearRouteTable();

// Field 1: StopName (value as text); field 2: TicketNumber; fields 3..152: Columns(field - 2). Numbers
// are rounded to the nearest 16-bit integer (halves to even). Throws platform::Failure: code 9 for an
// entry outside 1..301 or a field outside 1..152, code 6 for a number outside -32768..32767, code 13
// for a text that is not a number; nothing is stored then.
void StoreField(qint16 entry, qint16 field, const QVariant &value);

} // namespace DataIo
