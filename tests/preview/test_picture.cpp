// The preview picture: persistent white image, resizing, the right-click copy menu.

#include "preview/SeirikenPicture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class PictureTest : public ::testing::Test {
protected:
    PictureTest()
    {
        window.resize(400, 300);
        picture = new SeirikenPicture(&window);
        picture->setGeometry(10, 10, 220, 93);
        picture->Cls();
        window.show();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    ~PictureTest() override { picture->MnuHide->hide(); }

    // Something recognisable in the picture.
    void drawMark()
    {
        QPainter painter(&picture->image());
        painter.fillRect(QRect(5, 5, 30, 20), Qt::blue);
        painter.fillRect(QRect(200, 80, 20, 13), Qt::black);
    }

    QWidget window;
    SeirikenPicture *picture = nullptr;
};

} // namespace

TEST_F(PictureTest, ClsLeavesAWhitePictureOfTheWidgetsSize)
{
    EXPECT_EQ(picture->image().size(), QSize(220, 93));
    drawMark();
    picture->Cls();
    for (const QPoint p : {QPoint(0, 0), QPoint(10, 10), QPoint(210, 85), QPoint(219, 92)})
        EXPECT_EQ(picture->image().pixel(p), qRgb(255, 255, 255));
}

TEST_F(PictureTest, ResizingKeepsTheDrawingAtTheTopLeft)
{
    drawMark();
    picture->resize(300, 120);
    ASSERT_EQ(picture->image().size(), QSize(300, 120));
    EXPECT_EQ(picture->image().pixel(10, 10), qRgb(0, 0, 255));
    EXPECT_EQ(picture->image().pixel(210, 85), qRgb(0, 0, 0));
    EXPECT_EQ(picture->image().pixel(250, 100), qRgb(255, 255, 255)) << "new room is white";
    picture->resize(100, 50);
    ASSERT_EQ(picture->image().size(), QSize(100, 50));
    EXPECT_EQ(picture->image().pixel(10, 10), qRgb(0, 0, 255));
}

TEST_F(PictureTest, ShowsItsImage)
{
    drawMark();
    picture->update();
    const QImage shown = picture->grab().toImage();
    EXPECT_EQ(shown.pixel(10, 10), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(100, 50), qRgb(255, 255, 255));
}

TEST_F(PictureTest, RightClickCopiesThePicture)
{
    drawMark();
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(picture->MnuHide->isVisible()) << "a left click does nothing";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    QTest::mousePress(picture, Qt::RightButton, {}, QPoint(20, 20));
    ASSERT_TRUE(picture->MnuHide->isVisible());
    ASSERT_EQ(picture->MnuHide->actions().size(), 1);
    EXPECT_EQ(picture->MnuHide->actions()[0]->text(), QStringLiteral("コピー(&C)"));
    EXPECT_EQ(picture->MnuHide->actions()[0], picture->MnuHideCopy);
    picture->MnuHideCopy->trigger();
    picture->MnuHide->hide();

    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(220, 93));
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), picture->image());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty()) << "the clipboard was emptied first";
}
