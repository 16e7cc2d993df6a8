/*
 * Checks the reader of run files, from single times and key names up to whole texts and a file
 * that does not exist. Two tables drive most of it: one pairs time texts with milliseconds or a
 * refusal, the other pairs faulty runs with the line, column and wording of their error. The
 * remaining tests read valid runs and look at the presses and end time that come out. Failures are
 * expected as returned values, with a reason, not as exceptions.
 */
#include "run/RunFile.h"

#include <gtest/gtest.h>

#include <QKeySequence>

namespace {

struct TimeRow {
    const char *name;
    const char *text;
    qint64 ms; // -1: refused
};

// The rows fix the grammar: fields after the first have two digits and stay below 60, a fraction
// has one to three digits, and exactly 24 hours is the largest time. For example, 1:02:03.25 is
// 3600000 + 120000 + 3000 + 250 = 3723250 ms. The twenty-digit row must be refused, not wrapped
// round to a small number.
const TimeRow kTimes[] = {
    {"WholeSeconds", "12", 12000},
    {"FractionOfSeconds", "12.5", 12500},
    {"Milliseconds", "0.125", 125},
    {"MinutesAndSeconds", "1:05", 65000},
    {"MinutesWithAFraction", "0:06.5", 6500},
    {"LeadingZeroMinutes", "01:05.25", 65250},
    {"HoursMinutesSeconds", "1:02:03.25", 3723250},
    {"ADay", "24:00:00", 86400000},
    {"PastADay", "24:00:00.001", -1},
    {"FourFractionDigits", "1.2345", -1},
    {"OneDigitSeconds", "1:5", -1},
    {"SixtySeconds", "1:60", -1},
    {"OneDigitMinutesWithHours", "1:2:03", -1},
    {"SixtyMinutes", "1:60:00", -1},
    {"Negative", "-1", -1},
    {"EmptyFraction", "1.", -1},
    {"Letters", "1m", -1},
    {"HugeNumber", "99999999999999999999", -1},
};

class TimeTable : public ::testing::TestWithParam<TimeRow> {};

// Runs once per row. A refusal has to come with a reason, and an accepted time must also survive
// being formatted and parsed again.
TEST_P(TimeTable, ReadsOrRefuses)
{
    const TimeRow &row = GetParam();
    QString why;
    const std::optional<qint64> ms = run::parseTime(QString::fromUtf8(row.text), &why);
    if (row.ms < 0) {
        // The streamed *ms is evaluated only when the check fails, which is when ms holds a value.
        EXPECT_FALSE(ms.has_value()) << *ms;
        EXPECT_FALSE(why.isEmpty());
    } else {
        ASSERT_TRUE(ms.has_value()) << why.toStdString();
        EXPECT_EQ(*ms, row.ms);
        // What formatTime writes reads back the same.
        EXPECT_EQ(run::parseTime(run::formatTime(*ms)), row.ms) << run::formatTime(*ms).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(RunFile, TimeTable, ::testing::ValuesIn(kTimes),
                         [](const auto &row) { return std::string(row.param.name); });

// Lines and columns count from 1, with the column pointing at the offending word.
struct ErrorRow {
    const char *name;
    const char *text;
    int line;
    int column;
    const char *says; // part of the message
};

const ErrorRow kErrors[] = {
    {"UnknownKey", "0:00 R 1 Enterr\n", 1, 10, "Enterr"},
    {"KeyInTheWrongCase", "0:00 enter\n", 1, 6, "enter"},
    {"TimeGoesBack", "0:20 A\n0:10 A\n", 2, 1, "0:20"},
    {"BadTimeIndented", "# first\n  1:5 A\n", 2, 3, "1:5"},
    {"TimeWithoutKeys", "0:05\n", 1, 5, "end"},
    {"LineAfterEnd", "0:05 end\n0:06 A\n", 2, 1, "end"},
    {"WordsAfterEnd", "0:05 end A\n", 1, 10, "end"},
    {"EndAmongKeys", "0:05 A end\n", 1, 8, "end"},
    {"EndBeforeTheLastPress", "0:10 A\n0:05 end\n", 2, 1, "0:10"},
    {"ControlCharacter", "0:05 A\x01\n", 1, 7, "制御"},
    {"NotUtf8", "0:05 \xff\n", 1, 1, "UTF-8"},
    {"KeyWithModifierName", "1 Ctrl\n", 1, 3, "Ctrl"},
};

class ErrorTable : public ::testing::TestWithParam<ErrorRow> {};

TEST_P(ErrorTable, NamesTheLineAndColumn)
{
    const ErrorRow &row = GetParam();
    const run::ReadResult result = run::parseRun(QByteArray(row.text));
    // Exactly one error is required, so a faulty line must not set off further messages. It is an
    // ASSERT because first() needs an element.
    ASSERT_EQ(result.errors.size(), 1);
    const run::RunError &e = result.errors.first();
    EXPECT_EQ(e.line, row.line);
    EXPECT_EQ(e.column, row.column);
    EXPECT_TRUE(e.message.contains(QString::fromUtf8(row.says))) << e.message.toStdString();
    EXPECT_EQ(e.format(QStringLiteral("run.txt")),
              QStringLiteral("run.txt:%1:%2: %3").arg(row.line).arg(row.column).arg(e.message));
}

INSTANTIATE_TEST_SUITE_P(RunFile, ErrorTable, ::testing::ValuesIn(kErrors),
                         [](const auto &row) { return std::string(row.param.name); });

// Puts the permitted variations into one text: a byte order mark, both kinds of line ending, a
// tab, runs of spaces, blank lines, comments on their own or after keys, and a comment after the
// end.
TEST(RunFile, ReadsTheExampleRun)
{
    const run::ReadResult result = run::parseRun(QByteArray("\xEF\xBB\xBF# route 57 from its first stop\r\n"
                                                            "0:00     R 5 7 S 1 Enter\r\n"
                                                            "0:06.5   A   # greeting\n"
                                                            "\n"
                                                            "0:20\tRight A\n"
                                                            "0:20 Space\n"
                                                            "1:02:03.25 Right\n"
                                                            "1:03:00  end\n"
                                                            "# done\n"));
    // As a streamed message, errors.first() runs only if the check fails, when the list has an
    // entry.
    ASSERT_TRUE(result.ok()) << result.errors.first().format(QStringLiteral("run")).toStdString();
    const QList<run::Press> &p = result.run.presses;
    ASSERT_EQ(p.size(), 5);
    EXPECT_EQ(p[0].atMs, 0);
    // "Enter" in a run means Qt::Key_Return, not the keypad's Qt::Key_Enter.
    EXPECT_EQ(p[0].keys, (QList<int>{Qt::Key_R, Qt::Key_5, Qt::Key_7, Qt::Key_S, Qt::Key_1, Qt::Key_Return}));
    EXPECT_EQ(p[0].line, 2);
    EXPECT_EQ(p[1].atMs, 6500);
    EXPECT_EQ(p[1].keys, QList<int>{Qt::Key_A});
    EXPECT_EQ(p[2].atMs, 20000);
    EXPECT_EQ(p[2].keys, (QList<int>{Qt::Key_Right, Qt::Key_A}));
    // Two lines may carry the same time; they stay separate presses in file order.
    EXPECT_EQ(p[3].atMs, 20000);
    EXPECT_EQ(p[4].atMs, 3723250);
    ASSERT_TRUE(result.run.endMs.has_value());
    // 1:03:00 is 3600 s + 180 s = 3780 s.
    EXPECT_EQ(*result.run.endMs, 3780000);
}

TEST(RunFile, EveryLineIsCheckedAndARunWithoutEndHasNone)
{
    const run::ReadResult result = run::parseRun(QByteArray("0:01 X\n0:02 A\n0:03 Y\n"));
    ASSERT_EQ(result.errors.size(), 2);
    EXPECT_EQ(result.errors[0].line, 1);
    EXPECT_EQ(result.errors[1].line, 3);
    const run::ReadResult good = run::parseRun(QByteArray("0:02 A\n"));
    ASSERT_TRUE(good.ok());
    EXPECT_FALSE(good.run.endMs.has_value());
}

TEST(RunFile, EveryKeyNameIsAKeyOfTheBoard)
{
    const char *const names[] = {"0", "1",  "2",  "3",     "4",     "5",     "6",    "7", "8",
                                 "9", "R",  "S",  "Enter", "Right", "Space", "Left", "C", "Delete",
                                 "N", "F5", "F6", "F7",    "A",     "Z",     "Esc"};
    // With equal sizes and each listed name accepted below, a key added to the reader fails here
    // until it is added to this list.
    ASSERT_EQ(run::keyNames().size(), int(std::size(names)));
    for (const char *name : names) {
        const std::optional<int> key = run::keyOfName(QString::fromLatin1(name));
        ASSERT_TRUE(key.has_value()) << name;
        // The name is what Qt itself calls the key, but for two spelt out in full.
        QString qtName = QKeySequence(*key).toString();
        if (qtName == QLatin1String("Return"))
            qtName = QStringLiteral("Enter");
        if (qtName == QLatin1String("Del"))
            qtName = QStringLiteral("Delete");
        // QKeySequence gives its portable names by default, so the comparison does not depend on
        // the user's language.
        EXPECT_EQ(qtName, QLatin1String(name));
    }
    // "end" closes a run, so it must not be taken for a key.
    EXPECT_FALSE(run::keyOfName(QStringLiteral("end")).has_value());
}

TEST(RunFile, AMissingFileIsOneError)
{
    const run::ReadResult result = run::readRunFile(QStringLiteral("/nonexistent/run.txt"));
    ASSERT_EQ(result.errors.size(), 1);
    // With no line to point at, the path is followed directly by a colon and a space, without the
    // line and column of other errors.
    EXPECT_TRUE(result.errors.first()
                    .format(QStringLiteral("/nonexistent/run.txt"))
                    .startsWith(QStringLiteral("/nonexistent/run.txt: ")));
}

} // namespace
