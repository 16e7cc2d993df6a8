#include "route/RouteData.h"

#include "platform/Cp932.h"
#include "platform/Documents.h"
#include "platform/Failure.h"
#include "route/RecordReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>
#include <vector>

namespace route {

qint16 StopCount = 0;
qint16 CurrentIndex = 0;
qint16 SectionNumber = 1;
QString RouteText;

std::array<StopRecord, kMaxStops + 1> &RouteTable()
{
    static std::array<StopRecord, kMaxStops + 1> table;
    return table;
}

namespace {

void checkIndex(qint16 entry, qint16 field)
{
    if (entry < 1 || entry > kMaxStops || field < 1 || field > kColumnCount + 2)
        throw platform::Failure(platform::IndexOutOfRange);
}

// Stores a whole stop the way StoreField stores its fields 1..152 one by one: an entry out of range
// fails before anything is stored.
void storeStop(qint16 entry, const FileStop &stop)
{
    checkIndex(entry, 1);
    StopRecord &record = RouteTable()[static_cast<size_t>(entry)];
    record.StopName = platform::fromCp932(stop.nameBytes);
    record.TicketNumber = stop.ticketNumber;
    record.Columns = stop.columns;
}

ReadOutcome failed(const platform::Failure &failure)
{
    return {ReadOutcome::Failed, failure.code(), failure.description()};
}

template <typename Source> ReadOutcome readFrom(Source &source)
{
    unsigned char countBytes[2] = {0, 0};
    if (source.read(reinterpret_cast<char *>(countBytes), 2) < 0)
        return failed(platform::Failure(platform::DeviceIoFailure));
    const qint16 count = detail::le16At(countBytes);

    if (count == 0)
        return {ReadOutcome::NoStops, 0, {}};
    // The section must be at most count - 1, computed in 16 bits; -32768 - 1 does not fit.
    if (count == std::numeric_limits<qint16>::min())
        return failed(platform::Failure(platform::Overflow));
    if (count - 1 < SectionNumber)
        return {ReadOutcome::SectionRefused, 0, {}};

    // Entry 302 fails whatever it holds, so no record after it is needed.
    const int buffered = qMin<int>(count, kMaxStops + 1);
    std::vector<FileStop> buffer(static_cast<size_t>(buffered)); // RouteFileBuffer, entries 1..buffered
    for (FileStop &stop : buffer) {
        if (detail::readRecord(source, stop) == detail::RecordEnd::Error)
            return failed(platform::Failure(platform::DeviceIoFailure));
    }

    CurrentIndex = static_cast<qint16>(SectionNumber - 1);
    DataIo::ClearRouteTable();
    int stored = 0;
    try {
        for (int e = 1; e <= buffered; ++e) {
            storeStop(static_cast<qint16>(e), buffer[static_cast<size_t>(e - 1)]);
            stored = e;
        }
    } catch (const platform::Failure &failure) {
        // The table keeps the stops stored so far; stepping must stay inside them.
        StopCount = static_cast<qint16>(stored);
        return failed(failure);
    }
    StopCount = count;
    return {ReadOutcome::Read, 0, {}};
}

} // namespace

ReadOutcome readRoute(QIODevice &device)
{
    if (!device.isOpen() || !device.isReadable())
        return failed(platform::Failure(platform::BadFileNameOrNumber));
    detail::DeviceSource source(device);
    return readFrom(source);
}

ReadOutcome readRoute(const QByteArray &bytes)
{
    detail::MemorySource source(bytes.constData(), bytes.size());
    return readFrom(source);
}

ReadOutcome readRouteFile(const QString &path)
{
    std::unique_ptr<QFile> file;
    try {
        file = platform::openForReading(path, platform::caps::kRouteFile);
    } catch (const platform::Failure &failure) {
        return failed(failure);
    }
    return readRoute(*file);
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
    if (!(rounded >= std::numeric_limits<qint16>::min() && rounded <= std::numeric_limits<qint16>::max()))
        throw platform::Failure(platform::Overflow);
    return static_cast<qint16>(rounded);
}

} // namespace

void ClearRouteTable()
{
    auto &table = route::RouteTable();
    for (int e = 1; e <= route::kMaxStops; ++e) {
        route::StopRecord &stop = table[static_cast<size_t>(e)];
        stop.StopName.clear();
        stop.TicketNumber = 0;
        stop.Columns.fill(0);
    }
}

void StoreField(qint16 entry, qint16 field, const QVariant &value)
{
    route::checkIndex(entry, field);
    route::StopRecord &stop = route::RouteTable()[static_cast<size_t>(entry)];
    if (field == 1) {
        stop.StopName = value.toString();
        return;
    }
    const qint16 number = toInteger16(value);
    if (field == 2)
        stop.TicketNumber = number;
    else
        stop.Columns[static_cast<size_t>(field - 2)] = number;
}

} // namespace DataIo
