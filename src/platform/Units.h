#pragma once

#include <QtGlobal>

namespace platform {

// Window positions are kept in twips: 15 per logical pixel at 96 dpi, whatever the real screen.
constexpr int kTwipsPerPixel = 15;
int twipsToPixels(qint64 twips);
qint64 pixelsToTwips(int pixels);

// A stored frame position (left and top, in twips) that names no place: the settings of a start
// that has not happened yet (the demo's). The window keeps the place its start gave it on the
// screen it starts on.
inline constexpr qint32 kUnplacedTwips = -2147483647 - 1;
inline bool isUnplaced(qint32 leftTwips, qint32 topTwips)
{
    return leftTwips == kUnplacedTwips && topTwips == kUnplacedTwips;
}

// Point sizes become pixel sizes at 96 dpi, rounded to the nearest (14.25 pt -> 19 px).
int pointsToPixels(double points);

} // namespace platform
