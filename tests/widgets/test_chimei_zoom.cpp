// The stop-name surfaces on a zoomed board: the lattice of board pixels shown in whole blocks,
// for a short canvas (scaled once and kept) and a very long one (scaled where it is exposed).

#include "widgets/ChimeiCanvas.h"
#include "widgets/ChimeiDraw.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(ChimeiZoom, LatticeBecomesBlocksOfTheScale)
{
    QImage lattice(6, 3, QImage::Format_RGB32);
    lattice.fill(qRgb(64, 64, 64));
    lattice.setPixel(0, 0, qRgb(255, 192, 128));
    lattice.setPixel(1, 0, qRgb(255, 192, 128));
    lattice.setPixel(4, 2, qRgb(1, 2, 3));
    EXPECT_EQ(chimei::scaleLattice(lattice, 1.0), lattice);
    for (int k : {2, 3, 4, 8}) {
        const QImage big = chimei::scaleLattice(lattice, k);
        ASSERT_EQ(big.size(), lattice.size() * k);
        for (int y = 0; y < big.height(); ++y)
            for (int x = 0; x < big.width(); ++x)
                ASSERT_EQ(big.pixel(x, y), lattice.pixel(x / k, y / k)) << k << ": " << x << "," << y;
    }
    EXPECT_EQ(chimei::scaleLattice(lattice, 1.5).size(), QSize(9, 5)) << "other scales round the edges";
}

TEST(ChimeiZoom, ShortAndVeryLongCanvasesShowTheSameBlocks)
{
    chimei::Glyph g;
    g.columns[0] = 0b101;
    g.columns[5] = 0b11;
    g.columns[17] = 1u << 17;
    for (int width : {432, 30000}) {
        SCOPED_TRACE(width);
        ChimeiCanvas canvas(nullptr, QRect(0, 0, width, 56), 0x404040);
        canvas.setZoom(4);
        ASSERT_EQ(canvas.size(), QSize(width * 4, 56 * 4));
        const int cellX = width - 108;
        chimei::drawDots(canvas.canvas(), cellX, 0, g, qRgb(255, 192, 128));
        const QRect exposed(cellX * 4 - 10, 0, 60 * 4, 56 * 4);
        const QImage shown = canvas.grab(exposed).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage expected = chimei::scaleLattice(canvas.image().copy(cellX - 3, 0, 62, 56), 4)
                                    .copy(2, 0, exposed.width(), exposed.height());
        EXPECT_EQ(shown, expected);
        // Dot (5, 1): a 2z square at (3 * 5 z, 3 z) of the cell, its gap after it.
        const QPoint dot(10 + 15 * 4, 3 * 4);
        EXPECT_EQ(shown.pixel(dot), qRgb(255, 192, 128));
        EXPECT_EQ(shown.pixel(dot + QPoint(7, 7)), qRgb(255, 192, 128));
        EXPECT_EQ(shown.pixel(dot + QPoint(8, 0)), qRgb(64, 64, 64));
        EXPECT_EQ(shown.pixel(dot + QPoint(0, 8)), qRgb(64, 64, 64));
    }
}

// At every whole zoom the exposed part is enlarged straight onto the screen: the same blocks as
// the enlarged drawing, from an exposed rectangle that does not start on a board pixel.
TEST(ChimeiZoom, EveryWholeZoomShowsTheBlocksOfTheDrawing)
{
    chimei::Glyph g;
    g.columns[0] = 0b101;
    g.columns[4] = 0b110;
    g.columns[17] = 1u << 16;
    for (int zoom : {2, 3, 4}) {
        SCOPED_TRACE(zoom);
        ChimeiCanvas canvas(nullptr, QRect(0, 0, 432, 56), 0x404040);
        canvas.setZoom(zoom);
        chimei::drawDots(canvas.canvas(), 100, 2, g, qRgb(255, 192, 128));
        const QRect exposed(97 * zoom + 1, zoom - 1, 61 * zoom, 40 * zoom + 1);
        const QImage shown = canvas.grab(exposed).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage expected = chimei::scaleLattice(canvas.image(), zoom).copy(exposed);
        EXPECT_EQ(shown, expected);
    }
}

} // namespace
