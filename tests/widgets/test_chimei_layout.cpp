/*
 * Pins where and how the stop-name display draws: cell positions, canvas width, the start of
 * scrolling, faces and weights, the prefix and the properties. The tests set properties, show a
 * name with SetChimei or draw a part directly, then compare the canvas Picture1 with glyphs
 * rendered on their own. Picture3 is the scratch canvas on which a character is printed before its
 * dots are copied, and its font keeps its state from one print to the next. Several tests
 * therefore depend on the order of calls, and some check just what one drawing leaves behind for
 * the following one.
 */
#include "widgets/ChimeiCtl_DX.h"
#include "platform/Cp932.h"
#include "platform/Colors.h"
#include "TestSupport.h"
#include "ChimeiPixels.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr quint32 kFore = 0x0000FF00;   // green dots
constexpr quint32 kPrefix = 0x00FF0000; // blue prefix
// Equal red, green and blue parts, so the byte order makes no difference here.
constexpr quint32 kBack = 0x00202020;

using chimeitest::countColour;
using chimeitest::rgb;

// The name characters of a test name: distinct kanji, so a cell in the wrong place shows.
const QString kKanji = QStringLiteral("一二三四五六七八九十");

using chimeitest::cellAt;
using chimeitest::gothic;

class ChimeiLayout : public ::testing::Test {
protected:
    // Runs before each test on a new display. The default colours are replaced so that name,
    // prefix and background can be told apart by exact colour.
    void SetUp() override
    {
        w.setBackColor(kBack);
        w.setForeColor(kFore);
        w.setTsugiwaColor(kPrefix);
    }
    ChimeiCtl_DX w;
};

struct CellCase {
    // Cells of the name alone; the two of the prefix are not counted.
    int cells;
    bool prefix;
    // Left edges on the canvas, one per cell of the name, with the prefix already allowed for.
    std::vector<int> xs;
    // The canvas is as wide as the viewport or as the row of cells, whichever is more. Eight cells
    // with the prefix need 108 + 8 * 54 = 540, while five need 378 and stay at 432.
    int width;
};

TEST_F(ChimeiLayout, EveryCellOfOneToNineCharacters)
{
    const CellCase cases[] = {
        {.cells = 1, .prefix = false, .xs = {188}, .width = 432},
        {.cells = 2, .prefix = false, .xs = {135, 243}, .width = 432},
        {.cells = 3, .prefix = false, .xs = {81, 189, 297}, .width = 432},
        {.cells = 4, .prefix = false, .xs = {67, 148, 229, 310}, .width = 432},
        {.cells = 5, .prefix = false, .xs = {27, 108, 189, 270, 351}, .width = 432},
        {.cells = 6, .prefix = false, .xs = {21, 87, 153, 219, 285, 351}, .width = 432},
        {.cells = 7, .prefix = false, .xs = {18, 75, 132, 189, 246, 303, 360}, .width = 432},
        {.cells = 8, .prefix = false, .xs = {0, 54, 108, 162, 216, 270, 324, 378}, .width = 432},
        {.cells = 9, .prefix = false, .xs = {0, 54, 108, 162, 216, 270, 324, 378, 432}, .width = 486},
        {.cells = 1, .prefix = true, .xs = {242}, .width = 432},
        {.cells = 2, .prefix = true, .xs = {188, 296}, .width = 432},
        {.cells = 3, .prefix = true, .xs = {162, 243, 324}, .width = 432},
        {.cells = 4, .prefix = true, .xs = {135, 207, 279, 351}, .width = 432},
        {.cells = 5, .prefix = true, .xs = {135, 189, 243, 297, 351}, .width = 432},
        {.cells = 6, .prefix = true, .xs = {108, 162, 216, 270, 324, 378}, .width = 432},
        {.cells = 7, .prefix = true, .xs = {108, 162, 216, 270, 324, 378, 432}, .width = 486},
        {.cells = 8, .prefix = true, .xs = {108, 162, 216, 270, 324, 378, 432, 486}, .width = 540},
        {.cells = 9, .prefix = true, .xs = {108, 162, 216, 270, 324, 378, 432, 486, 540}, .width = 594},
    };
    for (const CellCase &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cells << " cells, prefix " << c.prefix);
        // Set before SetChimei, because the number of cells before the name decides the layout,
        // the canvas width and the scrolling.
        w.setTsugiwaMode(c.prefix ? 2 : 0);
        const QString name = kKanji.left(c.cells);
        w.SetChimei(name);
        const QImage img = w.Picture1->image();
        // Widget and image are both checked: the widget's width matters for moving the canvas, the
        // image's for what can be drawn on it. The later checks need the right width, hence
        // ASSERT.
        ASSERT_EQ(w.Picture1->width(), c.width);
        ASSERT_EQ(img.width(), c.width);
        int expectedPixels = 0;
        for (int k = 0; k < c.cells; ++k) {
            const chimei::Glyph g = gothic(name.mid(k, 1));
            // Checks only that the glyph's dots are lit at this place; stray dots are caught by
            // the total after the loop.
            EXPECT_TRUE(cellAt(img, c.xs[static_cast<std::size_t>(k)], g, rgb(kFore)));
            expectedPixels += 4 * g.dotCount();
        }
        // Nothing of the name is drawn anywhere else.
        EXPECT_EQ(countColour(img, rgb(kFore)), expectedPixels);
        // The prefix fills the first two cells and nothing else.
        if (c.prefix) {
            // "次" lies in the columns 0 to 53 and "は" in 54 to 107. Both are tested, since one
            // total would not notice a missing character.
            EXPECT_GT(countColour(img, rgb(kPrefix), 0, 54), 0);
            EXPECT_GT(countColour(img, rgb(kPrefix), 54, 108), 0);
            EXPECT_EQ(countColour(img, rgb(kPrefix), 108), 0);
        } else {
            EXPECT_EQ(countColour(img, rgb(kPrefix)), 0);
        }
        // The limit is nine cells in all, and the prefix uses up two of them.
        EXPECT_EQ(w.isScrolling(), c.cells >= (c.prefix ? 7 : 9));
        // The accessible name carries the prefix as text, so what is read out agrees with what is
        // drawn.
        EXPECT_EQ(w.accessibleName(), (c.prefix ? QStringLiteral("次は") : QString()) + name);
    }
}

TEST_F(ChimeiLayout, HalfWidthCharactersShareACell)
{
    // One half-width character is a cell of its own, centred like one full-width character; with
    // the prefix it stays clear of the "次は".
    for (bool prefix : {false, true}) {
        w.setTsugiwaMode(prefix ? 1 : 0);
        w.SetChimei(QStringLiteral("A"));
        const QImage img = w.Picture1->image();
        const chimei::Glyph a = gothic(QStringLiteral("A"));
        // The same places as for one full-width character in the layout table: 188 alone and 242
        // with the prefix.
        EXPECT_TRUE(cellAt(img, prefix ? 242 : 188, a, rgb(kFore)));
        EXPECT_EQ(countColour(img, rgb(kFore)), 4 * a.dotCount());
        EXPECT_EQ(countColour(img, rgb(kPrefix)) > 0, prefix);
    }
    // Two single-byte characters are printed together in one cell.
    w.setTsugiwaMode(0);
    w.SetChimei(QStringLiteral("AB"));
    // Two bytes are one cell, so the pair stands at 188 like a single character, and the glyph is
    // rendered from both letters at once.
    EXPECT_TRUE(cellAt(w.Picture1->image(), 188, gothic(QStringLiteral("AB")), rgb(kFore)));
    // Three bytes, one full-width and one half-width character: two cells side by side, never one
    // over the other.
    w.SetChimei(QStringLiteral("駅A"));
    const QImage img = w.Picture1->image();
    const chimei::Glyph eki = gothic(QStringLiteral("駅"));
    const chimei::Glyph a = gothic(QStringLiteral("A"));
    EXPECT_TRUE(cellAt(img, 135, eki, rgb(kFore)));
    EXPECT_TRUE(cellAt(img, 243, a, rgb(kFore)));
    // If the two cells overlapped, shared pixels would count once and the total would fall short
    // of the sum.
    EXPECT_EQ(countColour(img, rgb(kFore)), 4 * (eki.dotCount() + a.dotCount()));
}

TEST_F(ChimeiLayout, SeventeenBytesMakeNineCellsAndScroll)
{
    // Full-width letters are Gothic under FontMode 4, the half-width "Z" Mincho: the face left on the
    // scratch canvas shows the "Z" was the last cell printed.
    w.setFontMode(4);
    const QString name = QStringLiteral("ＡＢＣＤＥＦＧＨZ");
    // Eight characters of two bytes and one of a single byte. The odd length is the point of the
    // test, so it is confirmed before anything is shown.
    ASSERT_EQ(platform::toCp932(name).size(), 17);
    w.SetChimei(name);
    const QImage img = w.Picture1->image();
    // The "Z" is the ninth cell: the canvas holds it, and the name scrolls.
    EXPECT_EQ(w.Picture1->width(), 486);
    EXPECT_TRUE(w.isScrolling());
    int pixels = 0;
    for (int k = 0; k < 8; ++k) {
        const chimei::Glyph g = gothic(name.mid(k, 1));
        // Nine cells are past the spread layouts, so they follow one another every 54 pixels from
        // 0.
        EXPECT_TRUE(cellAt(img, 54 * k, g, rgb(kFore)));
        pixels += 4 * g.dotCount();
    }
    // Rendered with the face expected for "Z", because the gothic helper used for the other eight
    // would give different dots.
    chimei::ScratchFont mincho;
    mincho.face = chimei::minchoFace();
    const chimei::Glyph z = chimei::renderGlyph(QStringLiteral("Z"), mincho);
    EXPECT_TRUE(cellAt(img, 432, z, rgb(kFore)));
    EXPECT_EQ(countColour(img, rgb(kFore)), pixels + 4 * z.dotCount());
    // The blank print that follows the name clears the scratch canvas but not its font, so the
    // face of the "Z" can still be read.
    EXPECT_EQ(w.scratchFont().face, chimei::minchoFace());
    // The empty cell after the name leaves the scratch canvas blank.
    EXPECT_EQ(w.Picture3->image(), chimei::blankScratch());
}

TEST_F(ChimeiLayout, ScrollStartsAtNineCellsOrSevenWithThePrefix)
{
    struct Case {
        QString name;
        qint16 mode;
        bool scrolls;
        int width;
        // Start of the canvas within the viewport. A scrolling name begins at 432, just past the
        // right edge, and a standing one at 0.
        int x;
    } cases[] = {
        {.name = QStringLiteral("一二三四五六七八"), .mode = 0, .scrolls = false, .width = 432, .x = 0},
        {.name = QStringLiteral("一二三四五六七八Z"), .mode = 0, .scrolls = true, .width = 486, .x = 432},
        {.name = QStringLiteral("一二三四五六七八YZ"), .mode = 0, .scrolls = true, .width = 486, .x = 432},
        {.name = QStringLiteral("一二三四五六七八九"), .mode = 0, .scrolls = true, .width = 486, .x = 432},
        {.name = QStringLiteral("一二三四五六"), .mode = 1, .scrolls = false, .width = 432, .x = 0},
        {.name = QStringLiteral("一二三四五六Z"), .mode = 2, .scrolls = true, .width = 486, .x = 432},
        {.name = QStringLiteral("一二三四五YZ"), .mode = 2, .scrolls = false, .width = 432, .x = 0},
        {.name = QStringLiteral("一二三四五六七"), .mode = 1, .scrolls = true, .width = 486, .x = 432},
        {.name = QStringLiteral("一二三四五六七"), .mode = 2, .scrolls = true, .width = 486, .x = 432},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Modes 1 and 2 differ in the size of the "は" but both take two cells. Five kanji with
        // "YZ" make 5 + 1 + 2 = 8 cells and stand still; six with "Z" make 9 and scroll.
        w.setTsugiwaMode(c.mode);
        w.SetChimei(c.name);
        EXPECT_EQ(w.isScrolling(), c.scrolls);
        // StopScroll is the opposite of isScrolling, also for a name that never had to scroll.
        EXPECT_EQ(w.StopScroll(), !c.scrolls);
        EXPECT_EQ(w.Picture1->width(), c.width);
        EXPECT_EQ(w.Picture1->x(), c.x);
        EXPECT_EQ(w.Picture1->y(), -1);
    }
    // A short name ends the scroll and puts the canvas back.
    w.SetChimei(QStringLiteral("駅"));
    // The mode is still 2 from the last case, so this name has three cells, well below nine.
    EXPECT_FALSE(w.isScrolling());
    EXPECT_EQ(w.Picture1->x(), 0);
    EXPECT_EQ(w.Picture1->width(), 432);
}

TEST_F(ChimeiLayout, EmptyNameClearsButKeepsPositionAndWidth)
{
    // Ten cells give a canvas of 540 pixels, wider than the viewport, so a reset of the width
    // would show.
    w.SetChimei(QStringLiteral("一二三四五六七八九十"));
    ASSERT_TRUE(w.isScrolling());
    // Puts the canvas in the middle of its way, a place that neither a new scrolling name nor a
    // standing one starts from.
    w.Picture1->move(-100, -1);
    w.SetChimei(QString());
    EXPECT_EQ(w.Picture1->x(), -100);
    EXPECT_EQ(w.Picture1->width(), 540);
    // The full 540 by 56 pixels must have the back colour, including the part outside the
    // viewport.
    EXPECT_EQ(countColour(w.Picture1->image(), rgb(kBack)), 540 * 56);
    // An empty name does not end the scrolling. Code that wants the display at rest cannot rely on
    // clearing the name.
    EXPECT_TRUE(w.isScrolling());
    EXPECT_TRUE(w.accessibleName().isEmpty());
}

TEST_F(ChimeiLayout, VerticalFormsBecomeHorizontal)
{
    // The exchange applies to a cell that consists of the one character. "丨A" shares its cell with
    // a letter and stays as it is.
    struct Case {
        QString in, shown;
    } cases[] = {
        {.in = QStringLiteral("丨"), .shown = QStringLiteral("ー")},
        {.in = QStringLiteral("｜"), .shown = QStringLiteral("－")},
        {.in = QStringLiteral("↓"), .shown = QStringLiteral("→")},
        {.in = QStringLiteral("↑"), .shown = QStringLiteral("←")},
        {.in = QStringLiteral("丨A"), .shown = QStringLiteral("丨A")},
        {.in = QStringLiteral("ー"), .shown = QStringLiteral("ー")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(chimei::horizontalForm(c.in), c.shown);
        // The cases draw at the same corner, so dots left by the previous one would spoil the
        // count.
        w.Picture1->clear();
        // Draws one cell at the given corner without any layout, which also leaves the canvas size
        // alone.
        w.DrawDot54(0, 0, c.in);
        const chimei::Glyph shown = gothic(c.shown);
        EXPECT_TRUE(cellAt(w.Picture1->image(), 0, shown, rgb(kFore))) << c.in.toStdString();
        EXPECT_EQ(countColour(w.Picture1->image(), rgb(kFore)), 4 * shown.dotCount());
    }
    // The replaced forms really look different.
    EXPECT_NE(gothic(QStringLiteral("丨")).columns, gothic(QStringLiteral("ー")).columns);
}

TEST(ChimeiFaces, FaceRuleByCodePage932Code)
{
    const QString g = chimei::gothicFace(), m = chimei::minchoFace();
    struct Case {
        QString ch;
        // As a signed 16-bit value, so double-byte codes come out negative: 0x8260 is 33376, and
        // less 65536 that gives -32160. Single-byte codes such as 0xB1 stay positive. For a text
        // of two characters the first decides.
        int code;
        QString faces[6]; // FontMode 0..4 and 7
    } cases[] = {
        {.ch = QStringLiteral("A"), .code = 0x41, .faces = {g, m, g, m, m, g}},
        {.ch = QStringLiteral("ｱ"), .code = 0xB1, .faces = {g, m, g, m, m, g}},
        {.ch = QStringLiteral("Ａ"), .code = 0x8260 - 65536, .faces = {g, m, m, g, g, g}},
        {.ch = QStringLiteral("０"), .code = 0x824F - 65536, .faces = {g, m, m, g, g, g}},
        {.ch = QStringLiteral("ｚ"), .code = 0x829A - 65536, .faces = {g, m, m, g, g, g}},
        {.ch = QStringLiteral("あ"), .code = 0x82A0 - 65536, .faces = {g, m, m, g, m, g}},
        {.ch = QStringLiteral("ー"), .code = 0x815B - 65536, .faces = {g, m, m, g, m, g}},
        {.ch = QStringLiteral("黎"), .code = 0xEA74 - 65536, .faces = {g, m, g, m, m, g}},
        {.ch = QStringLiteral("亜"), .code = 0x889F - 65536, .faces = {g, m, g, m, m, g}},
        {.ch = QStringLiteral("駅前"), .code = 0x8977 - 65536, .faces = {g, m, g, m, m, g}},
        {.ch = QStringLiteral("髙"), .code = 0xFBFC - 65536, .faces = {g, m, g, m, m, g}},
    };
    // In the order of the faces columns. Mode 0 is Gothic throughout and 1 Mincho throughout. Mode
    // 2 has Mincho for full-width letters, digits and kana and Gothic for the rest, and 3 is its
    // reverse. Mode 4 keeps Gothic for full-width letters and digits only. The 7 stands for a
    // value outside these and behaves like 0.
    const qint16 modes[] = {0, 1, 2, 3, 4, 7};
    for (const Case &c : cases) {
        const qint16 code = chimei::charCode(c.ch);
        // The code is checked by itself first, so a wrong face can be told from a wrong character
        // code.
        EXPECT_EQ(code, c.code) << c.ch.toStdString();
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(chimei::faceFor(modes[k], code), c.faces[k])
                << c.ch.toStdString() << " mode " << modes[k];
    }
}

TEST_F(ChimeiLayout, DrawDot54SetsFaceAndWeightOfTheScratchFont)
{
    // Mode 4 treats half-width and full-width letters differently, so two neighbouring prints show
    // that the face is chosen anew for a print and not kept from the one before.
    w.setFontMode(4);
    w.DrawDot54(0, 0, QStringLiteral("A"));
    EXPECT_EQ(w.scratchFont().face, chimei::minchoFace());
    w.DrawDot54(0, 0, QStringLiteral("Ａ"));
    EXPECT_EQ(w.scratchFont().face, chimei::gothicFace());
    EXPECT_FALSE(w.scratchFont().bold);
    // Half-width Latin letters in Mincho, full-width ones in Gothic, bold from FontBold.
    w.setFontBold(true);
    // The earlier prints lie at 0, and without clearing them the pixel count would include their
    // dots.
    w.Picture1->clear();
    w.DrawDot54(100, 0, QStringLiteral("A"));
    // Face, pixel size, weight and row, in this order; only the face and the weight differ from
    // the regular scratch font.
    chimei::ScratchFont expect{chimei::minchoFace(), 19, true, 0};
    const chimei::Glyph a = chimei::renderGlyph(QStringLiteral("A"), expect);
    EXPECT_TRUE(cellAt(w.Picture1->image(), 100, a, rgb(kFore)));
    EXPECT_EQ(countColour(w.Picture1->image(), rgb(kFore)), 4 * a.dotCount());
    // An empty cell only clears the scratch canvas.
    w.DrawDot54(0, 0, QString());
    EXPECT_EQ(w.Picture3->image(), chimei::blankScratch());
    // The last character printed was the "A" in Mincho, so an empty cell that reset the face to
    // Gothic would be noticed here.
    EXPECT_EQ(w.scratchFont().face, chimei::minchoFace());
}

// Uses the display and colours of ChimeiLayout and adds a way to cut out the drawn prefix for
// comparison.
class ChimeiPrefix : public ChimeiLayout {
protected:
    QImage prefixCells()
    {
        // Keeps a prefix mode that is already set and turns mode 0 into 2, since without a prefix
        // there would be nothing to cut out.
        w.setTsugiwaMode(w.TsugiwaMode() == 0 ? 2 : w.TsugiwaMode());
        w.SetChimei(QStringLiteral("駅前"));
        // With the prefix a name of two cells starts at 188, so these 108 columns hold no dot of
        // the name.
        return w.Picture1->image().copy(0, 0, 108, 56);
    }
};

TEST_F(ChimeiPrefix, FacesSizesAndRowsOfTheTwoCharacters)
{
    const QString g = chimei::gothicFace(), m = chimei::minchoFace();
    struct Case {
        // The mode picks the faces of the two characters separately: 0 is Gothic for both, 1
        // changes the "は" to Mincho, 2 has Mincho for both, and 3 has Mincho for the "次" only.
        qint16 fontMode;
        qint16 mode;
        QString tsugiFace, waFace;
        // TsugiwaMode 2 prints the "は" at 19 pixels from row 0, mode 1 at 16 pixels from row 4.
        // The "次" is at full size in both.
        int waPixels, waRow;
    } cases[] = {
        {.fontMode = 0, .mode = 2, .tsugiFace = g, .waFace = g, .waPixels = 19, .waRow = 0},
        {.fontMode = 1, .mode = 2, .tsugiFace = g, .waFace = m, .waPixels = 19, .waRow = 0},
        {.fontMode = 2, .mode = 2, .tsugiFace = m, .waFace = m, .waPixels = 19, .waRow = 0},
        {.fontMode = 3, .mode = 2, .tsugiFace = m, .waFace = g, .waPixels = 19, .waRow = 0},
        {.fontMode = 0, .mode = 1, .tsugiFace = g, .waFace = g, .waPixels = 16, .waRow = 4},
        {.fontMode = 2, .mode = 1, .tsugiFace = m, .waFace = m, .waPixels = 16, .waRow = 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "font mode " << c.fontMode << " mode " << c.mode);
        w.setTsugiwaFontMode(c.fontMode);
        w.setTsugiwaMode(c.mode);
        w.Picture1->clear();
        // Called directly, so the canvas holds the prefix alone and its total can be checked
        // without a name.
        w.DrawTsugiwa();
        const QImage img = w.Picture1->image();
        const chimei::Glyph tsugi = chimei::renderGlyph(QStringLiteral("次"), {c.tsugiFace, 19, false, 0});
        const chimei::Glyph wa =
            chimei::renderGlyph(QStringLiteral("は"), {c.waFace, c.waPixels, false, c.waRow});
        EXPECT_TRUE(cellAt(img, 0, tsugi, rgb(kPrefix)));
        EXPECT_TRUE(cellAt(img, 54, wa, rgb(kPrefix)));
        // Equal totals show that the smaller "は" leaves no dots of a full-size one behind.
        EXPECT_EQ(countColour(img, rgb(kPrefix)), 4 * (tsugi.dotCount() + wa.dotCount()));
        // The last print is the "は"; afterwards size, row and weight are back to 19 px, 0, regular.
        EXPECT_EQ(w.Picture3->image(), wa.scratch);
        EXPECT_EQ(w.scratchFont().pixelSize, 19);
        EXPECT_EQ(w.scratchFont().row, 0);
        EXPECT_FALSE(w.scratchFont().bold);
        // The face is the one setting that is not put back. It stays that of the "は" until another
        // print chooses one.
        EXPECT_EQ(w.scratchFont().face, c.waFace);
    }
    // The smaller "は" really sits lower: its top rows are empty.
    const chimei::Glyph small = chimei::renderGlyph(QStringLiteral("は"), {g, 16, false, 4});
    // At row 4 the dot rows 0 to 3 must be empty in all columns; this also shows that the row
    // setting takes effect.
    for (int i = 0; i < chimei::kDots; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_FALSE(small.lit(i, j));
}

TEST_F(ChimeiPrefix, OtherFontModesKeepTheScratchFace)
{
    // Leaves Mincho on the scratch font. A new display starts with Gothic, so only a face other
    // than that can show that it was kept.
    w.setFontMode(1);
    w.DrawDot54(0, 0, QStringLiteral("駅"));
    ASSERT_EQ(w.scratchFont().face, chimei::minchoFace());
    // Font mode 9 is none of 0 to 3, so DrawTsugiwa sets no face and both characters come out in
    // whatever was printed last.
    w.setTsugiwaFontMode(9);
    w.setTsugiwaMode(2);
    w.Picture1->clear();
    w.DrawTsugiwa();
    const QImage img = w.Picture1->image();
    const QString m = chimei::minchoFace();
    EXPECT_TRUE(cellAt(img, 0, chimei::renderGlyph(QStringLiteral("次"), {m, 19, false, 0}), rgb(kPrefix)));
    EXPECT_TRUE(cellAt(img, 54, chimei::renderGlyph(QStringLiteral("は"), {m, 19, false, 0}), rgb(kPrefix)));
}

TEST_F(ChimeiPrefix, BoldCarriesOverFromTheName)
{
    // A separate display gives the picture of a bold prefix through TsugiwaBold, to compare the
    // other ways of getting there with.
    ChimeiCtl_DX boldPrefix;
    boldPrefix.setTsugiwaColor(kPrefix);
    boldPrefix.setBackColor(kBack);
    boldPrefix.setTsugiwaBold(true);
    boldPrefix.setTsugiwaMode(2);
    boldPrefix.SetChimei(QStringLiteral("駅前"));
    const QImage bold = boldPrefix.Picture1->image().copy(0, 0, 108, 56);

    // FontBold read from saved properties leaves the scratch weight regular: the first prefix is
    // regular, every later one bold, because the name left the weight bold.
    w.readProperties({{QStringLiteral("FontBold"), true},
                      {QStringLiteral("TsugiwaMode"), 2},
                      {QStringLiteral("TsugiwaColor"), kPrefix},
                      {QStringLiteral("BackColor"), kBack}});
    // The prefix is drawn before the name. On the first call the scratch weight is still regular,
    // and the name then sets it to bold. The calls cannot be swapped or merged, because the state
    // between them is what is tested.
    const QImage first = prefixCells();
    const QImage second = prefixCells();
    const QImage third = prefixCells();
    EXPECT_NE(first, bold);
    EXPECT_EQ(second, bold);
    EXPECT_EQ(third, bold);
    // Confirms that the two pictures differ in the expected direction: bold strokes light more
    // dots.
    EXPECT_GT(countColour(second, rgb(kPrefix)), countColour(first, rgb(kPrefix)));

    // Without FontBold the prefix stays regular.
    ChimeiCtl_DX plain;
    plain.setTsugiwaColor(kPrefix);
    plain.setBackColor(kBack);
    plain.setTsugiwaMode(2);
    // Two rounds are needed, since a weight carried over from the name could only show from the
    // second prefix on.
    for (int k = 0; k < 2; ++k) {
        plain.SetChimei(QStringLiteral("駅前"));
        EXPECT_EQ(plain.Picture1->image().copy(0, 0, 108, 56), first);
    }
    // Setting FontBold sets the scratch weight at once: the very first prefix is bold.
    ChimeiCtl_DX set;
    set.setTsugiwaColor(kPrefix);
    set.setBackColor(kBack);
    set.setTsugiwaMode(2);
    // The setter is called before any name is shown. Reading the same value through readProperties
    // would leave the weight regular for the first prefix.
    set.setFontBold(true);
    EXPECT_TRUE(set.scratchFont().bold);
    set.SetChimei(QStringLiteral("駅前"));
    EXPECT_EQ(set.Picture1->image().copy(0, 0, 108, 56), bold);
}

TEST(ChimeiProperties, DefaultsOfANewInstance)
{
    ChimeiCtl_DX w;
    EXPECT_EQ(w.BackColor(), 0x00404040u);
    // The viewport behind the canvas has a back colour of its own, which must agree, or a strip
    // below the canvas would stand out.
    EXPECT_EQ(w.Picture2->backColor(), 0x00404040u);
    EXPECT_EQ(w.ForeColor(), 0x0080C0FFu);
    EXPECT_EQ(w.Speed(), 5);
    EXPECT_EQ(w.ScrollStartWait(), 1500);
    EXPECT_EQ(w.Mode(), 0);
    EXPECT_EQ(w.Appearance(), 1);
    EXPECT_EQ(w.FontMode(), 0);
    EXPECT_FALSE(w.FontBold());
    EXPECT_EQ(w.TsugiwaMode(), 0);
    EXPECT_EQ(w.TsugiwaColor(), 0x0079B9FFu);
    EXPECT_EQ(w.TsugiwaFontMode(), 0);
    EXPECT_FALSE(w.TsugiwaBold());
    EXPECT_TRUE(w.StopScroll());
    // The extra parentheses keep the commas within the braces from being taken for macro
    // arguments.
    EXPECT_EQ(w.scratchFont(), (chimei::ScratchFont{chimei::gothicFace(), 19, false, 0}));
    // Geometry of the surfaces.
    EXPECT_EQ(w.size(), QSize(432, 56));
    // The viewport is two rows higher than the display, so the row left free by the raised canvas
    // is still covered.
    EXPECT_EQ(w.Picture2->geometry(), QRect(0, 0, 432, 58));
    EXPECT_EQ(w.Picture1->geometry(), QRect(0, -1, 432, 56));
    EXPECT_EQ(w.Picture1->parentWidget(), w.Picture2);
    // Starts at column 443, to the right of the 432 visible ones, so the printing of single
    // characters cannot be seen.
    EXPECT_EQ(w.Picture3->geometry(), QRect(443, 12, 18, 18));
    EXPECT_FALSE(w.rect().intersects(w.Picture3->geometry()));
}

TEST(ChimeiProperties, SavedDesignPropertiesOfTheDisplayPanel)
{
    ChimeiCtl_DX w;
    // 8438015 is 0x0080C0FF, the ForeColor of a new instance written in decimal.
    w.readProperties({{QStringLiteral("ForeColor"), 8438015}});
    // A property missing from the saved ones gets a fallback that can differ from the value of a
    // new instance: 0x00808080 here against 0x00404040 there. Both sets of values have to be kept.
    EXPECT_EQ(w.BackColor(), 0x00808080u);
    EXPECT_EQ(w.Picture2->backColor(), 0x00808080u);
    EXPECT_EQ(w.ForeColor(), 0x0080C0FFu);
    EXPECT_EQ(w.Speed(), 5);
    EXPECT_EQ(w.TsugiwaColor(), 0x0079B9FFu);
    const QList<QPair<QString, QVariant>> saved = w.writeProperties();
    // Only values that differ from the reading fallbacks are written. ForeColor is saved although
    // it equals the new instance's value, because its fallback is 0x0000BEFF.
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].first, QStringLiteral("ForeColor"));
    EXPECT_EQ(saved[0].second.toUInt(), 8438015u);

    // A saved TsugiwaMode of 3 is taken as read; it draws a prefix with the full-size "は".
    w.readProperties({{QStringLiteral("TsugiwaMode"), 3}, {QStringLiteral("Speed"), 300}});
    // The setter would turn 3 into 0; reading skips that step.
    EXPECT_EQ(w.TsugiwaMode(), 3);
    // This second reading had no ForeColor, so the fallback replaces the earlier colour. Reading
    // does not merge with what was set before.
    EXPECT_EQ(w.ForeColor(), 0x0000BEFFu);
    w.SetChimei(QStringLiteral("駅"));
    EXPECT_EQ(w.accessibleName(), QStringLiteral("次は駅"));
    const QImage img = w.Picture1->image();
    const chimei::Glyph wa = chimei::renderGlyph(QStringLiteral("は"), {});
    EXPECT_TRUE(cellAt(img, 54, wa, rgb(w.TsugiwaColor())));
    const QList<QPair<QString, QVariant>> order = w.writeProperties();
    // ForeColor is back at its fallback and is left out. The order is the writer's own: Speed
    // comes first although it was read last.
    ASSERT_EQ(order.size(), 2);
    EXPECT_EQ(order[0].first, QStringLiteral("Speed"));
    EXPECT_EQ(order[1].first, QStringLiteral("TsugiwaMode"));
}

TEST(ChimeiProperties, SettersNormaliseAndMarkTheirProperty)
{
    ChimeiCtl_DX w;
    // Must be connected before the first setter call, as the list of names at the end covers them
    // all.
    QSignalSpy spy(&w, &ChimeiCtl_DX::propertyChanged);
    // Values in, values out: 1 and 2 are kept, and the rest become 0.
    const std::pair<qint16, qint16> modes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}, {32767, 0}};
    for (auto [in, out] : modes) {
        // The signal comes even if nothing changes. The first call sets 0 on a display that
        // already has 0 and still adds a name to the list.
        w.setTsugiwaMode(in);
        EXPECT_EQ(w.TsugiwaMode(), out) << in;
    }
    // From here on values are taken as given, including zero, negative and unknown ones.
    w.setSpeed(0);
    EXPECT_EQ(w.Speed(), 0);
    w.setScrollStartWait(-5);
    EXPECT_EQ(w.ScrollStartWait(), -5);
    w.setMode(7);
    w.setAppearance(0);
    EXPECT_EQ(w.Appearance(), 0);
    w.setFontMode(42);
    EXPECT_EQ(w.FontMode(), 42);
    w.setTsugiwaFontMode(-3);
    EXPECT_EQ(w.TsugiwaFontMode(), -3);
    w.setTsugiwaBold(true);
    w.setTsugiwaColor(1);
    w.setForeColor(2);
    w.setBackColor(3);
    w.setFontBold(true);
    QStringList names;
    for (const auto &args : spy)
        names << args.at(0).toString();
    // One entry per setter call in the order of the calls, six of them for TsugiwaMode. A setter
    // that signalled twice or not at all would shift the list.
    EXPECT_EQ(names, (QStringList{"TsugiwaMode", "TsugiwaMode", "TsugiwaMode", "TsugiwaMode", "TsugiwaMode",
                                  "TsugiwaMode", "Speed", "ScrollStartWait", "Mode", "Appearance", "FontMode",
                                  "TsugiwaFontMode", "TsugiwaBold", "TsugiwaColor", "ForeColor", "BackColor",
                                  "FontBold"}));
}

TEST_F(ChimeiLayout, BackColorErasesForeColorDoesNot)
{
    w.SetChimei(QStringLiteral("駅前"));
    const QImage drawn = w.Picture1->image();
    // With a blank canvas the comparison after the colour change would hold trivially.
    ASSERT_GT(countColour(drawn, rgb(kFore)), 0);
    w.setForeColor(0x000000FF);
    EXPECT_EQ(w.Picture1->image(), drawn);
    EXPECT_EQ(w.accessibleName(), QStringLiteral("駅前"));
    // A new back colour clears canvas and viewport and drops the name from the accessible text, so
    // the name has to be shown again afterwards.
    w.setBackColor(0x00112233);
    EXPECT_EQ(countColour(w.Picture1->image(), rgb(0x00112233)), 432 * 56);
    EXPECT_EQ(countColour(w.Picture2->image(), rgb(0x00112233)), 432 * 58);
    EXPECT_TRUE(w.accessibleName().isEmpty());
    // The next name comes in the new colours.
    w.SetChimei(QStringLiteral("駅"));
    EXPECT_TRUE(cellAt(w.Picture1->image(), 188, gothic(QStringLiteral("駅")), rgb(0x000000FF)));
}

TEST_F(ChimeiLayout, ViewShowsTheCanvasThroughTheViewport)
{
    // Mode 1 brings the smaller, lower "は" into the saved picture.
    w.setTsugiwaMode(1);
    w.SetChimei(QStringLiteral("駅前"));
    const QImage view = w.renderView();
    testsupport::saveArtifact(view, QStringLiteral("chimei_view_prefix"));
    ASSERT_EQ(view.size(), QSize(432, 56));
    // The canvas sits one pixel up: its row 1 is the view's row 0.
    EXPECT_EQ(view.copy(0, 0, 432, 55), w.Picture1->image().copy(0, 1, 432, 55));
}

} // namespace
