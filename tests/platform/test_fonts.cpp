// The board's faces asked for by the installed families' own names, with the substitution table
// still serving the face names where a family is missing.

#include "platform/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

TEST(FaceFamily, InstalledFamiliesByTheirOwnNames)
{
    struct Case {
        QString face, family;
    } cases[] = {
        {.face = QStringLiteral("ＭＳ ゴシック"), .family = QStringLiteral("IPAGothic")},
        {.face = QStringLiteral("ＭＳ 明朝"), .family = QStringLiteral("IPAMincho")},
        {.face = QStringLiteral("ＭＳ Ｐゴシック"), .family = QStringLiteral("IPAPGothic")},
        {.face = QStringLiteral("M_DegitA"), .family = QStringLiteral("DSEG7 Classic")},
        {.face = QStringLiteral("M_DegitB"), .family = QStringLiteral("DSEG7 Classic")},
        {.face = QStringLiteral("M_DegitC"), .family = QStringLiteral("DSEG7 Modern")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.face.toStdString());
        // The packages of the build install these families; without one the face name comes back.
        const QString expected = QFontDatabase::hasFamily(c.family) ? c.family : c.face;
        EXPECT_EQ(platform::faceFamily(c.face), expected);
        EXPECT_EQ(platform::faceFont(c.face).family(), expected);
        // Either way the face draws in the installed family.
        if (QFontDatabase::hasFamily(c.family)) {
            EXPECT_EQ(QFontInfo(platform::faceFont(c.face)).family(), c.family);
            EXPECT_EQ(QFontInfo(QFont(c.face)).family(), c.family) << "the substitution as the fallback";
        }
    }
    // Any other name is asked for as it is.
    EXPECT_EQ(platform::faceFamily(QStringLiteral("ＭＳ ＵＩ Gothic")), QStringLiteral("ＭＳ ＵＩ Gothic"));
    EXPECT_EQ(platform::faceFamily(QString()), QString());
}

// The fit measured on one face at every size gives what a QFont at each size gives (each set up
// through fontconfig), for every face, size class and weight the cells use.
TEST(SegmentFont, FitsAsAFontAtEachSizeWould)
{
    const auto byFonts = [](const QString &family, bool italic, int width, int height, bool bold) {
        QFont font(family);
        font.setItalic(italic);
        font.setBold(bold);
        font.setKerning(false);
        font.setStyleStrategy(QFont::PreferDefault);
        const auto ink = [&font](int pixels) {
            font.setPixelSize(pixels);
            return QFontMetricsF(font).tightBoundingRect(QStringLiteral("8")).height();
        };
        const qreal sample = ink(200);
        int size = std::max(static_cast<int>(std::lround(200.0 * height / sample)), 1);
        for (int tries = 0; tries < 4; ++tries) {
            const qreal h = ink(size);
            if (h > height + 0.5 && size > 1)
                --size;
            else if (h < height - 1.5)
                ++size;
            else
                break;
        }
        font.setPixelSize(size);
        const qreal advance = QFontMetricsF(font).horizontalAdvance(QLatin1Char('8'));
        return std::pair{size, std::clamp(static_cast<int>(std::lround(100.0 * width / advance)), 1, 4000)};
    };
    const QSize classes[] = {{13, 20}, {17, 26}, {19, 29}, {11, 15}, {19 * 4, 29 * 4}};
    int measured = 0;
    for (const char *face : {"M_DegitA", "M_DegitB", "M_DegitC"}) {
        const QString family = platform::segmentFamily(QLatin1String(face));
        if (!QFontDatabase::families().contains(family))
            continue;
        const bool italic = platform::segmentItalic(QLatin1String(face));
        for (const QSize &c : classes) {
            for (const bool bold : {true, false}) {
                SCOPED_TRACE(std::string(face) + " " + std::to_string(c.width()) + "x" +
                             std::to_string(c.height()) + (bold ? " bold" : ""));
                const platform::SegmentFont made =
                    platform::makeSegmentFont(family, italic, c.width(), c.height(), bold);
                const auto [size, stretch] = byFonts(family, italic, c.width(), c.height(), bold);
                EXPECT_EQ(made.font.pixelSize(), size);
                EXPECT_EQ(made.font.stretch(), stretch);
                ++measured;
            }
        }
    }
    EXPECT_GT(measured, 0) << "the build installs the segment faces";
}

} // namespace
