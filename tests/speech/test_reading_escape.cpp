// The reading table's file keeps every word it accepts: one that starts with "#" (which a line
// would otherwise make a comment) or with "\" (the escape itself) comes back from a save and a
// load unchanged, and the file says what a reader of it expects.
#include "speech/ReadingTable.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ReadingTableEscape, WordsStartingWithTheCommentMarkOrTheEscapeSurvive)
{
    struct Row {
        QString surface;
        QByteArray line; // as the file holds it
    };
    const std::vector<Row> rows = {
        {QStringLiteral("#1番のりば"), "\\#1番のりば\tイチバンノリバ\n"},
        {QStringLiteral("##"), "\\##\tイゲタ\n"},
        {QStringLiteral("\\東"), "\\\\東\tヒガシ\n"},
        {QStringLiteral("\\#"), "\\\\#\tシャープ\n"},
        {QStringLiteral("東#町"), "東#町\tヒガシマチ\n"},
        {QStringLiteral("東\\町"), "東\\町\tヒガシマチ\n"},
    };
    const QString path = testsupport::tempFolder() + QStringLiteral("/t.yomi");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line.toStdString());
        const QString kana = QString::fromUtf8(row.line.mid(row.line.indexOf('\t') + 1).chopped(1));
        ReadingTable table;
        ASSERT_EQ(table.setEntries({{row.surface, kana}}), 0);
        ASSERT_TRUE(table.save(path));
        EXPECT_TRUE(fileBytes(path).endsWith(row.line));
        ReadingTable loaded;
        ASSERT_EQ(loaded.load(path), ReadingTable::LoadResult::Loaded);
        EXPECT_EQ(loaded.entries(), table.entries());
        EXPECT_EQ(loaded.skippedLines(), 0);
    }

    // A line starting with "#" stays a comment; a backslash before anything else stays in the word.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("#東町\tヒガシマチ\n\\東町\tヒガシマチ\n");
    f.close();
    ReadingTable loaded;
    ASSERT_EQ(loaded.load(path), ReadingTable::LoadResult::Loaded);
    EXPECT_EQ(loaded.entries(),
              (QList<ReadingTable::Entry>{{QStringLiteral("\\東町"), QStringLiteral("ヒガシマチ")}}));
}

// A word holding a line break could not be written on one line: it is refused like one with a tab.
TEST(ReadingTableEscape, WordsWithLineBreaksAreRefused)
{
    ReadingTable table;
    EXPECT_EQ(table.setEntries({{QStringLiteral("東\n町"), QStringLiteral("ヒガシマチ")},
                                {QStringLiteral("東\r町"), QStringLiteral("ヒガシマチ")},
                                {QStringLiteral("東町"), QStringLiteral("ヒガシマチ")}}),
              2);
    EXPECT_EQ(table.entries().size(), 1);
}

} // namespace
