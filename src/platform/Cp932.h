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

// Whether a byte opens a double-byte character in CP932.
bool isCp932LeadByte(unsigned char b);

// The length of text in CP932 bytes (a character CP932 cannot hold counts as one byte "?").
qint32 cp932Length(const QString &text);

// count CP932 bytes of text from the 1-based byte position start, converted back to a string:
// fewer bytes when the text ends earlier, empty beyond its end or for start < 1 or count < 1.
// A double-byte character cut by either end of the range converts to nothing.
QString cp932Mid(const QString &text, qint32 start, qint32 count);

} // namespace platform
