// The preview picture: persistent white image, resizing, the right-click copy menu.

#include "preview/SeirikenPicture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Exercises SeirikenPicture as a child of a plain window: its image, its size on screen and its
// copy menu. Tests draw straight into the image the widget hands out, ask for a repaint, then grab
// the widget or window and compare pixels. Two sizes are kept apart throughout: the image has the
// design's size, while the widget may be smaller to stay within the fit area. The clipboard is
// shared by the tests, so the fixture gives it known text each time.
class PictureTest : public ::testing::Test {
protected:
    PictureTest()
    {
        window.resize(400, 300);
        picture = new SeirikenPicture(&window);
        picture->setGeometry(10, 10, 220, 93);
        picture->Cls();
        window.show();
        // Known text shows both that a left click leaves the clipboard alone and that a copy
        // replaces what was there.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    // A failed assertion can leave the popup open. The body runs before the window, and with it
    // the picture, is destroyed, so the pointer is still valid.
    ~PictureTest() override { picture->MnuHide->hide(); }

    // Something recognisable in the picture.
    void drawMark()
    {
        QPainter painter(&picture->image());
        painter.fillRect(QRect(5, 5, 30, 20), Qt::blue);
        // Ends exactly at the corner of the 220 x 93 picture; in a narrower image, such as 150 x
        // 115, it falls outside and just the blue mark is drawn.
        painter.fillRect(QRect(200, 80, 20, 13), Qt::black);
    }

    QWidget window;
    // Owned by the window as its Qt parent, so it is not deleted here.
    SeirikenPicture *picture = nullptr;
};

} // namespace

TEST_F(PictureTest, ClsLeavesAWhitePictureOfTheWidgetsSize)
{
    EXPECT_EQ(picture->image().size(), QSize(220, 93));
    drawMark();
    picture->Cls();
    // The two middle points lie inside the marks just drawn, the outer two in opposite corners.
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
    // Shrinking cuts off the black mark and keeps the blue one, which starts at (5, 5).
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

    // Just the press is sent, without a release: the menu is expected to open on it.
    QTest::mousePress(picture, Qt::RightButton, {}, QPoint(20, 20));
    ASSERT_TRUE(picture->MnuHide->isVisible());
    ASSERT_EQ(picture->MnuHide->actions().size(), 1);
    EXPECT_EQ(picture->MnuHide->actions()[0]->text(), QStringLiteral("コピー(&C)"));
    EXPECT_EQ(picture->MnuHide->actions()[0], picture->MnuHideCopy);
    picture->MnuHideCopy->trigger();
    picture->MnuHide->hide();

    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(220, 93));
    // Converted first, because QImage treats images of different formats as unequal.
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), picture->image());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty()) << "the clipboard was emptied first";
}

namespace {

// A design with a dark frame along its four edges and a red inside, as large as asked.
void drawFramedDesign(SeirikenPicture &picture)
{
    // A reference to the widget's own image, so the design lands in the picture itself.
    QImage &image = picture.image();
    image.fill(Qt::red);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    const int w = image.width(), h = image.height();
    // For 1000 x 1000 this gives 25 pixels, which come out about 3 wide at 118. Small designs get
    // the minimum of 2.
    const int t = std::max(2, std::max(w, h) / 40); // thick enough to stay dark when scaled down
    for (const QRect &edge :
         {QRect(0, 0, w, t), QRect(0, h - t, w, t), QRect(0, 0, t, h), QRect(w - t, 0, t, h)})
        painter.fillRect(edge, Qt::black);
    painter.end();
    picture.update();
}

bool dark(QRgb p)
{
    return qRed(p) < 110 && qGreen(p) < 110 && qBlue(p) < 110;
}

} // namespace

// Whatever the design's size, the picture shows all of it within the area it may take: the
// frame's four edges are on screen, nothing is drawn beyond, and the copy is the whole design.
TEST_F(PictureTest, ALargerDesignIsScaledDownWholeTheCopyStaysFullSize)
{
    const QSize area(220, 118);
    picture->setFitArea(area);
    QPalette palette = window.palette();
    // A dark green that the design does not contain, so a window pixel can be told from a picture
    // pixel.
    palette.setColor(QPalette::Window, QColor(0x20, 0x60, 0x20));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    struct Row {
        QSize design;
        QSize shown;
    };
    // Results are rounded down: 221 x 118 is scaled by 220/221, which makes the height 117.47 and
    // so 117. The flat 1000 x 10 ends at 220 x 2.
    const std::vector<Row> rows = {
        {.design = {120, 120}, .shown = {118, 118}}, {.design = {220, 115}, .shown = {220, 115}},
        {.design = {220, 118}, .shown = {220, 118}}, {.design = {100, 60}, .shown = {100, 60}},
        {.design = {180, 240}, .shown = {88, 118}},  {.design = {240, 300}, .shown = {94, 118}},
        {.design = {440, 118}, .shown = {220, 59}},  {.design = {1000, 1000}, .shown = {118, 118}},
        {.design = {221, 118}, .shown = {220, 117}}, {.design = {1000, 10}, .shown = {220, 2}},
    };
    for (const Row &row : rows) {
        const std::string label =
            std::to_string(row.design.width()) + "x" + std::to_string(row.design.height());
        picture->setTicketSize(row.design);
        ASSERT_EQ(picture->image().size(), row.design) << label << ": the drawing keeps the design's size";
        EXPECT_EQ(picture->size(), row.shown) << label;
        EXPECT_EQ(picture->pos(), QPoint(10, 10)) << label;
        drawFramedDesign(*picture);

        // The window is grabbed, not the picture, so that anything drawn beside the picture would
        // be seen too.
        const QImage screen = window.grab().toImage();
        const QRect shown = picture->geometry();
        // The design's edges are all on screen: never cut.
        if (row.shown.height() >= 8 && row.shown.width() >= 8) {
            // The 1000 x 10 row does not get here: at 2 pixels high it has no inside to tell from
            // its frame.
            const QPoint mid = shown.center();
            for (const QPoint p : {QPoint(shown.left(), mid.y()), QPoint(shown.right(), mid.y()),
                                   QPoint(mid.x(), shown.top()), QPoint(mid.x(), shown.bottom())})
                EXPECT_TRUE(dark(screen.pixel(p))) << label << " edge at " << p.x() << "," << p.y();
            const QRgb inside = screen.pixel(mid);
            EXPECT_GT(qRed(inside), 200) << label << ": the red inside shows";
        }
        // Nothing beyond the shown picture, up to the area's edge.
        const QRect whole(QPoint(10, 10), area);
        // Goes two pixels past the area as well, in steps of three, to catch drawing that spills
        // over its edge.
        for (int y = whole.top(); y <= whole.bottom() + 2; y += 3)
            for (int x = whole.left(); x <= whole.right() + 2; x += 3) {
                if (shown.contains(x, y))
                    continue;
                // An assertion rather than an expectation, so that one stray pixel ends the test
                // instead of thousands reporting.
                ASSERT_EQ(screen.pixel(x, y), qRgb(0x20, 0x60, 0x20)) << label << " at " << x << "," << y;
            }

        picture->CopyToClipboard();
        const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(copied.size(), row.design) << label;
        EXPECT_EQ(copied, picture->image()) << label;
    }
}

// Scaling down blends the design's pixels instead of dropping every other one.
TEST_F(PictureTest, ScalingDownIsSmooth)
{
    picture->setFitArea(QSize(220, 118));
    picture->setTicketSize(QSize(440, 236));
    QImage &image = picture->image();
    // A one-pixel checkerboard at exactly twice the shown size: each shown pixel stands for two
    // black and two white ones, so averaging gives about 128, while picking single pixels would
    // give 0 or 255.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, ((x + y) % 2) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    picture->update();
    const QImage shown = picture->shownImage();
    ASSERT_EQ(shown.size(), QSize(220, 118));
    int grey = 0;
    for (int y = 10; y < 100; ++y)
        for (int x = 10; x < 200; ++x) {
            const int v = qGray(shown.pixel(x, y));
            grey += v > 60 && v < 195;
        }
    // The loops visit 190 * 90 = 17100 pixels; more than 15390 of them have to be grey.
    EXPECT_GT(grey, 190 * 90 * 9 / 10) << "a fine pattern turns grey, not black or white";
    const QImage onScreen = picture->grab().toImage();
    EXPECT_NEAR(qGray(onScreen.pixel(50, 50)), 128, 40);
}

// Without a fit area (or a design that fits) the picture is shown pixel for pixel.
TEST_F(PictureTest, ADesignThatFitsIsShownPixelForPixel)
{
    picture->setFitArea(QSize(220, 118));
    picture->setTicketSize(QSize(150, 115));
    drawMark();
    EXPECT_EQ(picture->size(), QSize(150, 115));
    EXPECT_EQ(picture->shownImage(), picture->image());
    EXPECT_EQ(picture->grab().toImage().convertToFormat(QImage::Format_RGB32), picture->image());
}
