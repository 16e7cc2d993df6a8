#pragma once

// Tables of a transit feed (comma-separated text with a header row), read row by row. Columns are
// found by their header names, so their order does not matter and unknown columns are skipped. A
// byte-order mark, CR LF or LF line ends and quoted fields are all accepted.
//
// Lines are split with memchr where they hold no double quote (and no CR but the one before the
// LF); a row with a quote goes through libcsv, so quoting follows libcsv's rules throughout (spaces
// and tabs around a field are dropped, "" inside quotes is one quote, a quoted field may span
// lines). Only the fields of the wanted columns are looked at, and only when asked for.
//
// Every read is bounded: a row's length, its fields, the rows handed over and the bytes of the table
// (and, for a table in a zip, how far it unpacks) are checked while the bytes stream in, so memory
// stays bounded whatever the input. Past a limit the reading stops with a FeedError at that line.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

class QIODevice;

namespace gtfs {

// A fault in a feed, at a 1-based line and column (field) of one of its tables. Line 0 means the
// fault concerns the whole file (it is missing, or cannot be read).
class FeedError : public std::runtime_error {
public:
    FeedError(QString file, qint64 line, int column, QString message);

    const QString &file() const { return m_file; }
    qint64 line() const;
    int column() const { return m_column; }
    const QString &message() const { return m_message; }
    // "file:line:column: message", "file:line: message" for column 0 (a fault of the whole line), or
    // "file: message" for line 0.
    QString text() const;

private:
    QString m_file;
    qint64 m_line = 0;
    int m_column = 0;
    QString m_message;
};

struct RowState;

// One data row, seen through the columns asked for. Valid only during the handler's call.
class Row {
public:
    // The field of the i-th wanted column; empty when the table has no such column or the row ends
    // before it. Made on the first call for this row; view() reads the same bytes without a copy.
    const QByteArray &field(size_t wanted) const;
    // The field's bytes in the reader's buffer, valid until the handler returns.
    QByteArrayView view(size_t wanted) const;
    // True when the table has the i-th wanted column.
    bool has(size_t wanted) const;
    // The field as UTF-8 text; a FeedError at this field when its bytes are not valid UTF-8.
    QString text(size_t wanted) const;
    // The field as an integer (an empty field gives fallback); a FeedError when it is not one.
    qint64 integer(size_t wanted, qint64 fallback = 0) const;
    // The field as a decimal number (an empty field gives fallback); a FeedError when it is not one.
    double number(size_t wanted, double fallback = 0) const;
    qint64 line() const;
    // The 1-based column of the i-th wanted column in this table (0 when the table has none).
    int column(size_t wanted) const;
    // Throws a FeedError at the field of the i-th wanted column.
    [[noreturn]] void fail(size_t wanted, const QString &message) const;

private:
    friend class TableParser;
    explicit Row(RowState &state)
        : m_state(&state)
    {
    }
    RowState *m_state;
};

// Called for each data row; blank lines are skipped.
using RowHandler = std::function<void(const Row &)>;

struct Column {
    QByteArray name;
    bool required = false;
};

// The bounds of one table. The defaults suit any table; Feed tightens them for the tables whose
// rows the importer keeps.
struct Limits {
    qint64 rowBytes = 16 * 1024;            // one row, with the line breaks inside its quotes
    int fields = 1000;                      // fields in a row
    qint64 fieldBytes = 16 * 1024;          // a field of a wanted column
    qint64 rows = 1000000;                  // rows handed to the handler (rows a filter skips are free)
    qint64 bytes = qint64(1) << 30;         // the table's bytes (unpacked, for a table in a zip)
    qint64 packedBytes = -1;                // the table's size inside its zip, -1 when it is not packed
    int packRatio = 100;                    // a packed table unpacks to at most this many times its size,
    qint64 packRatioFrom = 4 * 1024 * 1024; // checked once this many bytes are unpacked
};

// Rows whose field in the wanted column fails keep() are skipped before their other fields are read;
// a null keep keeps every row.
struct RowFilter {
    size_t wanted = 0;
    std::function<bool(QByteArrayView)> keep;
};

// Reads a table from a device, row by row: only the current row is held in memory. The header is
// the first row; a required column that is missing, a fault in the quoting, a limit passed or a row
// the handler rejects throws a FeedError naming fileName, the line and the column. A table without a
// header (empty, or blank lines only) is a fault too, unless mayBeEmpty: then it has no rows.
void readTable(const QString &fileName, QIODevice &device, const std::vector<Column> &columns,
               const RowHandler &handler, const Limits &limits = {}, const RowFilter &filter = {},
               bool mayBeEmpty = false);
// The same over bytes in memory.
void readTableBytes(const QString &fileName, const QByteArray &bytes, const std::vector<Column> &columns,
                    const RowHandler &handler, const Limits &limits = {}, const RowFilter &filter = {});

// Reads with every row through libcsv, as the reader did before it split lines itself: the reference
// the tests compare the fast reading with.
void readTableThroughLibcsvForTesting(const QString &fileName, const QByteArray &bytes,
                                      const std::vector<Column> &columns, const RowHandler &handler,
                                      const Limits &limits = {}, const RowFilter &filter = {});

} // namespace gtfs
