// The table reader's quoting and limits. Lines without quotes are split in place; every result is
// compared with the same table read with every row through libcsv, as the reader did before.

#include "TestSupport.h"
#include "gtfs/Table.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

using gtfs::Column;
using gtfs::FeedError;
using gtfs::Limits;
using gtfs::Row;
using gtfs::RowFilter;

// Only a is required: a header without it ends in the MissingColumn error below, while a table
// without b or c gives empty fields there.
const std::vector<Column> kColumns{{"a", true}, {"b", false}, {"c", false}};

// Each row as "line|a|b|c", or the error's text as the last entry.
using Reading = std::vector<QByteArray>;

// Both readers run through this one harness, so rows and errors take the same text form and can be
// compared directly. Rows handed over before an error stay in the list, which shows how far a
// reader got before it stopped.
template <typename Read>
Reading readWith(Read read, const QByteArray &bytes, const Limits &limits, const RowFilter &filter)
{
    Reading rows;
    try {
        read(
            QStringLiteral("t.txt"), bytes, kColumns,
            [&](const Row &row) {
                QByteArray r = QByteArray::number(row.line());
                for (size_t w = 0; w < kColumns.size(); ++w) {
                    // field() and view() give the same bytes.
                    EXPECT_EQ(QByteArrayView(row.field(w)), row.view(w));
                    // w counts in kColumns, not in the header: under the header c,b,a the row 1
                    // reads as 2|||1.
                    r += '|' + row.field(w);
                }
                rows.push_back(r);
            },
            limits, filter);
    } catch (const FeedError &e) {
        rows.push_back("error " + e.text().toUtf8());
    }
    return rows;
}

Reading fast(const QByteArray &bytes, const Limits &limits = {}, const RowFilter &filter = {})
{
    return readWith([](const QString &f, const QByteArray &b, const std::vector<Column> &c,
                       const gtfs::RowHandler &h, const Limits &l,
                       const RowFilter &r) { gtfs::readTableBytes(f, b, c, h, l, r); },
                    bytes, limits, filter);
}

Reading reference(const QByteArray &bytes, const Limits &limits = {}, const RowFilter &filter = {})
{
    return readWith([](const QString &f, const QByteArray &b, const std::vector<Column> &c,
                       const gtfs::RowHandler &h, const Limits &l,
                       const RowFilter &r) { gtfs::readTableThroughLibcsvForTesting(f, b, c, h, l, r); },
                    bytes, limits, filter);
}

TEST(TableQuoting, EachCaseReadsAsLibcsvReadsIt)
{
    // Both readers are held against rows written out here, since comparing them with one another
    // would miss a mistake they share.
    struct Case {
        const char *label;
        // A value with a NUL byte needs its length, or it would end at the NUL. In OtherBytesKept
        // the 12 counts 4 bytes of header and 8 of row.
        QByteArray bytes;
        Reading expected;
    } cases[] = {
        {"QuotedComma", "a,b,c\n1,\"x, y\",z\n", {"2|1|x, y|z"}},
        {"DoubledQuotes", "a,b\n1,\"say \"\"hi\"\"\"\n", {"2|1|say \"hi\"|"}},
        {"QuotedLineBreak", "a,b\n1,\"two\nlines\"\n2,x\n", {"2|1|two\nlines|", "4|2|x|"}},
        {"QuotedCrLfInside", "a,b\r\n1,\"x\r\ny\"\r\n2,z\r\n", {"2|1|x\r\ny|", "4|2|z|"}},
        {"CrLf", "a,b,c\r\n1,2,3\r\n4,5,6\r\n", {"2|1|2|3", "3|4|5|6"}},
        {"Bom",
         "\xEF\xBB\xBF"
         "a,b\n1,2\n",
         {"2|1|2|"}},
        {"BomQuotedHeader", "\xEF\xBB\xBF\"a\",\"b\"\n1,2\n", {"2|1|2|"}},
        {"SpacesAndTabsAroundFields", "a , b\t,c\n 1 ,\t2\t, 3 4 \n", {"2|1|2|3 4"}},
        {"SpacesOutsideQuotes", "a,b\n1, \"x\" \n", {"2|1|x|"}},
        {"SpacesInsideQuotesKept", "a,b\n1,\" x \"\n", {"2|1| x |"}},
        {"EmptyFieldsAndCommaRows", "a,b,c\n,,\n1,,3\n , \n", {"3|1||3"}},
        {"BlankAndWhitespaceLines", "\n  \na,b\n\n\t\n1,2\n\r\n", {"6|1|2|"}},
        {"NoFinalLineEnd", "a,b\n1,2", {"2|1|2|"}},
        {"NoFinalLineEndQuoted", "a,b\n1,\"2\"", {"2|1|2|"}},
        {"LoneCrEndsARow", "a,b\n1,2\r3,4\n", {"2|1|2|", "2|3|4|"}},
        {"CrCrLf", "a,b\n1,2\r\r\n3,4\n", {"2|1|2|", "3|3|4|"}},
        {"MoreFieldsThanHeader", "a,b\n1,2,3,4\n", {"2|1|2|"}},
        {"FewerFieldsThanHeader", "c,b,a\n1\n", {"2|||1"}},
        {"OtherBytesKept", QByteArray("a,b\n1,x\vy\0z\n", 12), {QByteArray("2|1|x\vy\0z|", 10)}},
        {"UnclosedQuote",
         "a,b\n1,ok\n2,\"open\n",
         {"2|1|ok|", "error t.txt:3:2: 引用符 \" が閉じていません"}},
        {"QuoteInsideUnquotedField",
         "a,b\n1,ok\n2,x\"y\"\n",
         {"2|1|ok|", "error t.txt:3:2: 引用符 \" の使い方が正しくありません"}},
        {"TextAfterClosingQuote",
         "a,b\n1,\"x\"y\n",
         {"error t.txt:2:2: 引用符 \" の使い方が正しくありません"}},
        {"MissingColumn", "b,c\n1,2\n", {"error t.txt:1:3: 列 a がありません"}},
        {"Empty", "", {"error t.txt:1:1: 見出しの行がありません"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(fast(c.bytes), c.expected);
        EXPECT_EQ(reference(c.bytes), c.expected);
    }
}

// Random tables over the bytes that matter to quoting, read both ways, with and without a filter.
TEST(TableQuoting, RandomTablesReadAsLibcsvReadsThem)
{
    QRandomGenerator random(20270103);
    // Comma, quote and line feed are listed twice, so each is drawn with chance 2 in 11 and
    // quoting errors are common; an error's text and place are then compared too. The braces add
    // no terminating NUL, so sizeof is the number of choices.
    const char alphabet[] = {'1', 'x', ',', ',', '"', '"', '\n', '\n', '\r', ' ', '\t'};
    const RowFilter onB{1, [](QByteArrayView b) { return b.isEmpty() || b.contains('1'); }};
    for (int i = 0; i < 3000; ++i) {
        QByteArray bytes = (i % 3 == 0) ? "\xEF\xBB\xBF"
                                          "a,b,c\n"
                                        : "a, \"b\",c\r\n";
        const int length = random.bounded(40);
        for (int k = 0; k < length; ++k)
            bytes += alphabet[random.bounded(static_cast<int>(sizeof alphabet))];
        SCOPED_TRACE(bytes.toHex().toStdString());
        ASSERT_EQ(fast(bytes), reference(bytes));
        ASSERT_EQ(fast(bytes, {}, onB), reference(bytes, {}, onB));
    }
}

// Quoted rows across the reader's buffer refills, many times over.
TEST(TableQuoting, LargeTablesWithQuotesReadAsLibcsvReadsThem)
{
    QRandomGenerator random(7);
    QByteArray bytes = "a,b,c\r\n";
    for (int i = 0; bytes.size() < 3 * 256 * 1024; ++i) {
        switch (random.bounded(4)) {
        case 0:
            // The b field holds a comma, a line break and a doubled quote, so a buffer can end in
            // the middle of a quoted field.
            bytes +=
                QByteArray::number(i) + ",\"q, " + QByteArray(random.bounded(2000), 'y') + "\n\"\"z\",c\r\n";
            break;
        case 1: bytes += QByteArray::number(i) + ", plain ,\t\r\n"; break;
        case 2: bytes += "\r\n"; break;
        default:
            bytes += QByteArray::number(i) + "," + QByteArray(random.bounded(5000), 'x') + ",\"c\"\n";
            break;
        }
    }
    const Reading rows = fast(bytes);
    // Two readings that were both empty or cut short would compare equal, so the count and the
    // last entry are checked first.
    EXPECT_GT(rows.size(), 500u);
    EXPECT_FALSE(rows.back().startsWith("error")) << rows.back().left(200).toStdString();
    EXPECT_EQ(rows, reference(bytes));
}

TEST(TableLimits, EachLimitStopsTheReadingAtItsLine)
{
    auto with = [](auto change) {
        Limits l;
        change(l);
        return l;
    };
    struct Case {
        const char *label;
        QByteArray bytes;
        Limits limits;
        Reading expected;
    } cases[] = {
        {"RowBytes",
         "a,b\n1,xxxx\n2," + QByteArray(60, 'x') + "\n",
         with([](Limits &l) { l.rowBytes = 40; }),
         {"2|1|xxxx|", "error t.txt:3: 行が長すぎます（40 バイトまで）"}},
        {"RowBytesOfTheLastLine",
         "a,b\n1," + QByteArray(60, 'x'),
         with([](Limits &l) { l.rowBytes = 40; }),
         {"error t.txt:2: 行が長すぎます（40 バイトまで）"}},
        {"RowBytesOverQuotedLines",
         "a,b\n1,ok\n2,\"" + QByteArray(50, '\n') + "\"\n",
         with([](Limits &l) { l.rowBytes = 40; }),
         {"2|1|ok|", "error t.txt:3: 行が長すぎます（40 バイトまで）"}},
        {"FieldsOfTheHeader",
         "a,b,c,d,e\n1\n",
         with([](Limits &l) { l.fields = 4; }),
         {"error t.txt:1: 欄が多すぎます（4 欄まで）"}},
        {"FieldsOfARow",
         "a,b\n1,2\n3,4,,,,\n",
         with([](Limits &l) { l.fields = 4; }),
         {"2|1|2|", "error t.txt:3: 欄が多すぎます（4 欄まで）"}},
        {"FieldsOfARowOfCommasOnly",
         "a,b\n1,2\n,,,,\n3,4\n",
         with([](Limits &l) { l.fields = 4; }),
         {"2|1|2|", "error t.txt:3: 欄が多すぎます（4 欄まで）"}},
        {"FieldsOfAQuotedRow",
         "a,b\n1,2\n3,\"4\",,,,\n",
         with([](Limits &l) { l.fields = 4; }),
         {"2|1|2|", "error t.txt:3: 欄が多すぎます（4 欄まで）"}},
        {"Rows",
         "a\n1\n\n2\n3\n",
         with([](Limits &l) { l.rows = 2; }),
         {"2|1||", "4|2||", "error t.txt:5: 行が多すぎます（2 行まで）"}},
        {"Bytes",
         "a\n" + QByteArray(600 * 1024, '\n') + "1\n",
         with([](Limits &l) { l.bytes = 300 * 1024; }),
         {"error t.txt:262144: 表が大きすぎます（307200 バイトまで）"}},
        {"PackRatio",
         "a\n1\n" + QByteArray(600 * 1024, '\n'),
         with([](Limits &l) {
             l.packedBytes = 2000;
             l.packRatio = 100;
             l.packRatioFrom = 300 * 1024; // past the first refill
         }),
         {"2|1||",
          "error t.txt:262143: zip の中の 2000 バイトから 100 倍を超えて展開されます（爆弾とみなしました）"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(fast(c.bytes, c.limits), c.expected);
        EXPECT_EQ(reference(c.bytes, c.limits), c.expected);
    }
}

TEST(TableLimits, RowsAFilterSkipsAreNotCounted)
{
    Limits limits;
    limits.rows = 2;
    QByteArray bytes = "a,b\n";
    for (int i = 0; i < 1000; ++i)
        bytes += QByteArray::number(i) + (i % 400 == 0 ? ",keep\n" : ",\"other\"\n");
    const RowFilter keep{1, [](QByteArrayView b) { return b == "keep"; }};
    const Reading expected{"2|0|keep|", "402|400|keep|", "error t.txt:802: 行が多すぎます（2 行まで）"};
    EXPECT_EQ(fast(bytes, limits, keep), expected);
    EXPECT_EQ(reference(bytes, limits, keep), expected);
    // A table without the filter's column has an empty field there in every row.
    const RowFilter nonEmpty{2, [](QByteArrayView c) { return !c.isEmpty(); }};
    // An empty Reading also means that no error was raised, since that would be an entry.
    EXPECT_EQ(fast("a,b\n1,2\n", {}, nonEmpty), Reading{});
}

} // namespace
