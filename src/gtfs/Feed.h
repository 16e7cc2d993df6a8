#pragma once

// Where a feed's tables lie: a folder, or a .zip file read with libzip. In either, the tables may
// also sit inside one sub-folder. Tables are opened one at a time as streams; nothing is read whole.
// Each table is read within the limits limitsFor() gives it: a table past its size (or, in a zip, one
// recorded as unpacking past it or too far beyond its packed size) is refused before it is read, and
// the same limits are checked again while it streams.

#include "gtfs/Table.h"

#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;

namespace gtfs {

class Feed {
public:
    // Opens a folder or a .zip file; a FeedError (line 0) when it is neither or cannot be read.
    explicit Feed(const QString &path);
    ~Feed();
    Feed(const Feed &) = delete;
    Feed &operator=(const Feed &) = delete;

    const QString &path() const { return m_path; }
    // True when the feed holds the table ("stops.txt").
    bool has(const QString &table) const;
    // Reads a table row by row; a FeedError when a table that must exist is missing. An optional
    // table that is missing, or holds no header row, reads as having no rows. Rows the filter skips
    // never reach the handler.
    void read(const QString &table, const std::vector<Column> &columns, const RowHandler &handler,
              bool mustExist = true, const RowFilter &filter = {}) const;

    // The limits a table is read within: tighter for the tables whose rows an import keeps.
    static Limits limitsFor(const QString &table);
    // Every file that may belong to the feed at path, for keeping outputs off them: the zip itself,
    // or each regular file in the folder and in its sub-folders one level down. Links are left as
    // they are (the writer resolves them).
    static QStringList files(const QString &path);

private:
    std::unique_ptr<QIODevice> open(const QString &table, Limits &limits) const;

    QString m_path;
    QString m_folder; // the folder holding the tables, when the feed is a folder
    QString m_prefix; // the sub-folder inside the zip ("feed/"), or empty
    struct Zip;
    std::unique_ptr<Zip> m_zip;
};

} // namespace gtfs
