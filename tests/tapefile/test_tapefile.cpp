// The announcement file: the reader's field rules, the finder, and the writer read back.

#include "TestSupport.h"
#include "platform/Cp932.h"
#include "tapefile/TapeFile.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// ---- The file's field rules, as bytes in and records out.

struct FileCase {
    // The case name becomes the end of the test's name through the lambda that closes the table.
    // GoogleTest accepts only ASCII letters, digits and underscores there, and two cases may not
    // share a name.
    const char *name;
    // Goes through code page 932 before the reader sees it, so a case can only use characters that
    // page holds. Text in UTF-8 has its own test below.
    QString text;
    bool ok;
    // Counts the lines of the file, not the records: "a,1", "2" and "b,0,0" on three lines give 3
    // here but two records.
    qint32 count;
    // The records finished before the reader stopped. With ok false the earlier ones are still
    // handed back, and the one that broke off is left out.
    QVector<TapeLine> lines;
};

// Needs no state of its own. The instantiated suite is registered as Cases/TapeFileRead, so the
// plain TEST further down can use the same name without clashing with this class.
class TapeFileRead : public ::testing::TestWithParam<FileCase> {};

TEST_P(TapeFileRead, FieldRules)
{
    const FileCase &c = GetParam();
    const tapefile::ReadResult r = tapefile::read(platform::toCp932(c.text));
    // All three are EXPECT, so a case whose ok is wrong still reports its count and its records.
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(r.lines, c.lines);
}

// Holds an ideographic comma, which takes two bytes in code page 932 and does not separate fields.
// The reader is given it in quotes and the writer must leave it bare.
const QString kJi = QStringLiteral("次は、市役所前です。");

// The line count sets how many records are wanted. "a,1,2" followed by a blank line asks for two,
// finds nothing for the second and fails; "a,1,2,b,0,0" on one line fails because fields remain
// after the single record. Numbers are 16-bit: -32768 and 32767 pass, while 32768 ends the reading
// and keeps only the record before it. An empty number reads as 0, but an empty file is a failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, TapeFileRead,
    ::testing::Values(FileCase{.name = "plain",
                               .text = QStringLiteral("駅前です,1,2\r\n終点です,0,3\r\n"),
                               .ok = true,
                               .count = 2,
                               .lines = {{QStringLiteral("駅前です"), 1, 2},
                                         {QStringLiteral("終点です"), 0, 3}}},
                      FileCase{.name = "quoted_comma",
                               .text = QStringLiteral("\"次は、市役所前です。\",0,1\r\n"),
                               .ok = true,
                               .count = 1,
                               .lines = {{kJi, 0, 1}}},
                      FileCase{.name = "leading_spaces",
                               .text = QStringLiteral("  a,  1,   2\r\n"),
                               .ok = true,
                               .count = 1,
                               .lines = {{QStringLiteral("a"), 1, 2}}},
                      FileCase{.name = "no_final_line_end",
                               .text = QStringLiteral("a,1,2\r\nb,0,0"),
                               .ok = true,
                               .count = 2,
                               .lines = {{QStringLiteral("a"), 1, 2}, {QStringLiteral("b"), 0, 0}}},
                      FileCase{.name = "empty_numeric_reads_zero",
                               .text = QStringLiteral("a,,\r\n"),
                               .ok = true,
                               .count = 1,
                               .lines = {{QStringLiteral("a"), 0, 0}}},
                      // A short line takes its missing field from the next line; the record count then falls
                      // short of the line count, which is fine.
                      FileCase{.name = "short_line_pulls_next",
                               .text = QStringLiteral("a,1\r\n2\r\nb,0,0\r\n"),
                               .ok = true,
                               .count = 3,
                               .lines = {{QStringLiteral("a"), 1, 2}, {QStringLiteral("b"), 0, 0}}},
                      // Extra fields start the next record.
                      FileCase{.name = "extra_field_starts_next_record",
                               .text = QStringLiteral("a,1,2,b\r\n0,3\r\n"),
                               .ok = true,
                               .count = 2,
                               .lines = {{QStringLiteral("a"), 1, 2}, {QStringLiteral("b"), 0, 3}}},
                      FileCase{.name = "more_records_than_lines",
                               .text = QStringLiteral("a,1,2,b,0,0\r\n"),
                               .ok = false,
                               .count = 1,
                               .lines = {{QStringLiteral("a"), 1, 2}}},
                      FileCase{.name = "numeric_out_of_range",
                               .text = QStringLiteral("a,1,2\r\nb,32768,0\r\n"),
                               .ok = false,
                               .count = 2,
                               .lines = {{QStringLiteral("a"), 1, 2}}},
                      FileCase{.name = "numeric_not_a_number",
                               .text = QStringLiteral("a,x,2\r\n"),
                               .ok = false,
                               .count = 1,
                               .lines = {}},
                      FileCase{.name = "numeric_limits",
                               .text = QStringLiteral("a,-32768,32767\r\n"),
                               .ok = true,
                               .count = 1,
                               .lines = {{QStringLiteral("a"), -32768, 32767}}},
                      FileCase{.name = "last_record_past_end",
                               .text = QStringLiteral("a,1,2\r\nb,1"),
                               .ok = false,
                               .count = 2,
                               .lines = {{QStringLiteral("a"), 1, 2}}},
                      FileCase{.name = "trailing_blank_line",
                               .text = QStringLiteral("a,1,2\r\n\r\n"),
                               .ok = false,
                               .count = 2,
                               .lines = {{QStringLiteral("a"), 1, 2}}},
                      FileCase{.name = "empty_file", .text = QString(), .ok = false, .count = 0, .lines = {}},
                      FileCase{.name = "unix_line_ends",
                               .text = QStringLiteral("a,1,2\nb,0,1\n"),
                               .ok = true,
                               .count = 2,
                               .lines = {{QStringLiteral("a"), 1, 2}, {QStringLiteral("b"), 0, 1}}}),
    [](const auto &p) { return std::string(p.param.name); });

TEST(TapeFileRead, Utf8WithByteOrderMark)
{
    // The three leading bytes are the UTF-8 byte order mark, which makes the reader take the rest
    // as UTF-8 instead of code page 932. They must not end up in the sentence, or the comparison
    // with kJi fails.
    const tapefile::ReadResult r = tapefile::read(QByteArray("\xEF\xBB\xBF") + kJi.toUtf8() + ",1,0\r\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.lines.value(0).Text, kJi);
}

// The folder fills step by step: no file, then one under another letter case, then the exact name
// beside it. The last step needs both files to exist side by side, so the test depends on a file
// system that tells letter case apart.
TEST(TapeFileFind, ExactNameFirstThenAnyLetterCase)
{
    // The slash belongs to the folder here, because the results are compared as plain strings made
    // of dir and the file name.
    const QString dir = testsupport::tempFolder() + QLatin1Char('/');
    // The file is left empty and closes when the lambda ends. A failed ASSERT in here leaves only
    // the lambda; the test goes on with the failure recorded.
    auto touch = [&](const QString &name) {
        QFile f(dir + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    // With nothing there the finder still returns the lower-case path, so a result does not prove
    // that the file exists.
    EXPECT_EQ(tapefile::findFile(dir, QStringLiteral("123")), dir + QStringLiteral("123tp.csv"));
    touch(QStringLiteral("123Tp.csv"));
    EXPECT_EQ(tapefile::findFile(dir, QStringLiteral("123")), dir + QStringLiteral("123Tp.csv"));
    touch(QStringLiteral("123tp.csv"));
    EXPECT_EQ(tapefile::findFile(dir, QStringLiteral("123")), dir + QStringLiteral("123tp.csv"));
}

// Whatever stands under another letter case that is not a regular file is never offered.
TEST(TapeFileFind, OffersOnlyRegularFiles)
{
    for (const testsupport::NotADocument kind : testsupport::kNotDocuments) {
        const QString dir = testsupport::tempFolder() + QLatin1Char('/');
        // Must stop the test on failure: with nothing standing at 8TP.csv the check below would
        // pass without testing anything.
        ASSERT_TRUE(testsupport::makeNotADocument(kind, dir + QStringLiteral("8TP.csv")))
            << testsupport::nameOf(kind);
        // The same answer as for an empty folder. A regular file under such a name would have been
        // returned with its own letter case.
        EXPECT_EQ(tapefile::findFile(dir, QStringLiteral("8")), dir + QStringLiteral("8tp.csv"))
            << testsupport::nameOf(kind);
    }
}

// ---- The writer.

struct WriteCase {
    const char *name;
    QVector<TapeLine> lines;
    QString bytes;              // the file, as text before code page 932
    // Differs from lines only where the writer has to replace characters.
    QVector<TapeLine> readBack; // what the reader gives back
};

class TapeFileWrite : public ::testing::TestWithParam<WriteCase> {};

// The bytes written, and the reader giving back each record: the writer and the reader agree.
TEST_P(TapeFileWrite, BytesAndReadBack)
{
    const WriteCase &c = GetParam();
    const QByteArray bytes = tapefile::write(c.lines);
    // Compares raw bytes, which pins the CR LF ends and the choice of quotes; reading back alone
    // would accept other spellings of the same records.
    EXPECT_EQ(bytes, platform::toCp932(c.bytes));
    const tapefile::ReadResult r = tapefile::read(bytes);
    // No records give an empty file, and the reader reports an empty file as not ok.
    EXPECT_EQ(r.ok, !c.lines.isEmpty());
    // One line per record holds because line ends inside a sentence are replaced before writing.
    EXPECT_EQ(r.count, c.lines.size());
    EXPECT_EQ(r.lines, c.readBack);
}

// Replacement comes before the decision to quote. In the sentence with CR LF both characters turn
// into a space, giving two, and its ASCII comma then calls for quotes; the leading tab turns into
// a space, which calls for quotes too. A trailing space needs none.
INSTANTIATE_TEST_SUITE_P(
    Cases, TapeFileWrite,
    ::testing::Values(
        WriteCase{.name = "plain",
                  .lines = {{QStringLiteral("駅前です"), 0, 1}, {QStringLiteral("終点です"), 1, 2}},
                  .bytes = QStringLiteral("駅前です,0,1\r\n終点です,1,2\r\n"),
                  .readBack = {{QStringLiteral("駅前です"), 0, 1}, {QStringLiteral("終点です"), 1, 2}}},
        // The ideographic comma is no delimiter.
        WriteCase{.name = "ideographic_comma_bare",
                  .lines = {{kJi, 1, 2}},
                  .bytes = QStringLiteral("次は、市役所前です。,1,2\r\n"),
                  .readBack = {{kJi, 1, 2}}},
        WriteCase{.name = "ascii_comma_quoted",
                  .lines = {{QStringLiteral("北町, 西"), 1, 2}},
                  .bytes = QStringLiteral("\"北町, 西\",1,2\r\n"),
                  .readBack = {{QStringLiteral("北町, 西"), 1, 2}}},
        // The reader skips leading spaces of a field; in quotes they stay.
        WriteCase{.name = "leading_space_quoted",
                  .lines = {{QStringLiteral("  次は"), 0, 0}, {QStringLiteral("駅 "), 0, 0}},
                  .bytes = QStringLiteral("\"  次は\",0,0\r\n駅 ,0,0\r\n"),
                  .readBack = {{QStringLiteral("  次は"), 0, 0}, {QStringLiteral("駅 "), 0, 0}}},
        WriteCase{.name = "empty_sentence",
                  .lines = {{QString(), 1, 0}},
                  .bytes = QStringLiteral(",1,0\r\n"),
                  .readBack = {{QString(), 1, 0}}},
        WriteCase{.name = "flag_limits",
                  .lines = {{QStringLiteral("a"), -32768, 32767}},
                  .bytes = QStringLiteral("a,-32768,32767\r\n"),
                  .readBack = {{QStringLiteral("a"), -32768, 32767}}},
        // A double quote would end a quoted sentence, a line end the record; a tab becomes a space
        // like the other control characters, and a leading one is then quoted.
        WriteCase{.name = "quote_and_control_characters_replaced",
                  .lines = {{QStringLiteral("\"東\"口,\r\n前"), 1, 2}, {QStringLiteral("\t駅"), 0, 0}},
                  .bytes = QStringLiteral("\"”東”口,  前\",1,2\r\n\" 駅\",0,0\r\n"),
                  .readBack = {{QStringLiteral("”東”口,  前"), 1, 2}, {QStringLiteral(" 駅"), 0, 0}}},
        WriteCase{.name = "no_lines", .lines = {}, .bytes = QString(), .readBack = {}}),
    [](const auto &p) { return std::string(p.param.name); });

} // namespace
