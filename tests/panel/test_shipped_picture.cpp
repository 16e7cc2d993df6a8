// The built-in panel picture comes painted by the build: the program shows the shipped pixels,
// which are those the painter gives at run time, and paints only zoomed or high-density copies.

#include "panel/PanelPicture.h"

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
