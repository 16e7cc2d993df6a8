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

INSTANTIATE_TEST_SUITE_P(Texts, LenBTest,
                         ::testing::Values(LenCase{"", 0}, LenCase{"abc", 3}, LenCase{"駅前", 4},
                                           LenCase{"ｱｲ", 2}, LenCase{"a駅b", 4}, LenCase{"①～髙", 6},
                                           LenCase{"\xF0\x9F\x98\x80", 1}));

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
    ::testing::Values(MidCase{"駅前広場", 1, 2, "駅"}, MidCase{"駅前広場", 3, 2, "前"},
                      MidCase{"駅前広場", 7, 2, "場"}, MidCase{"abcde", 2, 3, "bcd"},
                      // Past the end: fewer bytes, then nothing.
                      MidCase{"abc", 3, 2, "c"}, MidCase{"abc", 4, 2, ""}, MidCase{"駅", 3, 2, ""},
                      // "a駅" is 61 89 77: the second chunk holds only the trail byte 0x77, which must
                      // not come back as "w"; the first holds only the lead byte.
                      MidCase{"a駅", 1, 2, "a"}, MidCase{"a駅", 3, 2, ""}, MidCase{"a駅b", 3, 2, "b"},
                      MidCase{"駅a", 2, 2, "a"}, MidCase{"ｱ駅", 1, 2, "ｱ"}, MidCase{"ｱ駅", 2, 2, "駅"},
                      // Positions before the text and empty counts give nothing.
                      MidCase{"abc", 0, 2, ""}, MidCase{"abc", 1, 0, ""}, MidCase{"abc", -3, 5, ""}),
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
