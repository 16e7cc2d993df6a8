// The built-in panel picture comes painted by the build: the program shows the shipped pixels,
// which are those the painter gives at run time, and paints only zoomed or high-density copies.

#include "panel/Form1.h"
#include "panel/PanelPicture.h"
#include "PanelWidgets.h"

#include <QResource>

#include <gtest/gtest.h>

namespace {

TEST(ShippedPanelPicture, IsThePaintedPictureShownWhereItLies)
{
    const QResource shipped(QStringLiteral(":/miratos/panel-builtin.rgb32"));
    ASSERT_TRUE(shipped.isValid()) << "the build ships the picture";
    EXPECT_EQ(shipped.compressionAlgorithm(), QResource::NoCompression);
    EXPECT_EQ(shipped.size(), 548 * 285 * 4);

    const QImage &picture = panelpicture::builtInPicture();
    EXPECT_EQ(picture.size(), QSize(548, 285));
    EXPECT_EQ(picture.format(), QImage::Format_RGB32);
    // Pixel for pixel the picture the painter makes now, with the fonts of this machine.
    EXPECT_EQ(picture, panelpicture::paintBuiltInPicture(1.0));
    // Not painted, not even copied: the image reads the resource's bytes.
    if (reinterpret_cast<quintptr>(shipped.data()) % 4 == 0) {
        EXPECT_EQ(picture.constBits(), shipped.data());
    }
    EXPECT_TRUE(panelpicture::isBuiltIn(picture));
    EXPECT_FALSE(panelpicture::isBuiltIn(panelpicture::paintBuiltInPicture(1.0)));
}

} // namespace

namespace {

TEST(CompactPanelPicture, SamePixelsInAQuarterOfTheMemory)
{
    for (qreal scale : {2.0, 3.0, 4.0, 1.5}) {
        SCOPED_TRACE(::testing::Message() << "x" << scale);
        const QImage painted = panelpicture::paintBuiltInPicture(scale);
        const QImage compact = panelpicture::paintCompactBuiltInPicture(scale);
        ASSERT_EQ(compact.size(), painted.size());
        EXPECT_EQ(compact.format(), QImage::Format_Indexed8);
        EXPECT_LE(compact.colorCount(), 256);
        EXPECT_EQ(compact.convertToFormat(QImage::Format_RGB32), painted);
        EXPECT_EQ(panelpicture::compactCopy(painted).convertToFormat(QImage::Format_RGB32), painted);
        // Held as runs: the same pixels, whole and in parts.
        const panelpicture::HeldPicture held = panelpicture::paintHeldBuiltInPicture(scale);
        EXPECT_TRUE(held.isRuns());
        EXPECT_EQ(held.toImage(), painted);
        const QRect part(7, 101, 333, 57);
        EXPECT_EQ(held.part(part), painted.copy(part));
    }
    // A picture of more colours than an 8-bit table holds is kept as it is.
    QImage many(300, 2, QImage::Format_RGB32);
    for (int x = 0; x < 300; ++x) {
        many.setPixel(x, 0, qRgb(x % 256, x / 256, 7));
        many.setPixel(x, 1, qRgb(1, 2, 3));
    }
    const QImage kept = panelpicture::compactCopy(many);
    EXPECT_EQ(kept.format(), QImage::Format_RGB32);
    EXPECT_EQ(kept, many);
}

TEST(CompactPanelPicture, TheZoomedPanelHoldsOneCompactCopy)
{
    Form1 panel;
    panel.setBackgroundPicture(testsupport::widgets(panel).imgRes[0]);
    for (int zoom : {4, 2, 3}) {
        SCOPED_TRACE(::testing::Message() << "x" << zoom);
        panel.setZoom(zoom);
        const QImage shot = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const panelpicture::HeldPicture &held = panel.heldBackground(zoom);
        EXPECT_TRUE(held.isRuns());
        EXPECT_EQ(held.size(), QSize(548 * zoom, 285 * zoom));
        // Well under an 8-bit copy (548 z x 285 z bytes).
        EXPECT_LE(held.bytes(), qsizetype{548} * zoom * 285 * zoom / 3);
        // What the board shows is the picture painted at the zoom, where no child covers it.
        const QImage painted = panelpicture::paintBuiltInPicture(zoom);
        EXPECT_EQ(panel.shownBackground(zoom), painted);
        for (const QPoint board : {QPoint(1, 1), QPoint(20, 140), QPoint(540, 280)}) {
            const QPoint at = board * zoom;
            EXPECT_EQ(shot.pixel(at), painted.pixel(at)) << board.x() << "," << board.y();
        }
        // A part painted alone (the captions and the arrow sign, where no child lies) shows the
        // picture's pixels there too.
        const QRect part(QPoint(3, 1) * zoom + QPoint(1, 3), QSize(31, 270) * zoom);
        const QImage partShot = panel.grab(part).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(partShot, painted.copy(part));
    }
}

} // namespace
