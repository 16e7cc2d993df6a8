#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <array>
#include <memory>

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

// The route table: entries 1..301, [0] unused.
using RouteTable = std::array<StopRecord, kMaxStops + 1>;

// The result of reading a route file.
struct ReadOutcome {
    enum Kind {
        Read,           // the table holds the route
        NoStops,        // the file's count is 0; nothing changed
        SectionRefused, // the section is not below the count; nothing changed
        Failed,         // code and description of the failure
    } kind = Failed;
    int code = 0;
    QString description;
    // The new table when the read reached it: always for Read, and for a count above 301, which
    // fails at entry 302 with the first 301 stops read. Null when the route stays as it was.
    std::unique_ptr<RouteTable> table;
    qint16 stopCount = 0; // the stops the new table holds
};

// The route in use: its table and the position on it. Only route setting replaces the table;
// stepping moves CurrentIndex; the fare display and the ticket preview read it.
struct RouteState {
    RouteTable table;         // empty until a route is read
    qint16 StopCount = 0;     // stop records of the current route
    qint16 CurrentIndex = 0;  // 0-based position of the shown stop (entry CurrentIndex + 1)
    qint16 SectionNumber = 1; // section of the last route setting, 1..300
    QString RouteText;        // route number as entered, leading zeros kept

    // Takes the table of a read that reached it, with its stop count, and puts the position at the
    // section's stop (CurrentIndex = SectionNumber - 1). Any other outcome changes nothing.
    void adopt(ReadOutcome &outcome);
};

// Reads a route from bytes laid out as a route file for a start at sectionNumber (1..300, as route
// setting leaves it). Bytes missing at the end of the data read as zero (an empty name for a missing
// name). A refusal returns no table. A count above 301 fails at entry 302 (index out of range) with
// a table of the first 301 stops and stopCount = 301; a count of -32768 fails as an overflow
// before any table is made.
ReadOutcome readRoute(QIODevice &device, qint16 sectionNumber);
ReadOutcome readRoute(const QByteArray &bytes, qint16 sectionNumber);
// Opens the file and reads it; an opening failure is Failed with code 53 (file not found), 76 (path
// not found) or 75 (path or file access failure: not a regular file, larger than
// platform::caps::kRouteFile, no permission). Nothing that is not a regular file is read or waited on.
ReadOutcome readRouteFile(const QString &path, qint16 sectionNumber);

} // namespace route

namespace DataIo {

// Empties entries 1..301 of the table: empty StopName, TicketNumber 0, Columns 0.
void ClearRouteTable(route::RouteTable &table);

// Field 1: StopName (value as text); field 2: TicketNumber; fields 3..152: Columns(field - 2). Numbers
// are rounded to the nearest 16-bit integer (halves to even). Throws platform::Failure: code 9 for an
// entry outside 1..301 or a field outside 1..152, code 6 for a number outside -32768..32767, code 13
// for a text that is not a number; nothing is stored then.
void StoreField(route::RouteTable &table, qint16 entry, qint16 field, const QVariant &value);

} // namespace DataIo
