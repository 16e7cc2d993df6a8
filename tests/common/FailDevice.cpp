/*
 * Serves reads from a byte array and collects writes, each against the same kind of byte limit.
 * Reads track their place in m_pos, writes by the size of m_accepted.
 */
#include "FailDevice.h"

#include <algorithm>
#include <cstring>

namespace testsupport {

FailDevice::FailDevice(QByteArray data, qint64 failAfter)
    : m_data(std::move(data))
    , m_failAfter(failAfter)
{
    open(QIODevice::ReadOnly);
}

FailDevice::FailDevice(qint64 failAfter, QIODevice *target)
    : m_failAfter(failAfter)
    , m_target(target)
{
}

qint64 FailDevice::readData(char *out, qint64 max)
{
    if (m_pos >= m_failAfter)
        return -1;
    // With 10 bytes and a limit of 6, a request for 8 gives 6 and the next fails.
    const qint64 n = std::min(max, std::min<qint64>(m_data.size(), m_failAfter) - m_pos);
    memcpy(out, m_data.constData() + m_pos, static_cast<size_t>(n));
    m_pos += n;
    return n;
}

qint64 FailDevice::writeData(const char *data, qint64 size)
{
    const qint64 room = m_failAfter - m_accepted.size();
    if (room <= 0) {
        setErrorString(QStringLiteral("write failed"));
        return -1;
    }
    const qint64 n = std::min(room, size);
    // Bytes count as accepted only after the target took them all.
    if (m_target != nullptr && m_target->write(data, n) != n)
        return -1;
    m_accepted.append(data, n);
    return n;
}

} // namespace testsupport
