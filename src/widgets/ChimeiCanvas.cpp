#include "widgets/ChimeiCanvas.h"

#include "platform/Units.h"
#include "widgets/ChimeiDraw.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

ChimeiCanvas::ChimeiCanvas(QWidget *parent, const QRect &geometry, quint32 backColor)
    : QWidget(parent)
    , m_image(geometry.size(), QImage::Format_RGB32)
    , m_backColor(backColor)
{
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
    return m_image;
}

void ChimeiCanvas::setImage(const QImage &image)
{
    m_image = image;
    m_shownScale = 0;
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
    // Block-scaled once per drawing, then copied pixel for pixel onto the screen.
    const qreal scale = m_zoom * dpr;
    const QImage &image = shown(scale);
    // The widget's logical pixels are board pixels times zoom: the image has dpr pixels to each.
    const QRectF source(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr);
    p.drawImage(QRectF(r), image, source);
}
