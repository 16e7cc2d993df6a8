/*
 * Keeps a drawing in an image and paints it through a widget that may be smaller. Access goes
 * through image(), which first calls followSize() so that the image has the ticket's size, or the
 * widget's while no ticket size is set. Drawing changes only the image; update() then schedules a
 * paint, and paintEvent() shows what shownImage() scales to the widget.
 */
#include "preview/SeirikenPicture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

SeirikenPicture::SeirikenPicture(QWidget *parent)
    : QWidget(parent)
{
    // Qt does not erase the background first; paintEvent() covers the whole widget, since
    // shownImage() has its size.
    setAttribute(Qt::WA_OpaquePaintEvent);
    MnuHide = new QMenu(QStringLiteral("MnuHide"), this);
    MnuHideCopy = MnuHide->addAction(QStringLiteral("コピー(&C)"));
    connect(MnuHideCopy, &QAction::triggered, this, &SeirikenPicture::CopyToClipboard);
}

void SeirikenPicture::Cls()
{
    image().fill(Qt::white);
    update();
}

void SeirikenPicture::CopyToClipboard() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->clear();
    clipboard->setImage(image());
}

void SeirikenPicture::setTicketSize(const QSize &size)
{
    m_ticketSize = size.expandedTo(QSize(1, 1));
    // m_ticketSize is valid from here on, so the image no longer follows the resize() below.
    followSize();
    QSize shown = m_ticketSize;
    // A 400 x 200 ticket in a 200 x 200 area is shown at 200 x 100. The lower bound keeps a very
    // thin ticket from scaling to a side of 0.
    if (!m_fitArea.isEmpty() && (shown.width() > m_fitArea.width() || shown.height() > m_fitArea.height()))
        shown = shown.scaled(m_fitArea, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    resize(shown);
    update();
}

QSize SeirikenPicture::ticketSize() const
{
    return image().size();
}

void SeirikenPicture::setFitArea(const QSize &area)
{
    m_fitArea = area;
    if (m_ticketSize.isValid())
        setTicketSize(m_ticketSize);
}

QImage SeirikenPicture::shownImage() const
{
    const QImage &full = image();
    const QSize shown = size().expandedTo(QSize(1, 1));
    if (full.size() == shown)
        return full;
    return full.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void SeirikenPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, shownImage());
}

QImage &SeirikenPicture::image()
{
    followSize();
    return m_image;
}

const QImage &SeirikenPicture::image() const
{
    followSize();
    return m_image;
}

void SeirikenPicture::followSize() const
{
    const QSize wanted = m_ticketSize.isValid() ? m_ticketSize : size().expandedTo(QSize(1, 1));
    if (m_image.size() == wanted)
        return;
    // Shrinking cuts off what lies beyond the new size, and growing again does not bring it back.
    QImage resized(wanted, QImage::Format_RGB32);
    resized.fill(Qt::white);
    QPainter painter(&resized);
    painter.drawImage(0, 0, m_image);
    painter.end();
    m_image = resized;
}

void SeirikenPicture::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    followSize();
}

// Only the right button does something: it pops up the copy menu where it was pressed.
void SeirikenPicture::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        MnuHide->popup(event->globalPosition().toPoint());
    event->accept();
}
