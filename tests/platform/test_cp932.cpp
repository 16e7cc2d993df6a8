#include "platform/Cp932.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using platform::fromCp932;
using platform::toCp932;

namespace {

struct Vector {
    const char *name;
    QString text;
    QByteArray bytes;
};

class Cp932RoundTrip : public ::testing::TestWithParam<Vector> {};

TEST_P(Cp932RoundTrip, EncodesAndDecodes)
{
    const Vector &v = GetParam();
    EXPECT_EQ(toCp932(v.text), v.bytes);
    EXPECT_EQ(fromCp932(v.bytes), v.text);
}

// Characters that strict Shift_JIS converters refuse but CP932 holds.
INSTANTIATE_TEST_SUITE_P(
    Vectors, Cp932RoundTrip,
    ::testing::Values(
        Vector{.name = "ascii", .text = QStringLiteral("abc 123"), .bytes = QByteArray("abc 123")},
        Vector{.name = "ekimae", .text = QStringLiteral("駅前"), .bytes = QByteArray("\x89\x77\x91\x4F", 4)},
        Vector{.name = "halfwidth_kana",
               .text = QStringLiteral("ｽｸﾛｰﾙ"),
               .bytes = QByteArray("\xBD\xB8\xDB\xB0\xD9", 5)},
        Vector{.name = "fullwidth_tilde", .text = QStringLiteral("～"), .bytes = QByteArray("\x81\x60", 2)},
        Vector{.name = "fullwidth_minus", .text = QStringLiteral("－"), .bytes = QByteArray("\x81\x7C", 2)},
        Vector{.name = "circled_one", .text = QStringLiteral("①"), .bytes = QByteArray("\x87\x40", 2)},
        Vector{.name = "taka_variant", .text = QStringLiteral("髙"), .bytes = QByteArray("\xFB\xFC", 2)},
        Vector{.name = "empty", .text = QString(), .bytes = QByteArray()}),
    [](const auto &p) { return std::string(p.param.name); });

TEST(Cp932, WaveDashEncodesToTheSameBytesAsTheFullwidthTilde)
{
    // U+301C has no code of its own in CP932; it shares 81 60, which decodes to U+FF5E.
    EXPECT_EQ(toCp932(QString(QChar(0x301C))), QByteArray("\x81\x60", 2));
    EXPECT_EQ(fromCp932(QByteArray("\x81\x60", 2)), QString(QChar(0xFF5E)));
}

TEST(Cp932, UnconvertibleCharacterBecomesQuestionMark)
{
    EXPECT_EQ(toCp932(QStringLiteral("a😀b")), QByteArray("a?b"));
    EXPECT_EQ(toCp932(QStringLiteral("한")), QByteArray("?"));
    EXPECT_EQ(platform::firstNonCp932(QStringLiteral("駅前한")), 2);
    EXPECT_EQ(platform::firstNonCp932(QStringLiteral("駅前")), -1);
}

TEST(Cp932, InvalidBytesDecodeToReplacementCharacter)
{
    // 0xA0 is unassigned; a lead byte cut off by the end of the text is invalid too.
    EXPECT_EQ(fromCp932(QByteArray("a\xA0"
                                   "b")),
              QStringLiteral("a\uFFFDb"));
    EXPECT_EQ(fromCp932(QByteArray("\x89\x77\x91")), QStringLiteral("駅\uFFFD"));
    // A lead byte followed by a byte that cannot trail: only the lead byte is replaced.
    EXPECT_EQ(fromCp932(QByteArray("\x89 x")), QStringLiteral("\uFFFD x"));
}

TEST(Cp932, LongTextsGrowTheBuffer)
{
    const QString text = QString(QStringLiteral("停留所")).repeated(5000);
    const QByteArray bytes = toCp932(text);
    EXPECT_EQ(bytes.size(), 6 * 5000);
    EXPECT_EQ(fromCp932(bytes), text);
}

} // namespace
