#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Code page 932 (Windows Shift_JIS) through iconv "CP932".
// A character CP932 cannot hold becomes "?", as Windows does.
QByteArray toCp932(const QString &text);
// An invalid or truncated byte becomes U+FFFD; decoding goes on with the next byte.
QString fromCp932(const QByteArray &bytes);
QString fromCp932(const char *data, qsizetype size);
// The index of the first character CP932 cannot hold, or -1 when all can.
qsizetype firstNonCp932(const QString &text);

} // namespace platform
