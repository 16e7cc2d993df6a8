/*
 * Keeps an ordered list of written forms with their kana and finds which one begins at a given
 * place in a text. Loading only splits lines into pairs; setEntries then decides what enters the
 * table, so a list from a file and one from a caller meet the same rules. Saving puts a backslash
 * before the words that loading would otherwise take for comments or escapes.
 */
#include "speech/ReadingTable.h"

#include "platform/Documents.h"
#include "platform/Files.h"
#include "platform/OwnFiles.h"

#include <QHash>
#include <QStringDecoder>

namespace {

// The ranges leave out U+30FB, the middle dot, as well as half-width katakana and kanji, so a
// reading holding one of these is refused.
bool isKana(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x3041 && u <= 0x3096) || (u >= 0x309D && u <= 0x309E) || (u >= 0x30A1 && u <= 0x30FA) ||
           (u >= 0x30FC && u <= 0x30FE);
}

} // namespace

QString ReadingTable::defaultPath()
{
    return platform::adoptOwnFile(QStringLiteral(".yomi"));
}

bool ReadingTable::isKanaReading(const QString &kana)
{
    // Stays false for an empty reading or one of spaces alone, which is refused too.
    bool any = false;
    for (QChar c : kana) {
        if (c == u' ' || c == u'\u3000')
            continue;
        if (!isKana(c))
            return false;
        any = true;
    }
    return any;
}

ReadingTable::LoadResult ReadingTable::load(const QString &path)
{
    // Cleared before the file is read, so each early return leaves an empty table and a zero
    // count.
    m_entries.clear();
    m_skipped = 0;
    const platform::DocumentBytes document = platform::readDocument(path, kMaxFileSize);
    if (document.status.absent())
        return LoadResult::Missing;
    if (!document.ok())
        return LoadResult::Damaged;
    QByteArray bytes = document.bytes;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(bytes);
    if (decode.hasError())
        return LoadResult::Damaged;
    QList<Entry> read;
    int skipped = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Tested before the backslash is taken off; otherwise "\#1" would become "#1" and be lost
        // as a comment.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // "\#" and "\\" at the start of a line stand for a word that starts with "#" or "\".
        if (line.startsWith(QLatin1String("\\#")) || line.startsWith(QLatin1String("\\\\")))
            line.remove(0, 1);
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // -1 means no tab and 0 an empty word. A second tab inside the reading is caught later,
        // since a tab is not kana.
        if (tab <= 0) {
            ++skipped;
            continue;
        }
        read.append({line.left(tab).trimmed(), line.mid(tab + 1).trimmed()});
    }
    // Adds both kinds of loss: one line without a tab and one with a kanji reading give 2.
    // Repeated words are not counted.
    m_skipped = skipped + setEntries(read);
    return LoadResult::Loaded;
}

int ReadingTable::setEntries(const QList<Entry> &entries)
{
    QList<Entry> kept;
    QHash<QString, qsizetype> where; // surface -> its index in kept
    int dropped = 0;
    for (const Entry &e : entries) {
        const QString surface = e.surface.trimmed();
        const QString kana = e.kana.trimmed();
        // A tab or a line break would split the entry's line in the file.
        if (surface.isEmpty() || surface.contains(QLatin1Char('\t')) || surface.contains(QLatin1Char('\n')) ||
            surface.contains(QLatin1Char('\r')) || !isKanaReading(kana)) {
            ++dropped;
            continue;
        }
        const auto found = where.constFind(surface);
        if (found != where.constEnd()) {
            // A=ア, B=イ, A=ウ ends as A=ウ, B=イ with 0 dropped.
            kept[*found].kana = kana;
            continue;
        }
        where.insert(surface, kept.size());
        kept.append({surface, kana});
    }
    // Assigned only after the loop, so a caller may pass the table's own entries().
    m_entries = kept;
    return dropped;
}

platform::WriteStatus ReadingTable::saveFile(const QString &path) const
{
    QString text =
        QStringLiteral("# 読み方の表（UTF-8）：1 行に 1 語。表記、タブ、読み（カタカナかひらがな）。\n");
    for (const Entry &e : m_entries) {
        if (e.surface.startsWith(QLatin1Char('#')) || e.surface.startsWith(QLatin1Char('\\')))
            text += QLatin1Char('\\');
        text += e.surface + QLatin1Char('\t') + e.kana + QLatin1Char('\n');
    }
    return platform::writeDocument(path, text.toUtf8());
}

// The pointer refers into m_entries and is good only until the table is next loaded or replaced.
const ReadingTable::Entry *ReadingTable::longestAt(const QString &text, qsizetype from) const
{
    const Entry *best = nullptr;
    const QStringView rest = QStringView(text).mid(from);
    for (const Entry &e : m_entries) {
        // With 東京 and 東京駅 in the table, 東京駅前 gives 東京駅 whichever is listed first.
        if ((!best || e.surface.size() > best->surface.size()) && rest.startsWith(e.surface))
            best = &e;
    }
    return best;
}
