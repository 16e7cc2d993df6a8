// The zoomed board: window and children grown by the zoom, the stop-name dots 2z square on a 3z
// pitch, fare-cell digits drawn at the zoomed size (not an enlarged 1x image), the menu that
// chooses the zoom and "always on top". The PanelScale2 cases run with QT_SCALE_FACTOR=2 (their
// own CTest entry) and check the same at two device pixels a pixel.

#include "TestSupport.h"

#include "panel/Form1.h"
#include "panel/PanelPicture.h"
#include "panel/mdlModelPanel.h"
#include "platform/Colors.h"
#include "widgets/ChimeiCtl_DX.h"
#include "widgets/M_Degit.h"
#include "PanelWidgets.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

constexpr quint32 kFore = 0x80C0FF;           // the panel's stop-name colour
const QString kName = QStringLiteral("駅前"); // two cells: at x 135 and 243 on the board

QImage shot(QWidget &w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The lit dot samples of the name as drawn on the 1x display canvas: sample (i, j) of the cell at
// x0 is lit when its 2 x 2 dot is in the fore colour.
struct Samples {
    QList<QPoint> lit;
    QList<QPoint> unlit;
};
Samples samplesOf(const QImage &canvas, int x0, QRgb fore)
{
    Samples s;
    for (int i = 0; i < 18; ++i) {
        for (int j = 0; j < 18; ++j) {
            const QPoint p(x0 + 3 * i, 3 * j);
            (canvas.pixel(p) == fore ? s.lit : s.unlit).append(QPoint(i, j));
        }
    }
    return s;
}

// Checks every pixel of one character cell on a picture of the board at scale s (zoom times
// device pixel ratio): a pixel belongs to dot (i, j) when it lies in the first 2s of the 3s
// pitch both ways, and is lit exactly for the lit dots; the gaps show the background.
void expectDotsAt(const QImage &board, qreal s, int cellX, const Samples &samples, QRgb fore, QRgb back)
{
    const QPoint origin(79 + cellX, 18 - 1); // the display's place plus the canvas's
    const int k = static_cast<int>(s);
    int mismatches = 0;
    QSet<quint64> litSet;
    for (const QPoint &p : samples.lit)
        litSet.insert(static_cast<quint64>(p.x()) << 32 | static_cast<quint64>(p.y()));
    for (int y = origin.y() * k + k; y < (origin.y() + 54) * k; ++y) { // the top row of the canvas is clipped
        for (int x = origin.x() * k; x < (origin.x() + 54) * k; ++x) {
            const int u = x - origin.x() * k;
            const int v = y - origin.y() * k;
            const int i = u / (3 * k);
            const int j = v / (3 * k);
            const bool inDot = u % (3 * k) < 2 * k && v % (3 * k) < 2 * k;
            const bool lit =
                inDot && litSet.contains(static_cast<quint64>(i) << 32 | static_cast<quint64>(j));
            if (board.pixel(x, y) != (lit ? fore : back) && ++mismatches <= 5)
                ADD_FAILURE() << "scale " << s << ": pixel " << x << "," << y << " of dot " << i << "," << j
                              << (lit ? " should be lit" : " should be background");
        }
    }
    EXPECT_EQ(mismatches, 0) << "scale " << s;
}

TEST(PanelZoom, WindowChildrenAndOutlineGrowWithTheZoom)
{
    for (int z : {1, 2, 3, 4}) {
        SCOPED_TRACE(z);
        Form1 panel;
        panel.createRoundRegion();
        panel.setZoom(z);
        EXPECT_EQ(panel.zoom(), z);
        EXPECT_EQ(panel.size(), QSize(548 * z, 286 * z));
        EXPECT_EQ(testsupport::widgets(panel).Degit[1]->geometry(), QRect(41 * z, 129 * z, 76 * z, 29 * z));
        EXPECT_EQ(testsupport::widgets(panel).Degit[1]->image().size(), QSize(76 * z, 29 * z));
        EXPECT_EQ(testsupport::widgets(panel).Degit[23]->geometry(), QRect(469 * z, 235 * z, 57 * z, 29 * z));
        EXPECT_EQ(testsupport::widgets(panel).lblSeiriNum[16]->geometry(),
                  QRect(44 * z, 215 * z, 52 * z, 16 * z));
        EXPECT_EQ(testsupport::widgets(panel).lblSeiriNum[16]->font().pixelSize(), 19 * z);
        EXPECT_EQ(testsupport::widgets(panel).ChimeiCtl->geometry(), QRect(79 * z, 18 * z, 432 * z, 56 * z));
        EXPECT_EQ(testsupport::widgets(panel).ChimeiCtl->Picture1->y(), -z);
        // The rounded corners: a 3z x 3z corner ellipse cuts the corner, the edges' middles stay.
        const QRegion outline = panel.mask();
        const int w = 548 * z;
        const int h = 286 * z;
        for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
            EXPECT_FALSE(outline.contains(corner)) << corner.x() << "," << corner.y();
        for (const QPoint edge : {QPoint(w / 2, 0), QPoint(0, h / 2), QPoint(w - 1, h / 2),
                                  QPoint(w / 2, h - 1), QPoint(2 * z, 2 * z)})
            EXPECT_TRUE(outline.contains(edge)) << edge.x() << "," << edge.y();
        EXPECT_FALSE(outline.contains(QPoint(w, h / 2)));
        // The cut grows: at x2 and more the second pixel of the top row is cut too.
        EXPECT_EQ(outline.contains(QPoint(1, 0)), z == 1);
    }
}

TEST(PanelZoom, ZoomBackToOneGivesTheBoardOfBefore)
{
    Form1 plain;
    plain.setBackgroundPicture(testsupport::widgets(plain).imgRes[0]);
    testsupport::widgets(plain).Degit[5]->setValue(QVariant(230));
    testsupport::widgets(plain).ChimeiCtl->SetChimei(kName);
    const QImage before = shot(plain);

    Form1 panel;
    panel.setBackgroundPicture(testsupport::widgets(panel).imgRes[0]);
    panel.setZoom(3);
    testsupport::widgets(panel).Degit[5]->setValue(QVariant(230));
    testsupport::widgets(panel).ChimeiCtl->SetChimei(kName);
    mdlIniIoEx::BoardView view = panel.boardView();
    EXPECT_EQ(view.zoom, 3);
    panel.setZoom(1);
    EXPECT_EQ(shot(panel), before);
}

TEST(PanelZoom, StopNameDotsAreSquareWithTheirGapsAtEveryZoom)
{
    const QRgb fore = platform::colorFromBgr(kFore).rgb();
    const QRgb back = platform::colorFromBgr(0x808080).rgb();
    for (int z : {1, 2, 3, 4}) {
        SCOPED_TRACE(z);
        Form1 panel;
        panel.setZoom(z);
        testsupport::widgets(panel).ChimeiCtl->SetChimei(kName);
        // The canvas keeps the name on the board's pixels; the dots come from there.
        const QImage canvas = testsupport::widgets(panel).ChimeiCtl->Picture1->image();
        ASSERT_EQ(canvas.size(), QSize(432, 56));
        const Samples first = samplesOf(canvas, 135, fore);
        const Samples second = samplesOf(canvas, 243, fore);
        ASSERT_GT(first.lit.size(), 30);
        ASSERT_GT(second.lit.size(), 30);
        const QImage board = shot(panel);
        ASSERT_EQ(board.size(), QSize(548 * z, 286 * z));
        expectDotsAt(board, z, 135, first, fore, back);
        expectDotsAt(board, z, 243, second, fore, back);
    }
}

// Lit when nearer the lit colour than the unlit one.
bool litPixel(QRgb p, QRgb lit, QRgb unlit)
{
    const auto d = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    return d(p, lit) < d(p, unlit);
}

TEST(PanelZoom, DigitsAreDrawnAtTheZoomedSizeNotEnlarged)
{
    for (int z : {2, 3, 4}) {
        SCOPED_TRACE(z);
        M_Degit one;
        one.setKeta(3);
        one.setDegitSize(2);
        one.setDegitStyle(1);
        one.setValue(QVariant(247));
        M_Degit zoomed;
        zoomed.setKeta(3);
        zoomed.setDegitSize(2);
        zoomed.setDegitStyle(1);
        zoomed.setZoom(z);
        zoomed.setValue(QVariant(247));
        EXPECT_EQ(zoomed.shownText(), QStringLiteral("247"));
        const QImage small = one.image().convertToFormat(QImage::Format_RGB32);
        const QImage big = zoomed.image().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(big.size(), small.size() * z);
        EXPECT_EQ(zoomed.render(z), big) << "the image is the cell drawn at that scale";

        const QRgb lit = qRgb(248, 210, 114);
        const QRgb unlit = qRgb(150, 150, 150);
        // The same digits: the lit pixels of each z x z block, by majority, are those of 1x.
        int agree = 0;
        int mixed = 0;
        for (int y = 0; y < small.height(); ++y) {
            for (int x = 0; x < small.width(); ++x) {
                int litCount = 0;
                QRgb firstPixel = big.pixel(x * z, y * z);
                bool uniform = true;
                for (int dy = 0; dy < z; ++dy) {
                    for (int dx = 0; dx < z; ++dx) {
                        const QRgb p = big.pixel(x * z + dx, y * z + dy);
                        litCount += litPixel(p, lit, unlit) ? 1 : 0;
                        uniform = uniform && p == firstPixel;
                    }
                }
                agree += (2 * litCount > z * z) == litPixel(small.pixel(x, y), lit, unlit) ? 1 : 0;
                mixed += uniform ? 0 : 1;
            }
        }
        EXPECT_GE(agree, small.width() * small.height() * 9 / 10);
        // An enlarged 1x image is uniform in every z x z block; the slanted segment ends and the
        // smoothed edges of a face drawn at the size fall inside blocks.
        EXPECT_GE(mixed, 100);
        // Lit edges in steps finer than z: some row starts lit at a column that is not a multiple of z.
        int fineSteps = 0;
        for (int y = 0; y < big.height(); ++y) {
            for (int x = 1; x < big.width(); ++x) {
                if (litPixel(big.pixel(x, y), lit, unlit) && !litPixel(big.pixel(x - 1, y), lit, unlit) &&
                    x % z != 0)
                    ++fineSteps;
            }
        }
        EXPECT_GE(fineSteps, 20);
    }
}

TEST(PanelZoom, BuiltInPictureIsPaintedAtTheScale)
{
    const QImage one = panelpicture::builtInPicture();
    const QImage three = panelpicture::builtInPicture(3.0);
    ASSERT_EQ(three.size(), one.size() * 3);
    // The slots and the separators sit where they sit at 1x, times 3.
    for (int n : {1, 9, 23}) {
        const QRect field = panelpicture::slotField(n);
        EXPECT_EQ(three.pixel(field.left() * 3 + 1, field.top() * 3 + 1),
                  one.pixel(field.left() + 0, field.top() + 0));
    }
    Form1 fresh;
    EXPECT_TRUE(panelpicture::isBuiltIn(testsupport::widgets(fresh).imgRes[0]));
    QImage copy = one.copy();
    EXPECT_FALSE(panelpicture::isBuiltIn(copy)) << "a picture of the same look is still a user's";

    // On the panel: the built-in picture painted at x3, a user picture enlarged pixel by pixel.
    Form1 panel;
    panel.setZoom(3);
    panel.setBackgroundPicture(testsupport::widgets(panel).imgRes[0]);
    EXPECT_EQ(panel.shownBackground(3.0), three);
    QImage user(600, 300, QImage::Format_RGB32);
    user.fill(qRgb(0, 0, 200));
    user.setPixel(547, 285, qRgb(255, 0, 0));
    user.setPixel(548, 285, qRgb(0, 255, 0)); // beyond the panel: cut
    panel.setBackgroundPicture(user);
    const QImage shown = panel.shownBackground(3.0);
    ASSERT_EQ(shown.size(), QSize(548 * 3, 286 * 3));
    for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx)
            EXPECT_EQ(shown.pixel(547 * 3 + dx, 285 * 3 + dy), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(546 * 3 + 2, 285 * 3), qRgb(0, 0, 200));
    const QImage face = shot(panel);
    EXPECT_EQ(face.pixel(15, 300), qRgb(0, 0, 200)) << "in the margin, where no child covers it";
}

TEST(PanelZoom, ScrollMovesInBoardPixelsZoomTimesAsFar)
{
    Form1 panel;
    panel.setZoom(4);
    ChimeiCtl_DX &chimei = *testsupport::widgets(panel).ChimeiCtl;
    chimei.setSpeed(200);
    chimei.SetChimei(QStringLiteral("次の停留所は市役所前です"));
    ASSERT_TRUE(chimei.isScrolling());
    EXPECT_EQ(chimei.Picture1->width(), 4 * chimei.Picture1->canvasWidth());
    EXPECT_EQ(chimei.Picture1->x(), 432 * 4);
    // The first step moves by the whole part of Speed / 200, every later one by both parts.
    chimei.advanceScroll();
    EXPECT_EQ(chimei.Picture1->x(), (432 - 1) * 4);
    chimei.advanceScroll();
    EXPECT_EQ(chimei.Picture1->x(), (432 - 3) * 4);
    EXPECT_EQ(chimei.scrollPosition(), 432 - 4) << "kept in board pixels";
    chimei.setZoom(2);
    EXPECT_EQ(chimei.Picture1->x(), (432 - 3) * 2) << "a zoom change keeps the place on the board";
    chimei.SetChimei(QStringLiteral("駅"));
}

TEST(PanelZoom, LabelSizesFollowTheZoomAndTheNumberingStyle)
{
    Form1 panel;
    panel.setZoom(3);
    mdlModelPanel::SeirikenNumSet(panel, 2, 0);
    EXPECT_EQ(testsupport::widgets(panel).lblSeiriNum[1]->text(), QStringLiteral("な し"));
    EXPECT_EQ(testsupport::widgets(panel).lblSeiriNum[1]->font().pixelSize(), 16 * 3);
    EXPECT_EQ(testsupport::widgets(panel).lblSeiriNum[2]->font().pixelSize(), 19 * 3);
    panel.setZoom(2);
    EXPECT_EQ(testsupport::widgets(panel).lblSeiriNum[1]->font().pixelSize(), 16 * 2);
    mdlModelPanel::SeirikenNumSet(panel, 0, 0);
    EXPECT_EQ(testsupport::widgets(panel).lblSeiriNum[1]->font().pixelSize(), 19 * 2);
    panel.setZoom(1);
    EXPECT_EQ(testsupport::widgets(panel).lblSeiriNum[1]->font().pixelSize(), 19);
}

TEST(PanelMenu, OffersTheZoomsAndAlwaysOnTop)
{
    Form1 panel;
    QMenu *menu = panel.contextMenu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("×1"), QStringLiteral("×2"), QStringLiteral("×3"),
                           QStringLiteral("×4"), QStringLiteral("常に手前に表示"),
                           QStringLiteral("整理券番号の切り替え表示"), QStringLiteral("切り替え間隔")}));
    EXPECT_TRUE(panel.zoomActions()[0]->isChecked());
    EXPECT_TRUE(panel.alwaysOnTopAction()->isCheckable());
    EXPECT_FALSE(panel.alwaysOnTopAction()->isChecked());

    // A right click on the board (its surface or a cell) opens the menu.
    panel.show();
    for (QWidget *target :
         {static_cast<QWidget *>(&panel), static_cast<QWidget *>(testsupport::widgets(panel).Degit[3])}) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &event);
        EXPECT_TRUE(menu->isVisible());
        menu->hide();
    }
}

TEST(PanelMenu, ZoomActionsResizeTheWindow)
{
    Form1 panel;
    panel.show();
    panel.move(40, 30);
    QSignalSpy changed(&panel, &Form1::boardViewChanged);
    for (int z : {3, 2, 4, 1}) {
        SCOPED_TRACE(z);
        panel.zoomActions()[static_cast<std::size_t>(z - 1)]->trigger();
        EXPECT_EQ(panel.zoom(), z);
        EXPECT_EQ(panel.size(), QSize(548 * z, 286 * z));
        EXPECT_EQ(panel.pos(), QPoint(40, 30)) << "the top-left corner stays";
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(panel.zoomActions()[static_cast<std::size_t>(k - 1)]->isChecked(), k == z);
    }
    EXPECT_EQ(changed.count(), 4);
    panel.setZoom(9);
    EXPECT_EQ(panel.zoom(), 4) << "beyond x4 is x4";
    panel.setZoom(0);
    EXPECT_EQ(panel.zoom(), 1);
}

TEST(PanelMenu, AlwaysOnTopSetsTheWindowFlagAndKeepsTheWindowShown)
{
    Form1 panel;
    panel.show();
    panel.move(70, 50);
    panel.alwaysOnTopAction()->trigger();
    EXPECT_TRUE(panel.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(panel.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(panel.alwaysOnTop());
    EXPECT_TRUE(panel.alwaysOnTopAction()->isChecked());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.pos(), QPoint(70, 50));
    EXPECT_EQ(panel.boardView(), (mdlIniIoEx::BoardView{1, true}));
    panel.alwaysOnTopAction()->trigger();
    EXPECT_FALSE(panel.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(panel.isVisible());

    panel.setBoardView({3, true});
    EXPECT_EQ(panel.zoom(), 3);
    EXPECT_TRUE(panel.alwaysOnTop());
    EXPECT_TRUE(panel.alwaysOnTopAction()->isChecked());
}

// With QT_SCALE_FACTOR=2 every logical pixel is two device pixels: the board is drawn at them.
class PanelScale2 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qApp->devicePixelRatio() != 2.0)
            GTEST_SKIP() << "runs in the entry with QT_SCALE_FACTOR=2";
    }
};

TEST_F(PanelScale2, DotsAndDigitsAreDrawnAtTheDevicePixels)
{
    const QRgb fore = platform::colorFromBgr(kFore).rgb();
    const QRgb back = platform::colorFromBgr(0x808080).rgb();
    for (int z : {1, 2}) {
        SCOPED_TRACE(z);
        Form1 panel;
        panel.setZoom(z);
        panel.setBackgroundPicture(testsupport::widgets(panel).imgRes[0]);
        panel.show();
        testsupport::widgets(panel).Degit[4]->setValue(QVariant(247));
        testsupport::widgets(panel).ChimeiCtl->SetChimei(kName);
        const QImage canvas = testsupport::widgets(panel).ChimeiCtl->Picture1->image();
        const QImage board = shot(panel);
        ASSERT_EQ(board.size(), QSize(548 * z * 2, 286 * z * 2));
        expectDotsAt(board, 2 * z, 135, samplesOf(canvas, 135, fore), fore, back);
        expectDotsAt(board, 2 * z, 243, samplesOf(canvas, 243, fore), fore, back);

        // The fare cell drew itself at its device pixels, exactly as a cell drawn at that scale.
        M_Degit *cell = testsupport::widgets(panel).Degit[4];
        EXPECT_EQ(cell->image().devicePixelRatio(), 2.0);
        const QImage drawn = cell->render(2.0 * z);
        EXPECT_EQ(cell->image().size(), drawn.size());
        const QRect place(cell->pos() * 2, drawn.size());
        EXPECT_EQ(board.copy(place), drawn.convertToFormat(QImage::Format_RGB32));
        // The built-in picture too, where no child covers it.
        const QImage picture = panelpicture::builtInPicture(2.0 * z);
        EXPECT_EQ(board.pixel(10 * z, 100 * z), picture.pixel(10 * z, 100 * z));
        EXPECT_EQ(board.copy(0, 150 * 2 * z, 20 * z, 40 * z), picture.copy(0, 150 * 2 * z, 20 * z, 40 * z));
        testsupport::saveArtifact(board, QStringLiteral("panel-scale2-zoom%1").arg(z));
    }
}

} // namespace
