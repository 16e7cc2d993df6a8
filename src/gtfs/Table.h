#pragma once

// Tables of a transit feed (comma-separated text with a header row), read row by row with libcsv.
// Columns are found by their header names, so their order does not matter and unknown columns are
// skipped. A byte-order mark, CR LF or LF line ends and quoted fields are all accepted.

#include <QByteArray>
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
    qint64 line() const { return m_line; }
    int column() const { return m_column; }
    const QString &message() const { return m_message; }
    // "file:line:column: message", or "file: message" for line 0.
    QString text() const;

private:
    QString m_file;
    qint64 m_line = 0;
    int m_column = 0;
    QString m_message;
};

// One data row, seen through the columns asked for.
class Row {
public:
    // The field of the i-th wanted column; empty when the table has no such column or the row ends
    // before it.
    const QByteArray &field(size_t wanted) const;
    // True when the table has the i-th wanted column.
    bool has(size_t wanted) const;
    // The field as UTF-8 text; a FeedError at this field when its bytes are not valid UTF-8.
    QString text(size_t wanted) const;
    // The field as an integer (an empty field gives fallback); a FeedError when it is not one.
    qint64 integer(size_t wanted, qint64 fallback = 0) const;
    // The field as a decimal number (an empty field gives fallback); a FeedError when it is not one.
    double number(size_t wanted, double fallback = 0) const;
    qint64 line() const { return m_line; }
    // The 1-based column of the i-th wanted column in this table (0 when the table has none).
    int column(size_t wanted) const;
    // Throws a FeedError at the field of the i-th wanted column.
    [[noreturn]] void fail(size_t wanted, const QString &message) const;

private:
    friend class TableParser;
    const QString *m_file = nullptr;
    const std::vector<int> *m_index = nullptr; // wanted column -> field position, -1 when absent
    const std::vector<QByteArray> *m_fields = nullptr;
    qint64 m_line = 0;
};

// Called for each data row; blank lines are skipped.
using RowHandler = std::function<void(const Row &)>;

struct Column {
    QByteArray name;
    bool required = false;
};

// Reads a table from a device, row by row: only the current row is held in memory. The header is
// the first row; a required column that is missing, a fault in the quoting or a row the handler
// rejects throws a FeedError naming fileName, the line and the column.
void readTable(const QString &fileName, QIODevice &device, const std::vector<Column> &columns,
               const RowHandler &handler);
// The same over bytes in memory.
void readTableBytes(const QString &fileName, const QByteArray &bytes, const std::vector<Column> &columns,
                    const RowHandler &handler);

} // namespace gtfs
