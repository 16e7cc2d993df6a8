/*
 * Reads one comma-separated table through libcsv and hands its data rows to a handler.
 * readTableBytes wraps bytes in a buffer for readTable, which runs one TableParser over the
 * device. The parser feeds libcsv line by line; libcsv calls back onField, which stores the wanted
 * values, and onRow, which interprets the header first and then calls the handler. Row only points
 * into the parser's own storage, so what it shows holds only during the handler call. Faults found
 * here leave as FeedError.
 */
#include "gtfs/Table.h"

#include <QBuffer>
#include <QIODevice>
#include <QStringDecoder>

#include <csv.h>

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
    return QStringLiteral("%1:%2:%3: %4").arg(m_file).arg(m_line).arg(m_column).arg(m_message);
}

namespace {
// Gives field() something lasting to refer to, since it returns a reference.
const QByteArray kEmpty;
} // namespace

const QByteArray &Row::field(size_t wanted) const
{
    // m_fields has one slot for each wanted column, not for each field in the table. The slot of
    // an absent column is never filled and so reads as empty.
    return wanted < m_fields->size() ? (*m_fields)[wanted] : kEmpty;
}

bool Row::has(size_t wanted) const
{
    return wanted < m_index->size() && (*m_index)[wanted] >= 0;
}

int Row::column(size_t wanted) const
{
    return has(wanted) ? (*m_index)[wanted] + 1 : 0;
}

void Row::fail(size_t wanted, const QString &message) const
{
    // column() gives 0 for an absent column; the fault is then placed at column 1 to keep columns
    // 1-based.
    throw FeedError(*m_file, m_line, qMax(column(wanted), 1), message);
}

QString Row::text(size_t wanted) const
{
    // Stateless makes a character cut off at the end of the field an error instead of being kept
    // for a next call. The decoding happens on conversion to QString, so hasError() must be asked
    // after value is built.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString value = decoder(field(wanted));
    if (decoder.hasError())
        fail(wanted, QStringLiteral("UTF-8 として正しくない文字があります"));
    return value;
}

qint64 Row::integer(size_t wanted, qint64 fallback) const
{
    const QByteArray &f = field(wanted);
    if (f.isEmpty())
        return fallback;
    bool ok = false;
    // ok is also false for a value outside the 64-bit range and for a decimal such as "12.5".
    const qint64 value = f.toLongLong(&ok);
    if (!ok)
        fail(wanted, QStringLiteral("「%1」は整数ではありません").arg(QString::fromUtf8(f)));
    return value;
}

double Row::number(size_t wanted, double fallback) const
{
    const QByteArray &f = field(wanted);
    if (f.isEmpty())
        return fallback;
    bool ok = false;
    const double value = f.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        fail(wanted, QStringLiteral("「%1」は数ではありません").arg(QString::fromUtf8(f)));
    return value;
}

// Drives libcsv over a device. The input is fed one line at a time, so the line being fed is known
// when a row ends, and a fault found by the handler stops the reading at that line. Exceptions never
// cross libcsv: they are kept and thrown again once csv_parse has returned.
class TableParser {
public:
    // columns and handler are kept as references and must outlive the parser. m_row points at this
    // object's own members, so a copied parser would hold a row that looks into the original.
    TableParser(const QString &fileName, const std::vector<Column> &columns, const RowHandler &handler)
        : m_file(fileName)
        , m_columns(columns)
        , m_handler(handler)
        , m_index(columns.size(), -1)
        , m_values(columns.size())
    {
        m_row.m_file = &m_file;
        m_row.m_index = &m_index;
        m_row.m_fields = &m_values;
    }

    void run(QIODevice &device)
    {
        csv_parser parser;
        // CSV_STRICT makes csv_parse stop at a misplaced quote, and CSV_STRICT_FINI makes csv_fini
        // fail when the input ends inside a quoted field.
        if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0)
            throw FeedError(m_file, 0, 0, QStringLiteral("読む準備ができません"));
        // Releases libcsv's buffer on every way out, including the exceptions thrown below.
        struct Free {
            csv_parser *p;
            ~Free() { csv_free(p); }
        } freeParser{&parser};

        QByteArray chunk(1 << 16, Qt::Uninitialized);
        bool first = true;
        for (;;) {
            const qint64 got = device.read(chunk.data(), chunk.size());
            if (got < 0)
                throw FeedError(m_file, 0, 0, QStringLiteral("読めません（%1）").arg(device.errorString()));
            if (got == 0)
                break;
            const char *data = chunk.constData();
            qint64 size = got;
            if (first) {
                first = false;
                // The mark must go before parsing: a quoted first name would otherwise have its
                // opening quote in mid-field, which strict mode rejects. If the first read brings
                // fewer than 3 bytes, header() removes the mark from an unquoted name.
                if (size >= 3 && data[0] == '\xEF' && data[1] == '\xBB' && data[2] == '\xBF') {
                    data += 3;
                    size -= 3;
                }
            }
            feed(parser, data, size);
        }
        // An open quote may have swallowed many lines, so the fault is placed where the row began.
        if (csv_fini(&parser, onField, onRow, this) != 0)
            throw FeedError(m_file, m_rowOpen ? m_rowStart : m_line, m_fieldPos + 1,
                            QStringLiteral("引用符 \" が閉じていません"));
        // csv_fini also delivers a last row that has no line end, so its handler may have failed
        // just now.
        rethrow();
        if (!m_headerSeen)
            throw FeedError(m_file, 1, 1, QStringLiteral("見出しの行がありません"));
    }

private:
    void feed(csv_parser &parser, const char *data, qint64 size)
    {
        qint64 pos = 0;
        while (pos < size) {
            const void *nl = std::memchr(data + pos, '\n', static_cast<size_t>(size - pos));
            const qint64 end = nl ? static_cast<const char *>(nl) - data + 1 : size;
            const char *seg = data + pos;
            const qint64 len = end - pos;
            if (!m_rowOpen) {
                for (qint64 i = 0; i < len; ++i) {
                    if (seg[i] != ' ' && seg[i] != '\t' && seg[i] != '\r' && seg[i] != '\n') {
                        m_rowOpen = true;
                        m_rowStart = m_line;
                        break;
                    }
                }
            }
            const size_t used = csv_parse(&parser, seg, static_cast<size_t>(len), onField, onRow, this);
            // Comes before the length check, so a fault kept by a callback wins over a quoting
            // fault later in the same piece.
            rethrow();
            if (used != static_cast<size_t>(len))
                throw FeedError(m_file, m_line, m_fieldPos + 1,
                                QStringLiteral("引用符 \" の使い方が正しくありません"));
            if (nl)
                ++m_line;
            pos = end;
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
        // Counts unwanted fields too, so m_fieldPos + 1 is the column of the field being read when
        // a fault is reported.
        const int pos = p->m_fieldPos++;
        if (!p->m_headerSeen) {
            p->m_header.emplace_back(static_cast<const char *>(data), static_cast<qsizetype>(size));
            return;
        }
        if (pos < static_cast<int>(p->m_wantedAt.size())) {
            const int wanted = p->m_wantedAt[static_cast<size_t>(pos)];
            if (wanted >= 0) {
                QByteArray &value = p->m_values[static_cast<size_t>(wanted)];
                // The bytes are copied because libcsv reuses its buffer. resize(0) keeps the
                // capacity for the next row, which clear() would give up.
                value.resize(0);
                value.append(static_cast<const char *>(data), static_cast<qsizetype>(size));
            }
        }
        // Text in an unwanted column counts as well; only a row whose fields are all empty, such
        // as ",,", is passed over.
        if (size != 0)
            p->m_rowHasText = true;
    }

    static void onRow(int, void *self)
    {
        auto *p = static_cast<TableParser *>(self);
        // Taken before m_rowOpen is reset, because the next row will overwrite m_rowStart.
        const qint64 line = p->m_rowOpen ? p->m_rowStart : p->m_line;
        p->m_rowOpen = false;
        p->m_fieldPos = 0;
        if (p->m_error)
            return;
        try {
            if (!p->m_headerSeen) {
                p->header(line);
            } else {
                if (p->m_rowHasText) {
                    p->m_row.m_line = line;
                    p->m_handler(p->m_row);
                }
                // Without this, a row that ends early would show the previous row's values in its
                // missing columns.
                for (QByteArray &v : p->m_values)
                    v.resize(0);
            }
        } catch (...) {
            p->m_error = std::current_exception();
        }
        p->m_rowHasText = false;
    }

    // Builds the maps in both directions. With the header "a,b,c" and the wanted columns c and a,
    // m_index becomes {2, 0} and m_wantedAt becomes {1, -1, 0}.
    void header(qint64 line)
    {
        m_headerSeen = true;
        m_wantedAt.assign(m_header.size(), -1);
        for (size_t pos = 0; pos < m_header.size(); ++pos) {
            QByteArray name = m_header[pos].trimmed();
            if (pos == 0 && name.startsWith("\xEF\xBB\xBF"))
                name.remove(0, 3);
            for (size_t w = 0; w < m_columns.size(); ++w) {
                // Once a column is found it is not matched again, so the first of two equal header
                // names supplies the values.
                if (m_index[w] < 0 && name == m_columns[w].name) {
                    m_index[w] = static_cast<int>(pos);
                    m_wantedAt[pos] = static_cast<int>(w);
                }
            }
        }
        // A missing column has no position, so it is reported just past the last one: column 4 for
        // a header of 3 fields.
        for (size_t w = 0; w < m_columns.size(); ++w)
            if (m_columns[w].required && m_index[w] < 0)
                throw FeedError(
                    m_file, line, static_cast<int>(m_header.size()) + 1,
                    QStringLiteral("列 %1 がありません").arg(QString::fromUtf8(m_columns[w].name)));
        m_header.clear();
    }

    QString m_file;
    const std::vector<Column> &m_columns;
    const RowHandler &m_handler;
    std::vector<int> m_index;         // wanted column -> position in the table
    std::vector<int> m_wantedAt;      // position in the table -> wanted column, or -1
    std::vector<QByteArray> m_values; // the current row's values by wanted column
    std::vector<QByteArray> m_header; // the header's names while it is read
    Row m_row;
    bool m_headerSeen = false;
    bool m_rowOpen = false;
    bool m_rowHasText = false;
    int m_fieldPos = 0;
    qint64 m_line = 1;
    qint64 m_rowStart = 1;
    std::exception_ptr m_error;
};

void readTable(const QString &fileName, QIODevice &device, const std::vector<Column> &columns,
               const RowHandler &handler)
{
    // A parser serves one table only: its line count, header state and maps are not reset.
    TableParser(fileName, columns, handler).run(device);
}

void readTableBytes(const QString &fileName, const QByteArray &bytes, const std::vector<Column> &columns,
                    const RowHandler &handler)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    readTable(fileName, buffer, columns, handler);
}

} // namespace gtfs
