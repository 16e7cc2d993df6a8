#pragma once

#include <QFont>
#include <QString>

namespace platform {

// Maps the face names the system asks for onto installed faces. Called once at start
// (and by the test main) before any window is built. Only a fallback: faceFamily() names the
// installed faces directly.
void installFontSubstitutions();

// The installed family that serves a face name of the board: "ＭＳ ゴシック" IPAGothic, "ＭＳ 明朝"
// IPAMincho, "ＭＳ Ｐゴシック" IPAPGothic, "M_DegitA"/"M_DegitB" DSEG7 Classic, "M_DegitC" DSEG7
// Modern. Asked for by its own name, a face is found without the alias lookups a substituted name
// costs. When that family is not installed, or for any other name, the name itself comes back, and
// the substitutions (or a face of that name) serve it as before.
QString faceFamily(const QString &face);
// A font of faceFamily(face).
QFont faceFont(const QString &face);

// A segment face made ready for the digit positions of one size class.
struct SegmentFont {
    // Pixel size, horizontal stretch, weight and slant set so that one position is the class's
    // width and the digit "8" fills the cell's height.
    QFont font;
    // The character drawn for a blank position: the segment faces' blank glyph "!", or a space
    // in a substitute face.
    QChar blank;
    // The baseline's distance from the cell's top edge.
    qreal baseline = 0;
    // True when the segment face is not installed and another face draws.
    bool substitute = false;
};

// The family and slant installed for a segment face name ("M_DegitA", "M_DegitB", "M_DegitC");
// an unknown name is served as "M_DegitA".
QString segmentFamily(const QString &faceName);
bool segmentItalic(const QString &faceName);

// Fits a font of the given family (or, when that family is not installed, of a substitute face)
// to a size class. segmentFont() keeps the results; this one computes every time.
SegmentFont makeSegmentFont(const QString &family, bool italic, int positionWidth, int cellHeight, bool bold);

// The ready font for a segment face, size class (position width and cell height in pixels) and
// weight. Computed once per combination; the reference stays valid.
const SegmentFont &segmentFont(const QString &faceName, int positionWidth, int cellHeight, bool bold);

} // namespace platform
