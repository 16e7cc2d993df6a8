#include "gtfs/Table.h"

#include <QBuffer>
#include <QIODevice>
#include <QStringDecoder>

#include <csv.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

namespace gtfs {

// The base class is initialised before the members, so it has made its copy of the message before
// m_message moves it away.
FeedError::FeedError(QString file, qint64 line, int column, QString message)
    : std::runtime_error(message.toStdString())
    , m_file(std::move(file))
    , m_line(line)
    , m_column(column)
    , m_message(std::move(message))
{
}

QString FeedError::text() const
{
    if (m_line <= 0)
        return QStringLiteral("%1: %2").arg(m_file, m_message);
    if (m_column <= 0)
        return QStringLiteral("%1:%2: %3").arg(m_file).arg(m_line).arg(m_message);
    return QStringLiteral("%1:%2:%3: %4").arg(m_file).arg(m_line).arg(m_column).arg(m_message);
}

// The current row as the handler sees it: views of the wanted fields into the reader's buffer, and
// the fields copied out on demand.
struct RowState {
    const QString *file = nullptr;
    const std::vector<int> *index = nullptr; // wanted column -> field position, -1 when absent
    std::vector<QByteArrayView> views;       // by wanted column
    mutable std::vector<QByteArray> values;  // by wanted column, valid where made is set
    mutable std::vector<char> made;
    qint64 line = 0;
};

namespace {
const QByteArray kEmpty;

bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

// A field without the spaces and tabs around it, as libcsv gives an unquoted field.
QByteArrayView trimmedField(const char *begin, const char *end)
{
    while (begin < end && isSpace(*begin))
        ++begin;
    while (end > begin && isSpace(end[-1]))
        --end;
    return {begin, end - begin};
}
} // namespace

const QByteArray &Row::field(size_t wanted) const
{
    const RowState &s = *m_state;
    if (wanted >= s.views.size() || s.views[wanted].isEmpty())
        return kEmpty;
    QByteArray &value = s.values[wanted];
    if (!s.made[wanted]) {
        value.resize(0);
        value.append(s.views[wanted].data(), s.views[wanted].size());
        s.made[wanted] = 1;
    }
    return value;
}

QByteArrayView Row::view(size_t wanted) const
{
    return wanted < m_state->views.size() ? m_state->views[wanted] : QByteArrayView();
}

bool Row::has(size_t wanted) const
{
    return wanted < m_state->index->size() && (*m_state->index)[wanted] >= 0;
}

int Row::column(size_t wanted) const
{
    return has(wanted) ? (*m_state->index)[wanted] + 1 : 0;
}

qint64 Row::line() const
{
    return m_state->line;
}

void Row::fail(size_t wanted, const QString &message) const
{
    throw FeedError(*m_state->file, m_state->line, qMax(column(wanted), 1), message);
}

QString Row::text(size_t wanted) const
{
    const QByteArrayView bytes = view(wanted);
    if (bytes.isEmpty())
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString value = decoder(bytes);
    if (decoder.hasError())
        fail(wanted, QStringLiteral("UTF-8 として正しくない文字があります"));
    return value;
}

qint64 Row::integer(size_t wanted, qint64 fallback) const
{
    const QByteArrayView f = view(wanted);
    if (f.isEmpty())
        return fallback;
    bool ok = false;
    const qint64 value = f.toLongLong(&ok);
    if (!ok)
        fail(wanted, QStringLiteral("「%1」は整数ではありません").arg(QString::fromUtf8(f)));
    return value;
}

double Row::number(size_t wanted, double fallback) const
{
    const QByteArrayView f = view(wanted);
    if (f.isEmpty())
        return fallback;
    bool ok = false;
    const double value = f.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        fail(wanted, QStringLiteral("「%1」は数ではありません").arg(QString::fromUtf8(f)));
    return value;
}

// Reads a table line by line from a buffer refilled from the device. A line without a double quote
// (and without a CR other than the one before its LF) is split in place with memchr; any other line,
// and every line of a row that is still open inside quotes, goes to libcsv, whose fields are gathered
// into one buffer for the row. Exceptions never cross libcsv: they are kept and thrown again once
// csv_parse has returned.
class TableParser {
public:
    TableParser(const QString &fileName, const std::vector<Column> &columns, const RowHandler &handler,
                const Limits &limits, const RowFilter &filter)
        : m_file(fileName)
        , m_columns(columns)
        , m_handler(handler)
        , m_limits(limits)
        , m_filter(filter)
        , m_index(columns.size(), -1)
        , m_row(m_state)
    {
        m_state.file = &m_file;
        m_state.index = &m_index;
        m_state.views.resize(columns.size());
        m_state.values.resize(columns.size());
        m_state.made.assign(columns.size(), 0);
        if (csv_init(&m_parser, CSV_STRICT | CSV_STRICT_FINI) != 0)
            throw FeedError(m_file, 0, 0, QStringLiteral("読む準備ができません"));
        csv_set_blk_size(&m_parser, 4096);
    }
    ~TableParser() { csv_free(&m_parser); }
    TableParser(const TableParser &) = delete;
    TableParser &operator=(const TableParser &) = delete;

    bool m_allThroughLibcsv = false;
    bool m_mayBeEmpty = false;

    void run(QIODevice &device)
    {
        constexpr qint64 kChunk = 256 * 1024;
        const qint64 rowBytes = qMax<qint64>(m_limits.rowBytes, 1);
        // A small table known in advance gets a buffer of its size; one that grows gets the full one.
        const qint64 full = kChunk + rowBytes + 1;
        qint64 size = full;
        if (!device.isSequential())
            size = qBound<qint64>(1, device.size() - device.pos() + 1, full);
        std::vector<char> buffer(static_cast<size_t>(size));
        qint64 held = 0; // bytes of an unfinished line kept at the buffer's start
        qint64 total = 0;
        bool first = true;
        for (;;) {
            if (held == static_cast<qint64>(buffer.size()))
                buffer.resize(static_cast<size_t>(full));
            const qint64 room = static_cast<qint64>(buffer.size()) - held;
            const qint64 got = device.read(buffer.data() + held, qMin(room, kChunk));
            if (got < 0)
                throw FeedError(m_file, 0, 0, QStringLiteral("読めません（%1）").arg(device.errorString()));
            if (got == 0)
                break;
            total += got;
            checkSize(total);
            const char *data = buffer.data();
            const char *end = data + held + got;
            const char *pos = data;
            if (first) {
                first = false;
                if (end - pos >= 3 && pos[0] == '\xEF' && pos[1] == '\xBB' && pos[2] == '\xBF')
                    pos += 3;
            }
            startScan(end);
            while (pos < end) {
                const void *nl = std::memchr(pos, '\n', static_cast<size_t>(end - pos));
                if (!nl)
                    break;
                const char *lineEnd = static_cast<const char *>(nl);
                line(pos, lineEnd, true);
                pos = lineEnd + 1;
            }
            held = end - pos;
            if (held > rowBytes)
                tooLong();
            std::memmove(buffer.data(), pos, static_cast<size_t>(held));
        }
        if (held > 0) {
            startScan(buffer.data() + held);
            line(buffer.data(), buffer.data() + held, false);
        }
        if (csv_fini(&m_parser, onField, onRow, this) != 0)
            throw FeedError(m_file, m_recordOpen ? m_recordStart : m_line, m_fieldPos + 1,
                            QStringLiteral("引用符 \" が閉じていません"));
        rethrow();
        if (!m_headerSeen && !m_mayBeEmpty)
            throw FeedError(m_file, 1, 1, QStringLiteral("見出しの行がありません"));
    }

private:
    [[noreturn]] void fail(qint64 line, const QString &message) { throw FeedError(m_file, line, 0, message); }

    [[noreturn]] void tooLong()
    {
        fail(m_recordOpen ? m_recordStart : m_line,
             QStringLiteral("行が長すぎます（%1 バイトまで）").arg(m_limits.rowBytes));
    }

    void checkSize(qint64 total)
    {
        if (total > m_limits.bytes)
            fail(m_line, QStringLiteral("表が大きすぎます（%1 バイトまで）").arg(m_limits.bytes));
        // (total - 1) / packed >= ratio: more than ratio times the packed size, without overflow.
        if (m_limits.packedBytes >= 0 && total > m_limits.packRatioFrom &&
            (total - 1) / qMax<qint64>(m_limits.packedBytes, 1) >= m_limits.packRatio)
            fail(m_line,
                 QStringLiteral("zip の中の %1 バイトから %2 倍を超えて展開されます（爆弾とみなしました）")
                     .arg(m_limits.packedBytes)
                     .arg(m_limits.packRatio));
    }

    // One line, without its LF; lf tells whether it had one (the last line of a file may not).
    void line(const char *begin, const char *end, bool lf)
    {
        const bool throughLibcsv = m_allThroughLibcsv || m_recordOpen || hasQuoteOrLoneCr(begin, end);
        if (throughLibcsv) {
            viaLibcsv(begin, end, lf);
        } else {
            if (end > begin && end[-1] == '\r')
                --end;
            if (end - begin > m_limits.rowBytes)
                tooLong();
            split(begin, end);
        }
        if (lf)
            ++m_line;
    }

    // The next quote and CR are looked for once per buffer, not once per line.
    void startScan(const char *bufferEnd)
    {
        m_bufferEnd = bufferEnd;
        m_nextQuote = nullptr;
        m_nextCr = nullptr;
    }

    const char *next(const char *&found, char c, const char *from) const
    {
        if (!found || found < from) {
            const void *p = std::memchr(from, c, static_cast<size_t>(m_bufferEnd - from));
            found = p ? static_cast<const char *>(p) : m_bufferEnd;
        }
        return found;
    }

    bool hasQuoteOrLoneCr(const char *begin, const char *end)
    {
        if (next(m_nextQuote, '"', begin) < end)
            return true;
        const char *cr = next(m_nextCr, '\r', begin);
        return cr < end && cr != end - 1;
    }

    // The fast way: a line with no quotes, split at its commas.
    void split(const char *begin, const char *end)
    {
        // Spaces and tabs alone make no row, as in libcsv.
        const char *p = begin;
        while (p < end && isSpace(*p))
            ++p;
        if (p == end)
            return;
        if (!m_headerSeen) {
            m_header.clear();
            for (const char *f = begin;;) {
                const char *comma =
                    static_cast<const char *>(std::memchr(f, ',', static_cast<size_t>(end - f)));
                const char *fieldEnd = comma ? comma : end;
                m_header.push_back(trimmedField(f, fieldEnd).toByteArray());
                if (static_cast<int>(m_header.size()) > m_limits.fields)
                    tooManyFields();
                if (!comma)
                    break;
                f = comma + 1;
            }
            header(m_line);
            return;
        }
        // Too many fields is refused even in a row with no text, as libcsv counts them first.
        if (end - begin >= m_limits.fields &&
            std::count(begin, end, ',') + 1 > static_cast<std::ptrdiff_t>(m_limits.fields))
            tooManyFields();
        // A row of commas and spaces only has no text and is skipped.
        while (p < end && (isSpace(*p) || *p == ','))
            ++p;
        if (p == end)
            return;
        std::fill(m_state.views.begin(), m_state.views.end(), QByteArrayView());
        const char *f = begin;
        int position = 0;
        auto reach = [&](int last) {
            while (position <= last && f) {
                const char *comma =
                    static_cast<const char *>(std::memchr(f, ',', static_cast<size_t>(end - f)));
                const char *fieldEnd = comma ? comma : end;
                const int wanted = m_wantedAt[static_cast<size_t>(position)];
                if (wanted >= 0)
                    m_state.views[static_cast<size_t>(wanted)] = trimmedField(f, fieldEnd);
                ++position;
                f = comma ? comma + 1 : nullptr;
            }
        };
        if (m_skipAll)
            return;
        if (m_filterAt >= 0) {
            reach(m_filterAt);
            if (!m_filter.keep(m_state.views[m_filter.wanted]))
                return;
        }
        reach(m_lastWanted);
        hand(m_line, true);
    }

    [[noreturn]] void tooManyFields()
    {
        fail(m_recordOpen ? m_recordStart : m_line,
             QStringLiteral("欄が多すぎます（%1 欄まで）").arg(m_limits.fields));
    }

    // Gives the row in m_state.views to the handler, unless the filter skips it (filtered: the filter
    // has already let it through).
    void hand(qint64 line, bool filtered)
    {
        if (m_skipAll || (!filtered && m_filterAt >= 0 && !m_filter.keep(m_state.views[m_filter.wanted])))
            return;
        if (++m_handed > m_limits.rows)
            fail(line, QStringLiteral("行が多すぎます（%1 行まで）").arg(m_limits.rows));
        for (size_t w = 0; w < m_state.views.size(); ++w)
            if (m_state.views[w].size() > m_limits.fieldBytes)
                throw FeedError(m_file, line, m_index[w] + 1,
                                QStringLiteral("欄が長すぎます（%1 バイトまで）").arg(m_limits.fieldBytes));
        m_state.line = line;
        std::fill(m_state.made.begin(), m_state.made.end(), 0);
        m_handler(m_row);
    }

    void viaLibcsv(const char *begin, const char *end, bool lf)
    {
        if (!m_recordOpen) {
            for (const char *p = begin; p < end; ++p)
                if (*p != ' ' && *p != '\t' && *p != '\r') {
                    m_recordOpen = true;
                    m_recordStart = m_line;
                    m_recordBytes = 0;
                    break;
                }
        }
        m_recordBytes += end - begin + (lf ? 1 : 0);
        if (m_recordOpen && m_recordBytes > m_limits.rowBytes)
            tooLong();
        const size_t len = static_cast<size_t>(end - begin) + (lf ? 1 : 0); // the LF follows the line
        const size_t used = csv_parse(&m_parser, begin, len, onField, onRow, this);
        rethrow();
        if (used != len)
            throw FeedError(m_file, m_line, m_fieldPos + 1,
                            QStringLiteral("引用符 \" の使い方が正しくありません"));
        // libcsv is back between rows (its state 0) unless a quoted field goes on to the next line,
        // maybe in a row that began after a lone CR on this line.
        if (m_parser.pstate == 0) {
            m_recordOpen = false;
        } else if (!m_recordOpen) {
            m_recordOpen = true;
            m_recordStart = m_line;
            m_recordBytes = 0;
        }
    }

    void rethrow()
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }

    static void onField(void *data, size_t size, void *self)
    {
        auto *p = static_cast<TableParser *>(self);
        if (p->m_error)
            return;
        const int pos = p->m_fieldPos++;
        if (pos >= p->m_limits.fields) {
            try {
                p->tooManyFields();
            } catch (...) {
                p->m_error = std::current_exception();
            }
            return;
        }
        if (!p->m_headerSeen) {
            p->m_header.emplace_back(static_cast<const char *>(data), static_cast<qsizetype>(size));
            return;
        }
        if (pos < static_cast<int>(p->m_wantedAt.size())) {
            const int wanted = p->m_wantedAt[static_cast<size_t>(pos)];
            if (wanted >= 0) {
                p->m_spans[static_cast<size_t>(wanted)] = {p->m_record.size(), static_cast<qsizetype>(size)};
                p->m_record.append(static_cast<const char *>(data), static_cast<qsizetype>(size));
            }
        }
        if (size != 0)
            p->m_rowHasText = true;
    }

    static void onRow(int, void *self)
    {
        auto *p = static_cast<TableParser *>(self);
        const qint64 line = p->m_recordOpen ? p->m_recordStart : p->m_line;
        p->m_recordOpen = false;
        p->m_fieldPos = 0;
        if (!p->m_error) {
            try {
                if (!p->m_headerSeen) {
                    p->header(line);
                } else if (p->m_rowHasText) {
                    for (size_t w = 0; w < p->m_spans.size(); ++w)
                        p->m_state.views[w] = QByteArrayView(p->m_record.constData() + p->m_spans[w].first,
                                                             p->m_spans[w].second);
                    p->hand(line, false);
                }
            } catch (...) {
                p->m_error = std::current_exception();
            }
        }
        p->m_record.resize(0);
        std::fill(p->m_spans.begin(), p->m_spans.end(), std::pair<qsizetype, qsizetype>(0, 0));
        p->m_rowHasText = false;
    }

    void header(qint64 line)
    {
        m_headerSeen = true;
        m_wantedAt.assign(m_header.size(), -1);
        for (size_t pos = 0; pos < m_header.size(); ++pos) {
            QByteArray name = m_header[pos].trimmed();
            if (pos == 0 && name.startsWith("\xEF\xBB\xBF"))
                name.remove(0, 3);
            for (size_t w = 0; w < m_columns.size(); ++w) {
                if (m_index[w] < 0 && name == m_columns[w].name) {
                    m_index[w] = static_cast<int>(pos);
                    m_wantedAt[pos] = static_cast<int>(w);
                    m_lastWanted = qMax(m_lastWanted, static_cast<int>(pos));
                }
            }
        }
        for (size_t w = 0; w < m_columns.size(); ++w)
            if (m_columns[w].required && m_index[w] < 0)
                throw FeedError(
                    m_file, line, static_cast<int>(m_header.size()) + 1,
                    QStringLiteral("列 %1 がありません").arg(QString::fromUtf8(m_columns[w].name)));
        if (m_filter.keep && m_filter.wanted < m_columns.size()) {
            // A table without the filter's column holds an empty field there in every row.
            m_filterAt = m_index[m_filter.wanted];
            if (m_filterAt < 0 && !m_filter.keep(QByteArrayView()))
                m_skipAll = true;
        }
        m_spans.assign(m_columns.size(), {0, 0});
        m_header.clear();
        m_header.shrink_to_fit();
    }

    QString m_file;
    const char *m_bufferEnd = nullptr;
    const char *m_nextQuote = nullptr; // the next quote at or after the line, or m_bufferEnd
    const char *m_nextCr = nullptr;
    const std::vector<Column> &m_columns;
    const RowHandler &m_handler;
    const Limits &m_limits;
    const RowFilter &m_filter;
    csv_parser m_parser{};
    std::vector<int> m_index;    // wanted column -> position in the table
    std::vector<int> m_wantedAt; // position in the table -> wanted column, or -1
    int m_lastWanted = -1;       // the last position holding a wanted column
    int m_filterAt = -1;         // the filter's position, -1 without a filter
    bool m_skipAll = false;
    RowState m_state;
    Row m_row;
    std::vector<QByteArray> m_header;                     // the header's names while it is read
    QByteArray m_record;                                  // the wanted fields of the row libcsv is reading
    std::vector<std::pair<qsizetype, qsizetype>> m_spans; // by wanted column: offset and size in m_record
    bool m_headerSeen = false;
    bool m_recordOpen = false; // libcsv holds an unfinished row
    bool m_rowHasText = false;
    int m_fieldPos = 0;
    qint64 m_line = 1;
    qint64 m_recordStart = 1;
    qint64 m_recordBytes = 0;
    qint64 m_handed = 0;
    std::exception_ptr m_error;
};

void readTable(const QString &fileName, QIODevice &device, const std::vector<Column> &columns,
               const RowHandler &handler, const Limits &limits, const RowFilter &filter, bool mayBeEmpty)
{
    TableParser parser(fileName, columns, handler, limits, filter);
    parser.m_mayBeEmpty = mayBeEmpty;
    parser.run(device);
}

void readTableBytes(const QString &fileName, const QByteArray &bytes, const std::vector<Column> &columns,
                    const RowHandler &handler, const Limits &limits, const RowFilter &filter)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    readTable(fileName, buffer, columns, handler, limits, filter);
}

void readTableThroughLibcsvForTesting(const QString &fileName, const QByteArray &bytes,
                                      const std::vector<Column> &columns, const RowHandler &handler,
                                      const Limits &limits, const RowFilter &filter)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TableParser parser(fileName, columns, handler, limits, filter);
    parser.m_allThroughLibcsv = true;
    parser.run(buffer);
}

} // namespace gtfs
