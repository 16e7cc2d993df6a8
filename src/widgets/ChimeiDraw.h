#pragma once

// The drawing pieces of the stop-name display, free of any window: the cell layout of a name,
// the face rule, glyph sampling on the 18 x 18 scratch canvas (cached) and the dot painter.

#include <QImage>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>

namespace chimei {

// A character cell is 18 x 18 dots at a 3-pixel pitch, 2 x 2 pixels each: 54 pixels wide.
inline constexpr int kDots = 18;
inline constexpr int kDotPitch = 3;
inline constexpr int kCellWidth = kDots * kDotPitch;
// The visible display: eight cells.
inline constexpr int kViewWidth = 432;
inline constexpr int kViewHeight = 58;
inline constexpr int kCanvasHeight = 56;
// An absurdly long name still gets a canvas that can be allocated; dots beyond it are dropped.
inline constexpr int kMaxCanvasWidth = kCellWidth * 1000;

QString gothicFace(); // "ＭＳ ゴシック"
QString minchoFace(); // "ＭＳ 明朝"

// The cells of a name, cut at character boundaries: a cell holds one double-byte character of code
// page 932, or up to two single-byte ones; a single-byte character followed by a double-byte one
// (or ending the name) has a cell of its own. Each cell's text is what code page 932 keeps of it:
// a character it cannot hold becomes "?", as it is stored. Names of double-byte characters only,
// and even runs of single-byte ones, give the 2-byte pieces the name was once cut into.
QStringList cellsOf(const QString &name);

// Where the cells of a name go: first cell at x0, then every pitch pixels, and the width of the
// display canvas; scrolls tells whether the cells (with the prefix's two) pass the display's eight.
struct Layout {
    int x0 = 0;
    int pitch = 0;
    int width = kViewWidth;
    bool scrolls = false;
};
// cells: the name's cell count (cellsOf); prefix: the "次は" cells are drawn.
Layout layoutFor(qint32 cells, bool prefix);

// The code page 932 code of the first character of ch as a signed 16-bit number: a single byte
// is 0..255, a double-byte character (lead * 256 + trail) - 65536. Empty text is 0.
qint16 charCode(const QString &ch);

// The face a name character is printed in under the face rule mode (unknown modes: Gothic).
QString faceFor(qint16 fontMode, qint16 code);

// The vertical-writing forms that have a horizontal counterpart, replaced only when the cell holds
// exactly that one character.
QString horizontalForm(const QString &ch);

// The persistent font state of the scratch canvas.
struct ScratchFont {
    QString face = gothicFace();
    int pixelSize = 19;
    bool bold = false;
    int row = 0;

    bool operator==(const ScratchFont &other) const = default;
};

// One printed scratch canvas and which of its pixels are exactly black.
struct Glyph {
    QImage scratch;
    // Bit j of columns[i] is set when the scratch pixel (i, j) is lit.
    std::array<quint32, kDots> columns{};

    bool lit(int i, int j) const
    {
        return i >= 0 && i < kDots && j >= 0 && j < kDots && ((columns[i] >> j) & 1u) != 0;
    }
    int dotCount() const;
};

// A blank scratch canvas: the window background, white.
QImage blankScratch();

// Prints text black on a blank scratch canvas at column 0 of the font's row, bi-level, and samples
// it. Bold is printed twice, the second time one pixel to the right, which keeps the strokes of the
// 18-dot matrix apart (the faces have no bold of their own).
Glyph renderGlyph(const QString &text, const ScratchFont &font);

// renderGlyph through a process-wide cache keyed by text, face, size, weight and row.
Glyph glyph(const QString &text, const ScratchFont &font);
void clearGlyphCache();
qsizetype glyphCacheSize();

// Paints the lit samples of g as 2 x 2 squares at a 3-pixel pitch with the cell corner at x, y,
// clipped to the canvas.
void drawDots(QImage &canvas, int x, int y, const Glyph &g, QRgb colour);

// The display canvas as shown at a scale (board zoom times the screen's device pixel ratio). The
// canvas holds the dot lattice at one sample per board pixel, every dot a 2 x 2 block on a 3-pixel
// pitch, so at a whole scale k each sample becomes a k x k block: dots 2k wide on a 3k pitch, with
// their gaps, exactly. Other scales round the block edges to whole pixels.
QImage scaleLattice(const QImage &canvas, qreal scale);

} // namespace chimei
