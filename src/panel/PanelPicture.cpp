#include "panel/PanelPicture.h"

#include "panel/PanelLayout.h"
#include "platform/Colors.h"
#include "widgets/M_Degit.h"
#include "platform/Fonts.h"

#include <QFont>
#include <QHash>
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
    // Row 0 has no row above it to share a gap with, so its line lies four pixels above its
    // labels: 108 - 4 = 104.
    if (r == 0)
        return labelRect(rowFirst(0)).top() - 4;
    // Halfway between the fields above and the labels below; for row 1 that is (158 + 162) / 2 =
    // 160.
    return (slotField(rowFirst(r - 1)).bottom() + labelRect(rowFirst(r)).top()) / 2;
}

int gridBottomLine()
{
    return slotField(rowFirst(2)).bottom() + 2;
}

// A row ends on the top line of the next one, so neighbouring rows share a single line and the
// separators meet it without a gap.
int rowBottomLine(int r)
{
    return r == 2 ? gridBottomLine() : rowTopLine(r + 1);
}

// The rows start at different pixels, so the leftmost field decides: row 0 gives 40 - 2 = 38, rows
// 1 and 2 give 39 - 2 = 37, and the result is 37.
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
    // Valid only when n is not the last of its row, since n + 1 would then lie in the next row.
    // After cell 1 the line is at (117 + 122) / 2 = 119, the half pixel being dropped.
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
    // Covers every pixel of the image, whose memory starts out uninitialised; the face drawn over
    // it leaves a three-pixel rim.
    p.fillRect(QRect(0, 0, kPictureWidth, kPictureHeight), kRimColor);
    QPainterPath face;
    face.addRoundedRect(QRectF(3, 3, kPictureWidth - 6, kPictureHeight - 6), 7, 7);
    p.fillPath(face, kFaceColor);
}

void paintArrowSign(QPainter &p)
{
    const QRect r = arrowSign();
    // The tip takes half the height: a sign 66 wide and 44 high has a body of 66 - 22 = 44 pixels,
    // and the text is centred in that part only.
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
    for (int n = 1; n <= kDegitCellCount; ++n) {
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
    // Centres the two characters as one block: with top 160 and height 106, y0 is 160 + (106 - 52)
    // / 2 = 187.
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
    // The outermost fields end at the grid's edge lines, the inner ones at the separators, each
    // one pixel short so that no line is covered.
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

namespace {

// Paints the rows top .. top + rows - 1 of the picture (in its own pixels) at a scale onto image,
// which is rows * scale device pixels high.
void paintRows(QImage &image, qreal scale, int top)
{
    // Painted in the picture's own pixels at any scale: the painter maps them to the image's.
    image.setDevicePixelRatio(scale);
    QPainter p(&image);
    p.translate(0, -top);
    paintFace(p);
    paintArrowSign(p);
    paintSlots(p, scale);
    paintSeparators(p);
    paintCaptions(p);
    p.end();
    image.setDevicePixelRatio(1.0);
}

// Builds an 8-bit image with an exact colour table from pieces of rows; fails past 256 colours.
class CompactBuilder {
public:
    explicit CompactBuilder(QSize size)
        : m_image(size, QImage::Format_Indexed8)
    {
    }
    // The rows of piece go to rows top.. of the image.
    bool add(const QImage &piece, int top)
    {
        const QImage source = piece.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < source.height() && top + y < m_image.height(); ++y) {
            const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
            uchar *out = m_image.scanLine(top + y);
            for (int x = 0; x < source.width(); ++x) {
                // Runs of one colour are the rule: only a change looks the colour up.
                const QRgb px = in[x] | 0xFF000000u;
                if (!m_any || px != m_last) {
                    const auto it = m_index.constFind(px);
                    if (it != m_index.constEnd()) {
                        m_lastIndex = *it;
                    } else {
                        if (m_table.size() == 256)
                            return false;
                        m_lastIndex = static_cast<uchar>(m_table.size());
                        m_index.insert(px, m_lastIndex);
                        m_table.append(px);
                    }
                    m_last = px;
                    m_any = true;
                }
                out[x] = m_lastIndex;
            }
        }
        return true;
    }
    QImage take()
    {
        m_image.setColorTable(m_table);
        return std::move(m_image);
    }

private:
    QImage m_image;
    QHash<QRgb, uchar> m_index;
    QList<QRgb> m_table;
    QRgb m_last = 0;
    uchar m_lastIndex = 0;
    bool m_any = false;
};

} // namespace

QImage paintBuiltInPicture(qreal scale)
{
    const auto length = [scale](int pixels) { return static_cast<int>(std::lround(pixels * scale)); };
    QImage image(length(kPictureWidth), length(kPictureHeight), QImage::Format_RGB32);
    paintRows(image, scale, 0);
    return image;
}

QImage paintCompactBuiltInPicture(qreal scale)
{
    // A whole scale is painted in bands of rows, each moved by whole device pixels, so that no
    // full-size 32-bit copy is ever held; the bands are the same pixels as the picture painted
    // whole.
    const int whole = static_cast<int>(std::lround(scale));
    if (whole >= 2 && scale == whole) {
        constexpr int kBand = 32;
        CompactBuilder builder(QSize(kPictureWidth * whole, kPictureHeight * whole));
        bool fits = true;
        for (int top = 0; fits && top < kPictureHeight; top += kBand) {
            QImage band(kPictureWidth * whole, std::min(kBand, kPictureHeight - top) * whole,
                        QImage::Format_RGB32);
            paintRows(band, scale, top);
            fits = builder.add(band, top * whole);
        }
        if (fits)
            return builder.take();
    }
    return compactCopy(paintBuiltInPicture(scale));
}

HeldPicture paintHeldBuiltInPicture(qreal scale)
{
    const int whole = static_cast<int>(std::lround(scale));
    if (whole >= 2 && scale == whole) {
        // Bands of 32 rows (as paintCompactBuiltInPicture), each moved by whole device pixels: the
        // same pixels as the picture painted whole, and only a band's 32 bits at a time.
        constexpr int kBand = 32;
        HeldPicture held;
        {
            HeldPicture::Builder builder(kPictureWidth * whole);
            for (int top = 0; top < kPictureHeight; top += kBand) {
                QImage band(kPictureWidth * whole, std::min(kBand, kPictureHeight - top) * whole,
                            QImage::Format_RGB32);
                paintRows(band, scale, top);
                builder.add(band);
            }
            held = builder.take();
        }
        // The bands are gone: their memory goes back before the window's own grows.
        releaseFreedMemory();
        if (!held.isNull())
            return held;
    }
    const QImage painted = paintBuiltInPicture(scale);
    HeldPicture::Builder builder(painted.width());
    builder.add(painted);
    HeldPicture held = builder.take();
    return held.isNull() ? HeldPicture(compactCopy(painted)) : held;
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
    return paintBuiltInPicture(scale);
}

QImage compactCopy(const QImage &picture)
{
    if (picture.isNull() || picture.format() == QImage::Format_Indexed8)
        return picture;
    CompactBuilder builder(picture.size());
    return builder.add(picture, 0) ? builder.take() : picture;
}

bool isBuiltIn(const QImage &picture)
{
    return !picture.isNull() && picture.cacheKey() == builtInPicture().cacheKey();
}

} // namespace panelpicture
