#include "companion/Companion.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

struct LenCase {
    const char *text;
    qint32 bytes;
};

class LenBTest : public ::testing::TestWithParam<LenCase> {};

TEST_P(LenBTest, CountsCodePage932Bytes)
{
    EXPECT_EQ(LenB_ASCII(QString::fromUtf8(GetParam().text)), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LenBTest,
    ::testing::Values(LenCase{.text = "", .bytes = 0}, LenCase{.text = "abc", .bytes = 3},
                      LenCase{.text = "駅前", .bytes = 4}, LenCase{.text = "ｱｲ", .bytes = 2},
                      LenCase{.text = "a駅b", .bytes = 4}, LenCase{.text = "①～髙", .bytes = 6},
                      LenCase{.text = "\xF0\x9F\x98\x80", .bytes = 1}));

struct MidCase {
    const char *text;
    qint32 start;
    qint32 count;
    const char *expected;
};

class MidBTest : public ::testing::TestWithParam<MidCase> {};

TEST_P(MidBTest, TakesWholeCharactersOfTheByteRange)
{
    const MidCase &c = GetParam();
    EXPECT_EQ(MidB_ASCII(QString::fromUtf8(c.text), c.start, c.count), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, MidBTest,
    ::testing::Values(MidCase{.text = "駅前広場", .start = 1, .count = 2, .expected = "駅"},
                      MidCase{.text = "駅前広場", .start = 3, .count = 2, .expected = "前"},
                      MidCase{.text = "駅前広場", .start = 7, .count = 2, .expected = "場"},
                      MidCase{.text = "abcde", .start = 2, .count = 3, .expected = "bcd"},
                      // Past the end: fewer bytes, then nothing.
                      MidCase{.text = "abc", .start = 3, .count = 2, .expected = "c"},
                      MidCase{.text = "abc", .start = 4, .count = 2, .expected = ""},
                      MidCase{.text = "駅", .start = 3, .count = 2, .expected = ""},
                      // "a駅" is 61 89 77: the second chunk holds only the trail byte 0x77, which must
                      // not come back as "w"; the first holds only the lead byte.
                      MidCase{.text = "a駅", .start = 1, .count = 2, .expected = "a"},
                      MidCase{.text = "a駅", .start = 3, .count = 2, .expected = ""},
                      MidCase{.text = "a駅b", .start = 3, .count = 2, .expected = "b"},
                      MidCase{.text = "駅a", .start = 2, .count = 2, .expected = "a"},
                      MidCase{.text = "ｱ駅", .start = 1, .count = 2, .expected = "ｱ"},
                      MidCase{.text = "ｱ駅", .start = 2, .count = 2, .expected = "駅"},
                      // Positions before the text and empty counts give nothing.
                      MidCase{.text = "abc", .start = 0, .count = 2, .expected = ""},
                      MidCase{.text = "abc", .start = 1, .count = 0, .expected = ""},
                      MidCase{.text = "abc", .start = -3, .count = 5, .expected = ""}),
    [](const ::testing::TestParamInfo<MidCase> &p) { return "Case" + std::to_string(p.index); });

TEST(MidB, ChunksOfAMixedNameRebuildIt)
{
    // Chunks of two bytes over a name whose double-byte characters start on odd positions
    // lose only the characters they cut, and never produce stray single-byte characters.
    const QString name = QStringLiteral("1丁目駅");
    QString joined;
    const qint32 len = LenB_ASCII(name);
    for (qint32 k = 1; 2 * k - 1 <= len; ++k)
        joined += MidB_ASCII(name, 2 * k - 1, 2);
    EXPECT_EQ(joined, QStringLiteral("1"));
    EXPECT_EQ(MidB_ASCII(name, 2, len), QStringLiteral("丁目駅"));
}
