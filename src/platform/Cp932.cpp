#include "platform/Cp932.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace platform {

namespace {

// One pair of converters per thread, opened once; iconv_open is far slower than a short conversion.
struct Converters {
    iconv_t encode = reinterpret_cast<iconv_t>(-1);
    iconv_t decode = reinterpret_cast<iconv_t>(-1);
    Converters()
    {
        encode = iconv_open("CP932", "UTF-8");
        decode = iconv_open("UTF-8", "CP932");
        if (encode == reinterpret_cast<iconv_t>(-1) || decode == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv has no CP932 converter");
    }
    ~Converters()
    {
        iconv_close(encode);
        iconv_close(decode);
    }
    Converters(const Converters &) = delete;
    Converters &operator=(const Converters &) = delete;
};

Converters &converters()
{
    thread_local Converters c;
    return c;
}

// Length of the UTF-8 sequence starting with lead byte b (1 for a stray byte).
int utf8Length(unsigned char b)
{
    if (b < 0x80)
        return 1;
    if ((b & 0xE0) == 0xC0)
        return 2;
    if ((b & 0xF0) == 0xE0)
        return 3;
    if ((b & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// Runs cd over the input. On an unconvertible sequence, writes replacement and skips
// skip(inPtr) input bytes. Returns false only when strict and a sequence failed.
template <typename Skip>
bool convert(iconv_t cd, const char *data, size_t size, QByteArray &out, const QByteArray &replacement,
             Skip skip, bool strict)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.resize(static_cast<qsizetype>(size * 2 + 16));
    char *inPtr = const_cast<char *>(data);
    size_t inLeft = size;
    char *outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    while (inLeft > 0) {
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            const qsizetype used = outPtr - out.data();
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = static_cast<size_t>(out.size() - used);
            continue;
        }
        // EILSEQ or EINVAL (a sequence cut by the end).
        if (strict)
            return false;
        const size_t n = std::min(inLeft, static_cast<size_t>(skip(static_cast<unsigned char>(*inPtr))));
        inPtr += n;
        inLeft -= n;
        if (outLeft < static_cast<size_t>(replacement.size()) + 8) {
            const qsizetype used = outPtr - out.data();
            out.resize(out.size() * 2 + replacement.size() + 8);
            outPtr = out.data() + used;
            outLeft = static_cast<size_t>(out.size() - used);
        }
        memcpy(outPtr, replacement.constData(), static_cast<size_t>(replacement.size()));
        outPtr += replacement.size();
        outLeft -= static_cast<size_t>(replacement.size());
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Flush any shift state (none for CP932, but cheap).
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.resize(outPtr - out.data());
    return true;
}

} // namespace

QByteArray toCp932(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    static const QByteArray question("?");
    convert(converters().encode, utf8.constData(), static_cast<size_t>(utf8.size()), out, question,
            utf8Length, false);
    return out;
}

QString fromCp932(const char *data, qsizetype size)
{
    if (size <= 0)
        return {};
    QByteArray out;
    static const QByteArray replacement("\xEF\xBF\xBD");
    convert(
        converters().decode, data, static_cast<size_t>(size), out, replacement,
        [](unsigned char) { return 1; }, false);
    return QString::fromUtf8(out);
}

QString fromCp932(const QByteArray &bytes)
{
    return fromCp932(bytes.constData(), bytes.size());
}

qsizetype firstNonCp932(const QString &text)
{
    QByteArray out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray utf8 = text.mid(i, len).toUtf8();
        if (!convert(converters().encode, utf8.constData(), static_cast<size_t>(utf8.size()), out, {},
                     utf8Length, true))
            return i;
        i += len;
    }
    return -1;
}

bool isCp932LeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

qint32 cp932Length(const QString &text)
{
    return static_cast<qint32>(toCp932(text).size());
}

QString cp932Mid(const QString &text, qint32 start, qint32 count)
{
    if (start < 1 || count < 1)
        return {};
    const QByteArray bytes = toCp932(text);
    const qsizetype from = start - 1;
    const qsizetype to = std::min<qsizetype>(bytes.size(), from + count);
    if (from >= to)
        return {};
    // Walk the characters from the start, so that the halves of a cut character are known,
    // and keep only the characters lying wholly inside the range.
    QByteArray kept;
    qsizetype i = 0;
    while (i < to) {
        const qsizetype len =
            (isCp932LeadByte(static_cast<unsigned char>(bytes.at(i))) && i + 1 < bytes.size()) ? 2 : 1;
        if (i >= from && i + len <= to)
            kept.append(bytes.constData() + i, len);
        i += len;
    }
    return fromCp932(kept);
}

} // namespace platform
