#pragma once

#include <QColor>
#include <QtGlobal>

namespace platform {

// Colours are stored as 0x00BBGGRR: red is the low byte. The only conversions in the system.
QColor colorFromBgr(quint32 bgr);
quint32 bgrFromColor(const QColor &color);

} // namespace platform
