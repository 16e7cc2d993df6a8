/*
 * Turns a list of stops into route-file bytes and takes such bytes apart again. Both directions
 * share one layout: a 16-bit count, then for each stop the name length, the name, the ticket
 * number and 150 columns. Writing refuses oversized input before it produces a byte; inspection
 * accepts short data and records how far it got.
 */
#include "route/RouteFile.h"

#include "platform/Failure.h"
#include "route/RecordReader.h"

#include <limits>

namespace route {

namespace {
void appendLe16(QByteArray &out, int value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}
} // namespace

QByteArray writeRouteBytes(const std::vector<FileStop> &stops)
{
    if (stops.size() > static_cast<size_t>(std::numeric_limits<qint16>::max()))
        throw platform::Failure(platform::Overflow);
    // The count takes 2 bytes and a record 304 plus its name, so one stop with a 5-byte name gives
    // 2 + 304 + 5 = 311.
    qsizetype total = 2;
    for (const FileStop &stop : stops) {
        if (stop.nameBytes.size() > std::numeric_limits<quint16>::max())
            throw platform::Failure(platform::Overflow);
        total += kRecordFixedBytes + stop.nameBytes.size();
    }
    QByteArray out;
    out.reserve(total);
    appendLe16(out, static_cast<int>(stops.size()));
    for (const FileStop &stop : stops) {
        appendLe16(out, static_cast<int>(stop.nameBytes.size()));
        out.append(stop.nameBytes);
        appendLe16(out, stop.ticketNumber);
        for (int k = 1; k <= kFileColumns; ++k)
            appendLe16(out, stop.columns[k]);
    }
    return out;
}

FileImage inspectRouteBytes(const QByteArray &bytes)
{
    FileImage image;
    image.size = bytes.size();
    detail::MemorySource source(bytes.constData(), bytes.size());
    unsigned char countBytes[2] = {0, 0};
    image.countComplete = source.read(reinterpret_cast<char *>(countBytes), 2) == 2;
    image.count = detail::le16At(countBytes);
    // A zero or negative count gives no pass at all. A record cut off by the end of the data is
    // still kept in stops, but ends the loop without being counted as complete.
    for (int e = 1; e <= image.count && source.remaining() > 0; ++e) {
        FileStop stop;
        const detail::RecordEnd end = detail::readRecord(source, stop);
        image.stops.push_back(std::move(stop));
        if (end != detail::RecordEnd::Complete)
            break;
        ++image.completeStops;
    }
    if (!image.truncated())
        image.trailingBytes = source.remaining();
    return image;
}

} // namespace route
