#pragma once

#include "panel/HeldPicture.h"

#include <QColor>
#include <QImage>
#include <QRect>

// The built-in panel picture (548 x 285): the board's face painted from the panel layout, so
// that every slot lies under its fare cell and ticket-number label.
namespace panelpicture {

// Colours of the picture. The grey field and the unlit segments equal the fare cells' default
// background and unlit colour, so a cell blends into its slot.
inline const QColor kRimColor{192, 192, 192};
inline const QColor kFaceColor{0, 0, 0};
inline const QColor kSlotFieldColor{128, 128, 128};
inline const QColor kUnlitColor{150, 150, 150};
inline const QColor kSeparatorColor{255, 255, 255};

// The grey field of fare cell n = 1..23 (the cell's rectangle and a one-pixel margin).
QRect slotField(int n);
// The black field above it, where the ticket-number label is drawn.
QRect labelField(int n);
// The white arrow sign at the left of the upper band.
QRect arrowSign();

// Paints a new picture at scale times its size (board zoom times the screen's device pixel
// ratio): every part is painted at that size, the unlit digits by a cell drawn at that scale.
QImage paintBuiltInPicture(qreal scale = 1.0);
// The picture as a process first gets it.
QImage loadBuiltInPicture();
// The picture painted once per process.
const QImage &builtInPicture();
// The picture at a scale (painted anew at any scale but 1; the panel keeps the one it shows).
QImage builtInPicture(qreal scale);
// The picture at a scale as compactCopy() holds it, painted at a whole scale in bands so that no
// 32-bit copy of the whole picture is made on the way.
QImage paintCompactBuiltInPicture(qreal scale);
// The picture at a scale as the zoomed panel holds it: as runs of one colour, painted at a whole
// scale in bands of a few rows, so that neither a 32-bit nor an 8-bit copy of the whole is made.
HeldPicture paintHeldBuiltInPicture(qreal scale);
// The same pixels held in a quarter of the memory: an 8-bit image with an exact colour table when
// the picture has 256 colours or fewer (the built-in picture at x1..x4 has), else the picture.
QImage compactCopy(const QImage &picture);
// Whether picture is (a copy of) the built-in picture, which is painted anew at other scales.
bool isBuiltIn(const QImage &picture);

} // namespace panelpicture
