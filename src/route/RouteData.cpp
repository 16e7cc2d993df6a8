/*
 * Turns the bytes of a route file into a table of stops, and stores single fields in such a table
 * from variant values. A path is opened as a device; a device or a byte array is then wrapped as a
 * source, and both go through one template that reads the count, checks the section, buffers the
 * records and fills a fresh table. The readers report their failures inside the outcome, and the
 * route in use changes only when adopt moves the new table in. Storing a field throws instead,
 * using the same index check as the reader.
 */
#include "route/RouteData.h"

#include "platform/Cp932.h"
#include "platform/Documents.h"
#include "platform/Failure.h"
#include "route/RecordReader.h"
#include "route/RoutePair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>
#include <vector>

namespace route {

void RouteState::adopt(ReadOutcome &outcome)
{
    // The table decides, not the kind: a count above 301 comes back as Failed but still carries
    // 301 stops, and those are taken too.
    if (!outcome.table)
        return;
    table = std::move(*outcome.table);
    outcome.table.reset();
    StopCount = outcome.stopCount;
    // SectionNumber comes from this state, not from the outcome, so it must already be the section
    // the read was made for. Section 5 gives index 4, which is entry 5.
    CurrentIndex = static_cast<qint16>(SectionNumber - 1);
}

namespace {

void checkIndex(qint16 entry, qint16 field)
{
    // The upper field is 152 because the name and the ticket number come before the 150 columns.
    if (entry < 1 || entry > kMaxStops || field < 1 || field > kColumnCount + 2)
        throw platform::Failure(platform::IndexOutOfRange);
}

// Stores a whole stop the way StoreField stores its fields 1..152 one by one: an entry out of range
// fails before anything is stored.
void storeStop(RouteTable &table, qint16 entry, const FileStop &stop)
{
    checkIndex(entry, 1);
    StopRecord &record = table[static_cast<size_t>(entry)];
    record.StopName = platform::fromCp932(stop.nameBytes);
    record.TicketNumber = stop.ticketNumber;
    record.Columns = stop.columns;
}

ReadOutcome outcomeOf(ReadOutcome::Kind kind, int code = 0, const QString &description = {})
{
    ReadOutcome outcome;
    outcome.kind = kind;
    outcome.code = code;
    outcome.description = description;
    return outcome;
}

ReadOutcome failed(const platform::Failure &failure)
{
    return outcomeOf(ReadOutcome::Failed, failure.code(), failure.description());
}

template <typename Source> ReadOutcome readFrom(Source &source, qint16 sectionNumber)
{
    unsigned char countBytes[2] = {0, 0};
    // Only a negative result is an error. A missing byte stays zero, so empty data gives count 0
    // and ends as NoStops.
    if (source.read(reinterpret_cast<char *>(countBytes), 2) < 0)
        return failed(platform::Failure(platform::DeviceIoFailure));
    const qint16 count = detail::le16At(countBytes);

    if (count == 0)
        return outcomeOf(ReadOutcome::NoStops);
    // The section must be at most count - 1, computed in 16 bits; -32768 - 1 does not fit.
    if (count == std::numeric_limits<qint16>::min())
        return failed(platform::Failure(platform::Overflow));
    // A count of 10 admits sections up to 9. Negative counts are refused here as well for sections
    // from 1, so the buffer size below is positive.
    if (count - 1 < sectionNumber)
        return outcomeOf(ReadOutcome::SectionRefused);

    // Entry 302 fails whatever it holds, so no record after it is needed.
    const int buffered = qMin<int>(count, kMaxStops + 1);
    std::vector<FileStop> buffer(static_cast<size_t>(buffered)); // RouteFileBuffer, entries 1..buffered
    for (FileStop &stop : buffer) {
        // A short record is no error; its missing fields are already zero. A device error gives up
        // the whole read before a table exists.
        if (detail::readRecord(source, stop) == detail::RecordEnd::Error)
            return failed(platform::Failure(platform::DeviceIoFailure));
    }

    // A fresh table is empty, as the cleared table of a route setting is.
    auto table = std::make_unique<RouteTable>();
    int stored = 0;
    try {
        for (int e = 1; e <= buffered; ++e) {
            storeStop(*table, static_cast<qint16>(e), buffer[static_cast<size_t>(e - 1)]);
            // Advanced only after the store succeeds, so when entry 302 throws this still says
            // 301.
            stored = e;
        }
    } catch (const platform::Failure &failure) {
        // The table keeps the stops stored so far; stepping must stay inside them.
        ReadOutcome outcome = failed(failure);
        outcome.table = std::move(table);
        outcome.stopCount = static_cast<qint16>(stored);
        return outcome;
    }
    ReadOutcome outcome = outcomeOf(ReadOutcome::Read);
    outcome.table = std::move(table);
    outcome.stopCount = count;
    return outcome;
}

} // namespace

ReadOutcome readRoute(QIODevice &device, qint16 sectionNumber)
{
    if (!device.isOpen() || !device.isReadable())
        return failed(platform::Failure(platform::BadFileNameOrNumber));
    detail::DeviceSource source(device);
    return readFrom(source, sectionNumber);
}

ReadOutcome readRoute(const QByteArray &bytes, qint16 sectionNumber)
{
    detail::MemorySource source(bytes.constData(), bytes.size());
    return readFrom(source, sectionNumber);
}

ReadOutcome readRouteFile(const QString &path, qint16 sectionNumber)
{
    std::unique_ptr<QFile> file;
    try {
        // While a pair write of this route is unfinished, the new route may still be under its
        // temporary name; a writer that finishes meanwhile has renamed it over path.
        const QString paired = pairedReadPath(path);
        try {
            file = platform::openForReading(paired, platform::caps::kRouteFile);
        } catch (const platform::Failure &) {
            // With no temporary file in play the failure is real and goes to the outer handler.
            // Otherwise the temporary file may just have been renamed, and path is tried instead.
            if (paired == path)
                throw;
            file = platform::openForReading(path, platform::caps::kRouteFile);
        }
    } catch (const platform::Failure &failure) {
        return failed(failure);
    }
    return readRoute(*file, sectionNumber);
}

} // namespace route

namespace DataIo {

namespace {

// A number as a signed 16-bit integer: rounded to the nearest, halves to even.
qint16 toInteger16(const QVariant &value)
{
    constexpr int typeMismatch = 13;
    double number = 0;
    switch (value.typeId()) {
    case QMetaType::UnknownType: return 0;
    case QMetaType::Short: return value.value<qint16>();
    // True is -1, not 1.
    case QMetaType::Bool: return value.toBool() ? -1 : 0;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        const qlonglong n = value.toLongLong();
        if (n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max())
            throw platform::Failure(platform::Overflow);
        return static_cast<qint16>(n);
    }
    // Kept apart from the signed types because a large unsigned 64-bit value would turn negative
    // in qlonglong and could pass the range check.
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong n = value.toULongLong();
        if (n > static_cast<qulonglong>(std::numeric_limits<qint16>::max()))
            throw platform::Failure(platform::Overflow);
        return static_cast<qint16>(n);
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        // Surrounding blanks are ignored, but an empty text is not a number and ends as a type
        // mismatch.
        number = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            throw platform::Failure(typeMismatch, QStringLiteral("型が一致しません。"));
        break;
    }
    default: {
        bool ok = false;
        number = value.toDouble(&ok);
        if (!ok)
            throw platform::Failure(typeMismatch, QStringLiteral("型が一致しません。"));
        break;
    }
    }
    const double rounded = std::nearbyint(number);
    // Written as a negated range so that NaN, which fails every comparison, also overflows. The
    // check follows the rounding: 32767.4 is stored as 32767, while 32767.5 becomes 32768 and
    // fails.
    if (!(rounded >= std::numeric_limits<qint16>::min() && rounded <= std::numeric_limits<qint16>::max()))
        throw platform::Failure(platform::Overflow);
    return static_cast<qint16>(rounded);
}

} // namespace

void ClearRouteTable(route::RouteTable &table)
{
    for (int e = 1; e <= route::kMaxStops; ++e) {
        route::StopRecord &stop = table[static_cast<size_t>(e)];
        stop.StopName.clear();
        stop.TicketNumber = 0;
        stop.Columns.fill(0);
    }
}

void StoreField(route::RouteTable &table, qint16 entry, qint16 field, const QVariant &value)
{
    route::checkIndex(entry, field);
    route::StopRecord &stop = table[static_cast<size_t>(entry)];
    if (field == 1) {
        stop.StopName = value.toString();
        return;
    }
    // Converted before either field is assigned, so a throw leaves the stop as it was. Field 3
    // then lands in Columns[1] and field 152 in Columns[150].
    const qint16 number = toInteger16(value);
    if (field == 2)
        stop.TicketNumber = number;
    else
        stop.Columns[static_cast<size_t>(field - 2)] = number;
}

} // namespace DataIo
