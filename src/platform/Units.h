#pragma once

#include <QtGlobal>

namespace platform {

// Window positions are kept in twips: 15 per logical pixel at 96 dpi, whatever the real screen.
constexpr int kTwipsPerPixel = 15;
int twipsToPixels(qint64 twips);
qint64 pixelsToTwips(int pixels);

// Point sizes become pixel sizes at 96 dpi, rounded to the nearest (14.25 pt -> 19 px).
int pointsToPixels(double points);

} // namespace platform
