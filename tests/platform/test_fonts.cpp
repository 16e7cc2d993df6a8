// The board's faces asked for by the installed families' own names, with the substitution table
// still serving the face names where a family is missing.

#include "platform/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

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

} // namespace
