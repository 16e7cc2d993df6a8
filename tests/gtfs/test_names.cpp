// Names made fit for code page 932 in one pass: what is kept, what becomes a space or 〓, and how
// the replacements are listed and counted.

#include "TestSupport.h"
#include "gtfs/Names.h"

#include <gtest/gtest.h>

namespace {

TEST(Names, EachKindOfCharacter)
{
    struct Case {
        const char *label;
        QString text;
        QString fit;
        QStringList replaced;
    } cases[] = {
        {"AsciiAndCodePage932", QStringLiteral("A-1 髙島〜駅 ①ｱ"), QStringLiteral("A-1 髙島〜駅 ①ｱ"), {}},
        {"ControlCharacters",
         QStringLiteral("a\tb\nc\x7f"
                        "d"),
         QStringLiteral("a b c d"),
         {}},
        {"OutsideOnePlane",
         QStringLiteral("한국"),
         QStringLiteral("〓〓"),
         {QStringLiteral("한"), QStringLiteral("국")}},
        {"SurrogatePairIsOneCharacter",
         QStringLiteral("𠮷野"),
         QStringLiteral("〓野"),
         {QStringLiteral("𠮷")}},
        {"Empty", QString(), QString(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        gtfs::ImportResult result;
        EXPECT_EQ(gtfs::forCp932(c.text, QStringLiteral("停留所 1 の名前"), result), c.fit);
        QStringList replaced;
        for (const gtfs::Replacement &r : result.replacements) {
            replaced << r.character;
            EXPECT_EQ(r.where, QStringLiteral("停留所 1 の名前"));
        }
        EXPECT_EQ(replaced, c.replaced);
        EXPECT_EQ(result.replacedCount, c.replaced.size());
    }
}

// A long name of such characters: every one replaced and counted, the first twenty listed, in order.
TEST(Names, ManyReplacementsAreCountedAndTheFirstListed)
{
    QString text;
    for (int i = 0; i < 32000; ++i)
        text += QChar(0xAC00 + i % 100) + QStringLiteral("駅");
    gtfs::ImportResult result;
    const QString fit = gtfs::forCp932(text, QStringLiteral("放送 3"), result);
    EXPECT_EQ(fit, QStringLiteral("〓駅").repeated(32000));
    EXPECT_EQ(result.replacedCount, 32000);
    ASSERT_EQ(result.replacements.size(), static_cast<size_t>(gtfs::kReplacementsListed));
    for (int i = 0; i < gtfs::kReplacementsListed; ++i)
        EXPECT_EQ(result.replacements[static_cast<size_t>(i)].character, QString(QChar(0xAC00 + i)));
    // Later ones go on counting into the same result.
    gtfs::forCp932(QStringLiteral("한"), QStringLiteral("放送 4"), result);
    EXPECT_EQ(result.replacedCount, 32001);
    EXPECT_EQ(result.replacements.size(), static_cast<size_t>(gtfs::kReplacementsListed));
}

} // namespace
