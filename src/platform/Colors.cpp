/*
 * Converts between QColor and the packed integer by masking and shifting; the top byte is ignored
 * on the way in and zero on the way out, so alpha is lost.
 */
#include "platform/Colors.h"

namespace platform {

QColor colorFromBgr(quint32 bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

quint32 bgrFromColor(const QColor &color)
{
    const QRgb rgb = color.rgb();
    return static_cast<quint32>(qRed(rgb)) | (static_cast<quint32>(qGreen(rgb)) << 8) |
           (static_cast<quint32>(qBlue(rgb)) << 16);
}

} // namespace platform
