#pragma once

// Pixel helpers of the stop-name display's tests: colours, dot counts and whole glyph cells.

#include "widgets/ChimeiDraw.h"
#include "platform/Colors.h"

#include <QImage>

#include <algorithm>

#include <gtest/gtest.h>

namespace chimeitest {

inline QRgb rgb(quint32 bgr)
{
    return platform::colorFromBgr(bgr).rgb();
}

// Pixels of exactly that colour in the columns x0 .. x1 - 1 (x1 < 0: to the right edge).
inline int countColour(const QImage &img, QRgb colour, int x0 = 0, int x1 = -1)
{
    if (x1 < 0)
        x1 = img.width();
    const QImage rgb32 = img.convertToFormat(QImage::Format_RGB32);
    const QRgb want = colour | 0xFF000000u;
    int n = 0;
    for (int y = 0; y < rgb32.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb32.constScanLine(y));
        for (int x = std::max(x0, 0); x < std::min(x1, rgb32.width()); ++x)
            n += (line[x] | 0xFF000000u) == want;
    }
    return n;
}

inline chimei::Glyph gothic(const QString &ch)
{
    return chimei::renderGlyph(ch, chimei::ScratchFont{});
}

// Every dot of the glyph is lit in the colour at the cell corner x, y of img.
inline ::testing::AssertionResult cellAt(const QImage &img, int x, const chimei::Glyph &g, QRgb colour)
{
    for (int i = 0; i < chimei::kDots; ++i)
        for (int j = 0; j < chimei::kDots; ++j) {
            if (!g.lit(i, j))
                continue;
            const int px = x + 3 * i, py = 3 * j;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    if (!img.valid(px + dx, py + dy) || img.pixel(px + dx, py + dy) != colour)
                        return ::testing::AssertionFailure()
                               << "dot " << i << "," << j << " of cell at " << x;
        }
    return ::testing::AssertionSuccess();
}

} // namespace chimeitest
