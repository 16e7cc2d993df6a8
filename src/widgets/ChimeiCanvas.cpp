/*
 * Keeps a drawing in an image and copies the exposed part to the screen, so moving or uncovering
 * the widget needs no redrawing by its owner.
 */
#include "widgets/ChimeiCanvas.h"

#include "platform/Colors.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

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
    m_image.fill(platform::colorFromBgr(m_backColor));
    update();
}

void ChimeiCanvas::setCanvasWidth(int width)
{
    // A QImage of width 0 is null and could not be filled or painted on.
    width = std::max(width, 1);
    if (width != m_image.width()) {
        QImage grown(width, m_image.height(), QImage::Format_RGB32);
        grown.fill(platform::colorFromBgr(m_backColor));
        QPainter p(&grown);
        p.drawImage(0, 0, m_image);
        p.end();
        m_image = grown;
    }
    resize(width, m_image.height());
    update();
}

void ChimeiCanvas::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void ChimeiCanvas::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect r = event->rect();
    p.drawImage(r.topLeft(), m_image, r);
}
