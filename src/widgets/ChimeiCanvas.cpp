#include "widgets/ChimeiCanvas.h"

#include "platform/Colors.h"
#include "widgets/ChimeiDraw.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Up to this many pixels (a name of some 50 characters at x4 on a screen of device pixel ratio 2)
// the scaled drawing is kept for the scroll's frames.
constexpr qreal kMaxShownPixels = 16.0 * 1024 * 1024;

} // namespace

ChimeiCanvas::ChimeiCanvas(QWidget *parent, const QRect &geometry, quint32 backColor)
    : QWidget(parent)
    , m_image(geometry.size(), QImage::Format_RGB32)
    , m_backColor(backColor)
{
    // paintEvent fills the exposed area from the image, so Qt need not erase it first; this holds
    // while the image covers the widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(geometry);
    clear();
}

void ChimeiCanvas::setBackColor(quint32 colour)
{
    m_backColor = colour;
    clear();
}

void ChimeiCanvas::clear()
{
    canvas().fill(platform::colorFromBgr(m_backColor));
    m_plain = true;
    update();
}

void ChimeiCanvas::setCanvasWidth(int width)
{
    width = std::max(width, 1);
    if (width != m_image.width()) {
        QImage grown(width, m_image.height(), QImage::Format_RGB32);
        grown.fill(platform::colorFromBgr(m_backColor));
        QPainter p(&grown);
        p.drawImage(0, 0, m_image);
        p.end();
        m_image = grown;
        m_shownScale = 0;
        m_shown = QImage();
    }
    resize(width * m_zoom, m_image.height() * m_zoom);
    update();
}

void ChimeiCanvas::setZoom(int zoom)
{
    m_zoom = std::clamp(zoom, 1, 4);
    resize(m_image.size() * m_zoom);
    update();
}

QImage &ChimeiCanvas::canvas()
{
    m_shownScale = 0;
    m_shown = QImage();
    m_plain = false;
    return m_image;
}

void ChimeiCanvas::setImage(const QImage &image)
{
    m_image = image;
    m_shownScale = 0;
    m_shown = QImage();
    m_plain = false;
    update();
}

const QImage &ChimeiCanvas::shown(qreal scale) const
{
    if (m_shownScale != scale || m_shown.isNull()) {
        m_shown = chimei::scaleLattice(m_image, scale);
        m_shownScale = scale;
    }
    return m_shown;
}

void ChimeiCanvas::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect r = event->rect();
    const qreal dpr = devicePixelRatioF();
    if (m_zoom == 1 && dpr == 1.0) {
        p.drawImage(r.topLeft(), m_image, r);
        return;
    }
    if (m_plain) {
        // Nothing drawn but the background (the viewport, an empty name): no scaled copy to keep.
        p.fillRect(r, platform::colorFromBgr(m_backColor));
        return;
    }
    const qreal scale = m_zoom * dpr;
    const int whole = static_cast<int>(std::lround(scale));
    if (whole >= 2 && scale == whole) {
        // A whole scale: the painter enlarges the board pixels under the exposed part straight
        // onto the screen, each into a whole x whole square, with no enlarged copy kept or made.
        const int x0 = std::max(r.x() / m_zoom, 0);
        const int y0 = std::max(r.y() / m_zoom, 0);
        const int x1 = std::min((r.x() + r.width() + m_zoom - 1) / m_zoom, m_image.width());
        const int y1 = std::min((r.y() + r.height() + m_zoom - 1) / m_zoom, m_image.height());
        if (x1 > x0 && y1 > y0)
            p.drawImage(QRect(x0 * m_zoom, y0 * m_zoom, (x1 - x0) * m_zoom, (y1 - y0) * m_zoom), m_image,
                        QRect(x0, y0, x1 - x0, y1 - y0));
        return;
    }
    const qreal shownPixels = m_image.width() * scale * m_image.height() * scale;
    if (shownPixels <= kMaxShownPixels) {
        // Block-scaled once per drawing, then copied pixel for pixel onto the screen.
        const QImage &image = shown(scale);
        // The widget's logical pixels are board pixels times zoom: the image has dpr pixels to each.
        const QRectF source(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr);
        p.drawImage(QRectF(r), image, source);
        return;
    }
    // A very long name: only the board pixels under the exposed part are scaled, each time.
    const int x0 = r.x() / m_zoom;
    const int y0 = r.y() / m_zoom;
    const int x1 = (r.x() + r.width() + m_zoom - 1) / m_zoom;
    const int y1 = (r.y() + r.height() + m_zoom - 1) / m_zoom;
    QImage part = chimei::scaleLattice(m_image.copy(x0, y0, x1 - x0, y1 - y0), scale);
    part.setDevicePixelRatio(dpr);
    p.drawImage(QPoint(x0 * m_zoom, y0 * m_zoom), part);
}
