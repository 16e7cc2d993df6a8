/*
 * Checks how a character is turned into an 18 by 18 dot matrix and how that matrix is painted. The
 * widget prints the character on a small black and white scratch canvas and paints each black
 * pixel there as a 2 by 2 dot, three pixels apart. The later tests call the chimei functions
 * directly to compare fonts and to count cache entries. The cache is shared between calls and
 * widgets, so its test clears it first and then reasons in differences.
 */
#include "widgets/ChimeiCtl_DX.h"
#include "platform/Colors.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ChimeiGlyph, StationBecomesAnEighteenByEighteenDotPattern)
{
    ChimeiCtl_DX w;
    w.setBackColor(0x00000000);
    w.setForeColor(0x0000FFFF);
    w.DrawDot54(0, 0, QStringLiteral("駅"));
    const QImage canvas = w.Picture1->image();
    const QImage scratch = w.Picture3->image();
    // A cell is 18 dots of 3 pixels, 54 in all. The saved picture is enlarged four times for
    // viewing.
    testsupport::saveArtifact(canvas.copy(0, 0, 54, 54).scaled(216, 216), QStringLiteral("chimei_eki"));
    const QRgb fore = platform::colorFromBgr(0x0000FFFF).rgb();
    const QRgb back = platform::colorFromBgr(0).rgb();

    // The scratch canvas is bi-level: only black and white.
    for (int y = 0; y < scratch.height(); ++y)
        for (int x = 0; x < scratch.width(); ++x) {
            // The mask drops the alpha byte so that only the colour is compared.
            const QRgb p = scratch.pixel(x, y) & 0x00FFFFFFu;
            ASSERT_TRUE(p == 0 || p == 0x00FFFFFFu) << x << "," << y;
        }

    int dots = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const QRgb p = canvas.pixel(x, y);
            ASSERT_TRUE(p == fore || p == back);
            // For example x = 7 gives i = 2 with remainder 1, inside dot 2, while x = 8 has
            // remainder 2 and is the gap after it.
            const int i = x / 3, j = y / 3;
            const bool inDot = x % 3 != 2 && y % 3 != 2 && i < 18 && j < 18;
            // Every pixel of a dot follows the scratch pixel at (i, j); the gaps stay dark.
            const bool lit = inDot && (scratch.pixel(i, j) & 0x00FFFFFFu) == 0;
            ASSERT_EQ(p == fore, lit) << x << "," << y;
            // Only the top left pixel of a lit dot counts, so each dot adds one and not four.
            dots += (lit && x % 3 == 0 && y % 3 == 0);
        }
    }
    // A real glyph: a good share of the matrix, far from all of it, spread over its height.
    EXPECT_GT(dots, 60);
    EXPECT_LT(dots, 250);
    const chimei::Glyph g = chimei::renderGlyph(QStringLiteral("駅"), {});
    EXPECT_EQ(g.dotCount(), dots);
    int rowsUsed = 0;
    for (int j = 0; j < 18; ++j) {
        bool any = false;
        for (int i = 0; i < 18; ++i)
            any = any || g.lit(i, j);
        rowsUsed += any;
    }
    EXPECT_GE(rowsUsed, 14);
}

TEST(ChimeiGlyph, MinchoGothicBoldAndSizesDiffer)
{
    const QString g = chimei::gothicFace(), m = chimei::minchoFace();
    // Returns just the dot columns, so two results differ only if the sampled dots do.
    const auto cols = [](const QString &face, int px, bool bold, int row) {
        return chimei::renderGlyph(QStringLiteral("駅"), {face, px, bold, row}).columns;
    };
    EXPECT_NE(cols(g, 19, false, 0), cols(m, 19, false, 0));
    EXPECT_NE(cols(g, 19, false, 0), cols(g, 16, false, 0));
    EXPECT_NE(cols(g, 16, false, 0), cols(g, 16, false, 4));
    // Bold adds dots and keeps the regular ones.
    const chimei::Glyph regular = chimei::renderGlyph(QStringLiteral("駅"), {g, 19, false, 0});
    const chimei::Glyph bold = chimei::renderGlyph(QStringLiteral("駅"), {g, 19, true, 0});
    EXPECT_GT(bold.dotCount(), regular.dotCount());
    for (int i = 0; i < 18; ++i)
        for (int j = 0; j < 18; ++j)
            EXPECT_TRUE(!regular.lit(i, j) || bold.lit(i, j)) << i << "," << j;
    // Text printed lower loses its top rows to the same shape.
    const chimei::Glyph low = chimei::renderGlyph(QStringLiteral("駅"), {g, 16, false, 4});
    const chimei::Glyph high = chimei::renderGlyph(QStringLiteral("駅"), {g, 16, false, 0});
    // Dot row j of the higher print reappears at j + 4. Rows 14 to 17 of the higher print have no
    // partner, because they would land below the matrix.
    for (int i = 0; i < 18; ++i)
        for (int j = 0; j + 4 < 18; ++j)
            EXPECT_EQ(low.lit(i, j + 4), high.lit(i, j)) << i << "," << j;
}

TEST(ChimeiGlyph, CacheKeepsOneSamplePerCharacterAndFont)
{
    chimei::clearGlyphCache();
    const chimei::ScratchFont f;
    const chimei::Glyph first = chimei::glyph(QStringLiteral("前"), f);
    EXPECT_EQ(chimei::glyphCacheSize(), 1);
    EXPECT_EQ(chimei::glyph(QStringLiteral("前"), f).columns, first.columns);
    EXPECT_EQ(chimei::glyphCacheSize(), 1);
    EXPECT_EQ(first.columns, chimei::renderGlyph(QStringLiteral("前"), f).columns);
    chimei::ScratchFont other = f;
    // The unary plus turns each lambda into a plain function pointer, giving the list a single
    // element type. The changes pile up on the same font, ending at Mincho, 16 px, bold, row 4, so
    // each step is a new key and adds one entry.
    for (auto change :
         {+[](chimei::ScratchFont &s) { s.face = chimei::minchoFace(); },
          +[](chimei::ScratchFont &s) { s.pixelSize = 16; }, +[](chimei::ScratchFont &s) { s.bold = true; },
          +[](chimei::ScratchFont &s) { s.row = 4; }}) {
        change(other);
        const qsizetype before = chimei::glyphCacheSize();
        EXPECT_EQ(chimei::glyph(QStringLiteral("前"), other).columns,
                  chimei::renderGlyph(QStringLiteral("前"), other).columns);
        EXPECT_EQ(chimei::glyphCacheSize(), before + 1);
    }

    // A name already seen costs no new samples.
    ChimeiCtl_DX w;
    w.SetChimei(QStringLiteral("市役所前"));
    const qsizetype seen = chimei::glyphCacheSize();
    // The same four characters in another order, so each is found in the cache.
    w.SetChimei(QStringLiteral("前市役所"));
    EXPECT_EQ(chimei::glyphCacheSize(), seen);
}

} // namespace
