#pragma once

// A device that fails after a number of bytes, for testing read and write failures.

#include <QByteArray>
#include <QIODevice>

namespace testsupport {

// Reads give the bytes of data up to failAfter and then fail; writes take up to failAfter bytes,
// passing them on to target when there is one, and then fail.
class FailDevice : public QIODevice {
public:
    // A device to read from, opened read-only.
    FailDevice(QByteArray data, qint64 failAfter);
    // A device to write to; the caller opens it.
    explicit FailDevice(qint64 failAfter, QIODevice *target = nullptr);

    // The bytes written so far.
    const QByteArray &accepted() const { return m_accepted; }

protected:
    qint64 readData(char *out, qint64 max) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QByteArray m_data;
    qint64 m_failAfter;
    qint64 m_pos = 0;
    QIODevice *m_target = nullptr;
    QByteArray m_accepted;
};

} // namespace testsupport
