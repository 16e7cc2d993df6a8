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

QColor colorFromBgr(quint32 bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

quint32 bgrFromColor(const QColor &color)
{
    const QRgb rgb = color.rgb();
    return static_cast<quint32>(qRed(rgb)) | (static_cast<quint32>(qGreen(rgb)) << 8)
           | (static_cast<quint32>(qBlue(rgb)) << 16);
}

} // namespace platform
