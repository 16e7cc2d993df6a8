#include "tapefile/TapeFile.h"

#include "platform/Cp932.h"
#include "platform/Documents.h"
#include "route/RoutePair.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <optional>

namespace tapefile {

namespace {

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Counts lines as a line-by-line reader does: every line end closes a line, and a last line
// without its end counts too. CR LF is one line end.
qint32 countLines(const QString &text)
{
    qint32 count = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && !isLineEnd(text.at(i)))
            ++i;
        ++count;
        if (i < n && text.at(i) == QLatin1Char('\r'))
            ++i;
        if (i < n && text.at(i) == QLatin1Char('\n'))
            ++i;
    }
    return count;
}

// Reads comma-separated fields across line ends, as a "read the next field" statement does.
class FieldReader {
public:
    explicit FieldReader(const QString &text)
        : m_text(text)
    {
    }

    bool atEnd() const { return m_pos >= m_text.size(); }

    // The next field, or nothing when the text ends before a field starts.
    std::optional<QString> next()
    {
        const qsizetype n = m_text.size();
        // Leading spaces are skipped; a line end ending a previous field was already consumed.
        while (m_pos < n && (m_text.at(m_pos) == QLatin1Char(' ') || m_text.at(m_pos) == QLatin1Char('\t')))
            ++m_pos;
        if (m_pos >= n)
            return std::nullopt;
        QString value;
        if (m_text.at(m_pos) == QLatin1Char('"')) {
            // A quoted field runs to the next double quote; the quotes are not part of it.
            const qsizetype close = m_text.indexOf(QLatin1Char('"'), m_pos + 1);
            const qsizetype end = close < 0 ? n : close;
            value = m_text.mid(m_pos + 1, end - m_pos - 1);
            m_pos = close < 0 ? n : close + 1;
            // Whatever follows up to the delimiter is not part of the field.
            while (m_pos < n && m_text.at(m_pos) != QLatin1Char(',') && !isLineEnd(m_text.at(m_pos)))
                ++m_pos;
        } else {
            const qsizetype start = m_pos;
            while (m_pos < n && m_text.at(m_pos) != QLatin1Char(',') && !isLineEnd(m_text.at(m_pos)))
                ++m_pos;
            value = m_text.mid(start, m_pos - start);
        }
        consumeDelimiter();
        return value;
    }

private:
    void consumeDelimiter()
    {
        const qsizetype n = m_text.size();
        if (m_pos >= n)
            return;
        if (m_text.at(m_pos) == QLatin1Char(',')) {
            ++m_pos;
            return;
        }
        if (m_text.at(m_pos) == QLatin1Char('\r'))
            ++m_pos;
        if (m_pos < n && m_text.at(m_pos) == QLatin1Char('\n'))
            ++m_pos;
    }

    const QString &m_text;
    qsizetype m_pos = 0;
};

// A numeric field: empty reads 0; otherwise a number that rounds into the 16-bit range.
std::optional<qint16> toInt16(const QString &field)
{
    const QString t = field.trimmed();
    if (t.isEmpty())
        return qint16(0);
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    // Round half to even, as an integer conversion of the platform does.
    const double r = std::nearbyint(d);
    if (r < -32768.0 || r > 32767.0)
        return std::nullopt;
    return static_cast<qint16>(r);
}

} // namespace

ReadResult read(const QByteArray &bytes)
{
    ReadResult result;
    const QString text =
        bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3)) : platform::fromCp932(bytes);
    result.count = countLines(text);
    if (result.count == 0)
        return result;
    result.lines.reserve(result.count);
    FieldReader reader(text);
    while (!reader.atEnd()) {
        if (result.lines.size() >= result.count)
            return result; // more records than lines
        const auto sentence = reader.next();
        const auto step = reader.next();
        const auto sound = reader.next();
        if (!sentence || !step || !sound)
            return result; // the record runs past the end of the file
        const auto stepFlag = toInt16(*step);
        const auto soundFlag = toInt16(*sound);
        if (!stepFlag || !soundFlag)
            return result;
        result.lines.append({*sentence, *stepFlag, *soundFlag});
    }
    result.ok = true;
    return result;
}

QString findFile(const QString &folder, const QString &routeNumber)
{
    const QString name = routeNumber + QStringLiteral("tp.csv");
    const QString exact = folder + name;
    // While a pair write of this route is unfinished, the new announcements may still be under
    // their temporary name.
    const QString paired = route::pairedReadPath(exact);
    if (paired != exact)
        return paired;
    if (platform::isRegularFile(exact))
        return exact;
    const QFileInfo folderInfo(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QDir dir(folderInfo.filePath());
    // Regular files only, links followed: FIFOs, sockets and devices are never offered.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0 && platform::isRegularFile(folder + entry))
            return folder + entry;
    }
    return exact;
}

QString writableText(const QString &text)
{
    QString t = text;
    for (QChar &c : t) {
        if (c == QLatin1Char('"'))
            c = QChar(0x201D);
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    return t;
}

QByteArray write(const QVector<TapeLine> &lines)
{
    QByteArray bytes;
    for (const TapeLine &line : lines) {
        const QString text = writableText(line.Text);
        const bool quoted = text.contains(QLatin1Char(',')) || text.startsWith(QLatin1Char(' ')) ||
                            text.startsWith(QLatin1Char('\t'));
        bytes += platform::toCp932(quoted ? QLatin1Char('"') + text + QLatin1Char('"') : text);
        bytes += ',' + QByteArray::number(line.StepFlag) + ',' + QByteArray::number(line.SoundFlag) + "\r\n";
    }
    return bytes;
}

} // namespace tapefile
