#pragma once

// Reading stop records from a byte source; shared by the route reader and the file inspection.

#include "route/RouteFile.h"

#include <QIODevice>

#include <cstring>

namespace route::detail {

// Bytes held in memory.
class MemorySource {
public:
    MemorySource(const char *data, qint64 size)
        : m_data(data)
        , m_size(size)
    {
    }
    // Copies up to n bytes; returns how many there were.
    qint64 read(char *out, qint64 n)
    {
        const qint64 got = qMin(n, m_size - m_pos);
        if (got > 0)
            std::memcpy(out, m_data + m_pos, static_cast<size_t>(got));
        m_pos += qMax<qint64>(got, 0);
        return got;
    }
    qint64 position() const { return m_pos; }
    qint64 remaining() const { return m_size - m_pos; }

private:
    const char *m_data;
    qint64 m_size;
    qint64 m_pos = 0;
};

// A device, read until n bytes or its end; -1 when the device reports an error.
class DeviceSource {
public:
    explicit DeviceSource(QIODevice &device)
        : m_device(device)
    {
    }
    qint64 read(char *out, qint64 n)
    {
        qint64 total = 0;
        while (total < n) {
            const qint64 got = m_device.read(out + total, n - total);
            if (got < 0)
                return -1;
            if (got == 0)
                break;
            total += got;
        }
        return total;
    }

private:
    QIODevice &m_device;
};

inline qint16 le16At(const unsigned char *p)
{
    return static_cast<qint16>(static_cast<quint16>(p[0] | (p[1] << 8)));
}

// How a record read ended.
enum class RecordEnd { Complete, Short, Error };

// Reads one record: name length, name bytes, ticket number, 150 columns. Bytes missing at the end
// read as zero; a name cut short keeps the bytes that are there.
template <typename Source> RecordEnd readRecord(Source &source, FileStop &stop)
{
    unsigned char lengthBytes[2] = {0, 0};
    qint64 got = source.read(reinterpret_cast<char *>(lengthBytes), 2);
    if (got < 0)
        return RecordEnd::Error;
    bool complete = got == 2;
    const qint64 length = static_cast<quint16>(lengthBytes[0] | (lengthBytes[1] << 8));

    stop.nameBytes.resize(length);
    got = complete ? source.read(stop.nameBytes.data(), length) : 0;
    if (got < 0)
        return RecordEnd::Error;
    if (got < length) {
        stop.nameBytes.truncate(got);
        complete = false;
    }

    unsigned char fields[2 * (1 + kFileColumns)] = {};
    got = complete ? source.read(reinterpret_cast<char *>(fields), sizeof fields) : 0;
    if (got < 0)
        return RecordEnd::Error;
    complete = complete && got == static_cast<qint64>(sizeof fields);
    stop.ticketNumber = le16At(fields);
    stop.columns[0] = 0;
    for (int k = 1; k <= kFileColumns; ++k)
        stop.columns[k] = le16At(fields + 2 * k);
    return complete ? RecordEnd::Complete : RecordEnd::Short;
}

} // namespace route::detail
