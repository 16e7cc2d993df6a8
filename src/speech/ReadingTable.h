#pragma once

#include "platform/SafeWrite.h"

#include <QList>
#include <QString>

// The user's own readings: words (stop names, place names) and the kana they are said as,
// applied before the dictionary. Kept in a UTF-8 text file next to the program,
// "<program base name>.yomi": one word a line, the written form, a tab, and the reading in
// katakana or hiragana; lines starting with "#" and blank lines are ignored. A word that starts
// with "#" or "\" is written with a "\" before it ("\#1番のりば"), which reading takes off again.
class ReadingTable {
public:
    struct Entry {
        QString surface;
        QString kana;
        bool operator==(const Entry &) const = default;
    };

    // "<base name>.yomi" in the program's folder, or in the per-user configuration folder when
    // the program's folder cannot be written (platform::adoptOwnFile)
    static QString defaultPath();

    enum class LoadResult { Loaded, Missing, Damaged };
    // Reads path. A missing file leaves the table empty; an unreadable file, one that is not a
    // regular file, not UTF-8 or over kMaxFileSize is Damaged and leaves it empty too. Lines that
    // are not an entry are skipped and counted in skippedLines().
    LoadResult load(const QString &path);
    // Writes the whole table through platform::writeDocument; the status says why it failed.
    platform::WriteStatus saveFile(const QString &path) const;
    // The same; false when it could not be written.
    bool save(const QString &path) const { return saveFile(path).ok(); }

    static constexpr qint64 kMaxFileSize = 1 << 20;

    const QList<Entry> &entries() const { return m_entries; }
    // Replaces the entries; entries with an empty surface, one holding a tab or a line break, or
    // a reading that is not kana are dropped, a later entry for the same surface wins (in the
    // place of the first). Returns how many were dropped.
    int setEntries(const QList<Entry> &entries);
    int skippedLines() const { return m_skipped; }

    // The longest surface that starts text at from; nullptr when none does.
    const Entry *longestAt(const QString &text, qsizetype from) const;

    // True for a reading made only of kana, the long-vowel mark and spaces.
    static bool isKanaReading(const QString &kana);

    bool operator==(const ReadingTable &other) const { return m_entries == other.m_entries; }

private:
    QList<Entry> m_entries;
    int m_skipped = 0;
};
