/*
 * Converts between twips, pixels and points, rounding halves away from zero: 22 twips give 1
 * pixel, 23 give 2.
 */
#include "platform/Units.h"

#include <cmath>

namespace platform {

int twipsToPixels(qint64 twips)
{
    return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

qint64 pixelsToTwips(int pixels)
{
    return static_cast<qint64>(pixels) * kTwipsPerPixel;
}

int pointsToPixels(double points)
{
    return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

} // namespace platform
