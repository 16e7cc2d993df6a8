#include "TestSupport.h"

#include "panel/Form1.h"
#include "panel/PanelLayout.h"
#include "panel/PanelPicture.h"
#include "panel/mdlModelPanel.h"
#include "widgets/M_Degit.h"
#include "PanelWidgets.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <utility>

namespace {

using panelpicture::builtInPicture;

const QRgb kSlotGrey = qRgb(128, 128, 128);
const QRgb kUnlit = qRgb(150, 150, 150);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

int countColour(const QImage &image, const QRect &area, QRgb colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) == colour ? 1 : 0;
    }
    return count;
}

// Pixels of a grey from low to high.
int countGreys(const QImage &image, const QRect &area, int low, int high)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            count +=
                qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) >= low && qRed(c) <= high ? 1 : 0;
        }
    }
    return count;
}

// The pixels just outside a rectangle.
QList<QPoint> ring(const QRect &r)
{
    QList<QPoint> points;
    for (int x = r.left() - 1; x <= r.right() + 1; ++x)
        points << QPoint(x, r.top() - 1) << QPoint(x, r.bottom() + 1);
    for (int y = r.top(); y <= r.bottom(); ++y)
        points << QPoint(r.left() - 1, y) << QPoint(r.right() + 1, y);
    return points;
}

TEST(BuiltInPicture, IsTheBoardFaceOfThePanelSize)
{
    const QImage &picture = builtInPicture();
    ASSERT_EQ(picture.size(), QSize(548, 285));
    EXPECT_EQ(&picture, &builtInPicture()); // painted once
    EXPECT_EQ(picture, panelpicture::paintBuiltInPicture());
    testsupport::saveArtifact(picture, QStringLiteral("panel-builtin"));

    // Light grey rim, a black face with rounded corners inside it.
    const QRgb rim = panelpicture::kRimColor.rgb();
    for (const QPoint p :
         {QPoint(0, 0), QPoint(547, 0), QPoint(0, 284), QPoint(547, 284), QPoint(1, 142), QPoint(274, 1),
          QPoint(546, 142), QPoint(274, 283), QPoint(4, 4), QPoint(544, 281)})
        EXPECT_EQ(picture.pixel(p), rim) << p.x() << "," << p.y();
    for (const QPoint p :
         {QPoint(10, 10), QPoint(537, 10), QPoint(10, 274), QPoint(537, 274), QPoint(274, 90)})
        EXPECT_EQ(picture.pixel(p), kBlack) << p.x() << "," << p.y();
}

TEST(BuiltInPicture, EverySlotLiesUnderItsCellAndLabel)
{
    const QImage &picture = builtInPicture();
    for (int n = 1; n <= 23; ++n) {
        SCOPED_TRACE(n);
        const QRect cell = panellayout::cellRect(n);
        // Grey field around the cell, unlit segments and no lit colour inside it.
        for (const QPoint p : ring(cell))
            ASSERT_EQ(picture.pixel(p), kSlotGrey) << p.x() << "," << p.y();
        EXPECT_GT(countColour(picture, cell, kUnlit), cell.width() * cell.height() / 10);
        EXPECT_EQ(countGreys(picture, cell, 128, 150), cell.width() * cell.height());
        // The unlit row is that of a blank cell of the fare cell's size, position for position.
        M_Degit blank;
        blank.setKeta(static_cast<qint16>(n <= 3 ? 4 : 3));
        blank.setDegitSize(2);
        blank.setValue(QVariant(0));
        EXPECT_EQ(picture.copy(cell), blank.render().convertToFormat(picture.format()));

        // Black label field where the label is drawn.
        const QRect label = panellayout::labelRect(n);
        EXPECT_EQ(countColour(picture, label, kBlack), label.width() * label.height());
        EXPECT_TRUE(panelpicture::labelField(n).contains(label));
        EXPECT_EQ(panelpicture::labelField(n).bottom() + 1, panelpicture::slotField(n).top());
    }
}

TEST(BuiltInPicture, SlotsAreSeparatedByThinWhiteLines)
{
    const QImage &picture = builtInPicture();
    for (int n = 1; n < 23; ++n) {
        if (n == 7 || n == 15)
            continue;
        SCOPED_TRACE(n);
        const QRect left = panelpicture::slotField(n);
        const QRect right = panelpicture::slotField(n + 1);
        const int y = left.center().y();
        int white = 0;
        for (int x = left.right() + 1; x < right.left(); ++x)
            white += picture.pixel(x, y) == kWhite ? 1 : 0;
        EXPECT_EQ(white, 1);
    }
    // One white line between the rows, across the whole grid.
    for (const auto &[upper, lower] : {std::pair{1, 8}, std::pair{8, 16}}) {
        const int from = panelpicture::slotField(upper).bottom() + 1;
        const int to = panellayout::labelRect(lower).top();
        int fullLines = 0;
        for (int y = from; y < to; ++y)
            fullLines += countColour(picture, QRect(38, y, 490, 1), kWhite) == 490 ? 1 : 0;
        EXPECT_EQ(fullLines, 1) << upper;
    }
}

TEST(BuiltInPicture, ArrowSignAndCaptions)
{
    const QImage &picture = builtInPicture();
    const QRect sign = panelpicture::arrowSign();
    EXPECT_LT(sign.right(), panellayout::toPixels(panellayout::kChimeiCtl).left());
    const int whiteInSign = countColour(picture, sign, kWhite);
    EXPECT_GT(whiteInSign, sign.width() * sign.height() / 2);
    // The black "次は" on it.
    EXPECT_GT(countColour(picture, sign, kBlack), 40);
    // The tip points right: the rightmost column is white only around the middle.
    EXPECT_EQ(picture.pixel(sign.right() - 2, sign.center().y()), kWhite);
    EXPECT_NE(picture.pixel(sign.right() - 2, sign.top() + 1), kWhite);
    EXPECT_NE(picture.pixel(sign.right() - 2, sign.bottom() - 1), kWhite);

    // "整理券" beside the first row of labels, "運賃" beside the lower rows: white strokes in the margin.
    const QRect firstLabels(4, panelpicture::labelField(1).top(), 32, panelpicture::labelField(1).height());
    EXPECT_GT(countGreys(picture, firstLabels, 200, 255), 20);
    const QRect lowerMargin(4, panellayout::labelRect(8).top(), 32, 100);
    EXPECT_GT(countColour(picture, lowerMargin, kWhite), 80);
}

TEST(PanelRender, FareCellsSitOnTheGreySlotsOfThePicture)
{
    Form1 panel;
    panel.setBackgroundPicture(testsupport::widgets(panel).imgRes[0]);
    panel.clearFares();
    testsupport::widgets(panel).Degit[1]->setValue(QVariant(230));
    testsupport::widgets(panel).Degit[12]->setValue(QVariant(1450));
    const QImage shown = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
    testsupport::saveArtifact(shown, QStringLiteral("panel-rendered"));

    for (int n = 1; n <= 23; ++n) {
        SCOPED_TRACE(n);
        const QRect cell = panellayout::cellRect(n);
        for (const QPoint p : ring(cell))
            ASSERT_EQ(shown.pixel(p), kSlotGrey) << p.x() << "," << p.y();
        // The cell's own face matches the slot it sits on.
        EXPECT_EQ(shown.pixel(cell.topLeft()), kSlotGrey);
        EXPECT_EQ(shown.pixel(cell.bottomRight()), kSlotGrey);
    }
    // Lit segments only in the cells that hold a value.
    const QRgb amber = qRgb(248, 210, 114);
    EXPECT_GT(countColour(shown, panellayout::cellRect(1), amber), 50);
    EXPECT_GT(countColour(shown, panellayout::cellRect(12), amber), 50);
    EXPECT_EQ(countColour(shown, panellayout::cellRect(2), amber), 0);
    // White label digits inside the black label fields.
    EXPECT_GT(countColour(shown, panellayout::labelRect(17), kWhite), 10);
}

} // namespace
