/*
 * Feeds byte strings to gtfs::readTableBytes and checks the rows handed to the callback, or the
 * FeedError thrown for a malformed table. Tests of good input go through readStops, which turns
 * each row into a ReadRow that can be compared and printed. The fault test calls the reader
 * directly, since it also has to read a field as an integer. Line numbers matter throughout,
 * because error messages are built on them.
 */
#include "TestSupport.h"
#include "gtfs/Table.h"

#include <gtest/gtest.h>

namespace {

using gtfs::Column;
using gtfs::FeedError;
using gtfs::Row;

// Holds the texts and the line on which the record starts, so that rows can be compared after the
// reader has returned.
struct ReadRow {
    qint64 line;
    QString id, name, zone;
    bool operator==(const ReadRow &) const = default;
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of ReadRow;
// a failed comparison then prints readable rows.
void PrintTo(const ReadRow &r, std::ostream *os)
{
    *os << r.line << ":" << r.id.toStdString() << "|" << r.name.toStdString() << "|" << r.zone.toStdString();
}

// The order of the column list sets the indexes 0, 1 and 2, whatever the order in the file. Only
// stop_id is required; a column or field that is absent reads as empty text.
std::vector<ReadRow> readStops(const QByteArray &bytes)
{
    std::vector<ReadRow> rows;
    gtfs::readTableBytes(
        QStringLiteral("stops.txt"), bytes, {{"stop_id", true}, {"stop_name", false}, {"zone_id", false}},
        [&](const Row &row) {
            rows.push_back({.line = row.line(), .id = row.text(0), .name = row.text(1), .zone = row.text(2)});
        });
    return rows;
}

// Five layouts must give the same two rows. Unknown columns are skipped, spaces around quoted
// header names are ignored, and the last row counts without a line end. If the byte-order mark
// stayed on the first header name, the required stop_id would not be found.
TEST(Table, ReadsColumnsByNameWhateverTheLayout)
{
    const std::vector<ReadRow> expected{{.line = 2, .id = "A", .name = "駅前", .zone = "Z1"},
                                        {.line = 3, .id = "B", .name = "本町, 一丁目", .zone = "Z2"}};
    struct Case {
        const char *label;
        QByteArray bytes;
    } cases[] = {
        {.label = "Plain", .bytes = "stop_id,stop_name,zone_id\nA,駅前,Z1\nB,\"本町, 一丁目\",Z2\n"},
        {.label = "OtherOrderUnknownColumns",
         .bytes = "zone_id,stop_desc,stop_name,stop_id,x\nZ1,d,駅前,A,\nZ2,e,\"本町, 一丁目\",B,\n"},
        {.label = "BomCrlf",
         .bytes = "\xEF\xBB\xBFstop_id,stop_name,zone_id\r\nA,駅前,Z1\r\nB,\"本町, 一丁目\",Z2\r\n"},
        {.label = "NoFinalLineEnd", .bytes = "stop_id,stop_name,zone_id\nA,駅前,Z1\nB,\"本町, 一丁目\",Z2"},
        {.label = "AllQuotedSpacedHeader",
         .bytes = "\"stop_id\", \"stop_name\" ,\"zone_id\"\n\"A\",\"駅前\",\"Z1\"\n\"B\",\"本町, "
                  "一丁目\",\"Z2\"\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(readStops(c.bytes), expected);
    }
}

TEST(Table, KeepsLineNumbersAcrossQuotedLineBreaksAndBlankLines)
{
    const QByteArray bytes = "stop_id,stop_name\nA,\"二行の\n\"\"名前\"\"\"\n\nB\nC,最後\n";
    const std::vector<ReadRow> expected{{.line = 2, .id = "A", .name = "二行の\n\"名前\"", .zone = ""},
                                        {.line = 5, .id = "B", .name = "", .zone = ""},
                                        {.line = 6, .id = "C", .name = "最後", .zone = ""}};
    EXPECT_EQ(readStops(bytes), expected);
}

TEST(Table, ReadsLargeInputInChunksWithTheRightLines)
{
    // More than one read chunk, with a quoted line break somewhere in the middle.
    QByteArray bytes = "stop_id,stop_name\n";
    for (int i = 0; i < 20000; ++i)
        bytes += (i == 2500 ? QByteArray("S2500,\"a\nb\"\n") : "S" + QByteArray::number(i) + ",名前\n");
    const std::vector<ReadRow> rows = readStops(bytes);
    // Guards the test itself: with shorter rows the input, now about 269,000 bytes, might no
    // longer span several chunks.
    ASSERT_GT(bytes.size(), 3 << 16);
    ASSERT_EQ(rows.size(), 20000u);
    EXPECT_EQ(rows[2499].line, 2501);
    EXPECT_EQ(rows[2500].name, QStringLiteral("a\nb"));
    EXPECT_EQ(rows[2501].line, 2504);
    EXPECT_EQ(rows[19999].id, QStringLiteral("S19999"));
    EXPECT_EQ(rows[19999].line, 20002);
}

// Columns are positions in the file, not indexes in the requested list: in NotAnInteger the field
// is requested as 1 but reported as 3. The row before it holds 12 and must pass. Empty input has
// no header and is reported at 1:1.
TEST(Table, NamesFileLineAndColumnOfEachFault)
{
    struct Case {
        const char *label;
        QByteArray bytes;
        QString error;
    } cases[] = {
        {.label = "UnclosedQuote",
         .bytes = "stop_id,stop_name\nA,ok\nB,\"駅前\n",
         .error = "stops.txt:3:2: 引用符 \" が閉じていません"},
        {.label = "QuoteInsideField",
         .bytes = "stop_id,stop_name\nA,ok\nB,\"駅\"前\n",
         .error = "stops.txt:3:2: 引用符 \" の使い方が正しくありません"},
        {.label = "MissingColumn",
         .bytes = "stop_name,zone_id\n駅,Z\n",
         .error = "stops.txt:1:3: 列 stop_id がありません"},
        {.label = "NotAnInteger",
         .bytes = "zone_id,stop_id,stop_name\nZ,A,12\nZ,B,x\n",
         .error = "stops.txt:3:3: 「x」は整数ではありません"},
        {.label = "InvalidUtf8",
         .bytes = "stop_id,stop_name\nA,ok\r\nB,\x82\xA0\r\n",
         .error = "stops.txt:3:2: UTF-8 として正しくない文字があります"},
        {.label = "Empty", .bytes = "", .error = "stops.txt:1:1: 見出しの行がありません"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        try {
            gtfs::readTableBytes(QStringLiteral("stops.txt"), c.bytes,
                                 {{"stop_id", true}, {"stop_name", false}}, [&](const Row &row) {
                                     // Wrapped in QByteArray to compare the characters, as == on
                                     // two char pointers would compare addresses. The other cases
                                     // have names that are no numbers, so they must not reach
                                     // integer.
                                     if (QByteArray(c.label) == "NotAnInteger")
                                         row.integer(1);
                                     row.text(1);
                                 });
            ADD_FAILURE() << "no error";
        } catch (const FeedError &e) {
            EXPECT_EQ(e.text(), c.error);
        }
    }
}

} // namespace
