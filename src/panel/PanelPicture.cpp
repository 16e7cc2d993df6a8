#include "panel/PanelPicture.h"

#include "panel/PanelLayout.h"
#include "platform/Colors.h"
#include "widgets/M_Degit.h"
#include "platform/Fonts.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QResource>
#include <QVariant>

#include <QList>
#include <QPair>

#include <algorithm>
#include <cmath>

namespace panelpicture {

namespace {

using namespace panellayout;

// Lines and edges of the slot grid, derived from the cells and labels of each row.
int rowTopLine(int r)
{
    if (r == 0)
        return labelRect(rowFirst(0)).top() - 4;
    return (slotField(rowFirst(r - 1)).bottom() + labelRect(rowFirst(r)).top()) / 2;
}

int gridBottomLine()
{
    return slotField(rowFirst(2)).bottom() + 2;
}

int rowBottomLine(int r)
{
    return r == 2 ? gridBottomLine() : rowTopLine(r + 1);
}

int gridLeftLine()
{
    int left = kPictureWidth;
    for (int r = 0; r < 3; ++r)
        left = std::min(left, slotField(rowFirst(r)).left() - 2);
    return left;
}

int gridRightLine()
{
    int right = 0;
    for (int r = 0; r < 3; ++r)
        right = std::max(right, slotField(rowLast(r)).right() + 2);
    return right;
}

// The separator between fare cell n and the next one of its row.
int separatorAfter(int n)
{
    return (slotField(n).right() + slotField(n + 1).left()) / 2;
}

QFont captionFont(int pixelSize, bool bold, bool smooth = false)
{
    QFont font = platform::faceFont(QStringLiteral("ＭＳ ゴシック"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    // Bi-level strokes like the rest of the picture; only the small caption is smoothed to stay legible.
    if (!smooth)
        font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

void paintFace(QPainter &p)
{
    p.fillRect(QRect(0, 0, kPictureWidth, kPictureHeight), kRimColor);
    QPainterPath face;
    face.addRoundedRect(QRectF(3, 3, kPictureWidth - 6, kPictureHeight - 6), 7, 7);
    p.fillPath(face, kFaceColor);
}

void paintArrowSign(QPainter &p)
{
    const QRect r = arrowSign();
    const int body = r.width() - r.height() / 2;
    const QPolygon arrow({r.topLeft(), QPoint(r.left() + body, r.top()), QPoint(r.right(), r.center().y()),
                          QPoint(r.left() + body, r.bottom()), r.bottomLeft()});
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(arrow);
    p.setPen(Qt::black);
    p.setFont(captionFont(19, true));
    p.drawText(QRect(r.left() + 2, r.top(), body, r.height()), Qt::AlignCenter, QStringLiteral("次は"));
}

// Each slot: the grey field with a row of unlit slanted digits, drawn by a real digit cell of the
// fare cell's size so that its positions line up with those of the cell above it.
void paintSlots(QPainter &p, qreal scale)
{
    for (int n = 1; n <= kCellCount; ++n) {
        p.fillRect(slotField(n), kSlotFieldColor);
        M_Degit cell;
        cell.setKeta(static_cast<qint16>(cellKeta(n)));
        cell.setDegitSize(2);
        cell.setDegitStyle(0);
        cell.setBackColor(platform::bgrFromColor(kSlotFieldColor));
        cell.setBaseForeColor(platform::bgrFromColor(kUnlitColor));
        cell.setValue(QVariant(QString()));
        // Drawn at the picture's scale and put on its pixels unchanged.
        QImage digits = cell.render(scale);
        digits.setDevicePixelRatio(scale);
        p.drawImage(cellRect(n).topLeft(), digits);
    }
}

// One-pixel lines as filled pixel rows and columns, so that at a larger scale each covers
// exactly the pixels its 1x line becomes.
void hLine(QPainter &p, int x1, int x2, int y)
{
    p.fillRect(QRect(x1, y, x2 - x1 + 1, 1), kSeparatorColor);
}

void vLine(QPainter &p, int x, int y1, int y2)
{
    p.fillRect(QRect(x, y1, 1, y2 - y1 + 1), kSeparatorColor);
}

void paintSeparators(QPainter &p)
{
    const int left = gridLeftLine();
    const int right = gridRightLine();
    for (int r = 0; r < 3; ++r)
        hLine(p, left, right, rowTopLine(r));
    hLine(p, left, right, gridBottomLine());
    vLine(p, left, rowTopLine(0), gridBottomLine());
    vLine(p, right, rowTopLine(0), gridBottomLine());
    for (int r = 0; r < 3; ++r) {
        for (int n = rowFirst(r); n < rowLast(r); ++n)
            vLine(p, separatorAfter(n), rowTopLine(r), rowBottomLine(r));
    }
}

void paintCaptions(QPainter &p)
{
    p.setPen(Qt::white);
    const int margin = gridLeftLine();
    const QRect firstLabels = labelField(rowFirst(0));
    p.setFont(captionFont(11, false, true));
    p.drawText(QRect(3, firstLabels.top(), margin - 4, firstLabels.height()), Qt::AlignCenter,
               QStringLiteral("整理券"));

    // "運賃" written top to bottom beside rows 2 and 3.
    p.setFont(captionFont(19, true));
    const int top = rowTopLine(1);
    const int height = gridBottomLine() - top;
    const int step = 26;
    const int y0 = top + (height - 2 * step) / 2;
    p.drawText(QRect(3, y0, margin - 4, step), Qt::AlignCenter, QStringLiteral("運"));
    p.drawText(QRect(3, y0 + step, margin - 4, step), Qt::AlignCenter, QStringLiteral("賃"));
}

} // namespace

QRect slotField(int n)
{
    return cellRect(n).adjusted(-1, -1, 1, 1);
}

QRect labelField(int n)
{
    const int r = rowOf(n);
    const QRect field = slotField(n);
    const int left = n == rowFirst(r) ? gridLeftLine() + 1 : separatorAfter(n - 1) + 1;
    const int right = n == rowLast(r) ? gridRightLine() - 1 : separatorAfter(n) - 1;
    const int top = rowTopLine(r) + 1;
    return QRect(QPoint(left, top), QPoint(right, field.top() - 1));
}

QRect arrowSign()
{
    const QRect name = toPixels(kChimeiCtl);
    return QRect(8, name.top() + 6, name.left() - 13, name.height() - 12);
}

QImage paintBuiltInPicture(qreal scale)
{
    const auto length = [scale](int pixels) { return static_cast<int>(std::lround(pixels * scale)); };
    QImage image(length(kPictureWidth), length(kPictureHeight), QImage::Format_RGB32);
    // Painted in the picture's own pixels at any scale: the painter maps them to the image's.
    image.setDevicePixelRatio(scale);
    QPainter p(&image);
    paintFace(p);
    paintArrowSign(p);
    paintSlots(p, scale);
    paintSeparators(p);
    paintCaptions(p);
    p.end();
    image.setDevicePixelRatio(1.0);
    return image;
}

QImage loadBuiltInPicture()
{
    // Painted by the build (PanelPictureMain.cpp) and stored uncompressed: the image shows the
    // resource's own bytes. Without it, or when it does not fit, the picture is painted here.
    const QResource shipped(QStringLiteral(":/miratos/panel-builtin.rgb32"));
    const qsizetype bytes = qsizetype{kPictureWidth} * kPictureHeight * 4;
    if (shipped.isValid() && shipped.compressionAlgorithm() == QResource::NoCompression &&
        shipped.size() == bytes) {
        const QImage shown(shipped.data(), kPictureWidth, kPictureHeight, kPictureWidth * 4,
                           QImage::Format_RGB32);
        // The pixels are read as 32-bit words: bytes off that alignment are copied first.
        return reinterpret_cast<quintptr>(shipped.data()) % alignof(quint32) == 0 ? shown : shown.copy();
    }
    return paintBuiltInPicture();
}

const QImage &builtInPicture()
{
    static const QImage picture = loadBuiltInPicture();
    return picture;
}

QImage builtInPicture(qreal scale)
{
    if (scale == 1.0)
        return builtInPicture();
    // A zoom and a screen density or two per run: a handful of pictures at most.
    static QList<QPair<qreal, QImage>> painted;
    for (const auto &entry : painted) {
        if (entry.first == scale)
            return entry.second;
    }
    if (painted.size() >= 8)
        painted.removeFirst();
    painted.append({scale, paintBuiltInPicture(scale)});
    return painted.last().second;
}

bool isBuiltIn(const QImage &picture)
{
    return !picture.isNull() && picture.cacheKey() == builtInPicture().cacheKey();
}

} // namespace panelpicture
