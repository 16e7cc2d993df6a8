#pragma once

#include <QImage>
#include <QWidget>

class QAction;
class QMenu;

// The ticket preview picture: a white picture box that keeps its drawing in a persistent image of
// the ticket's size. The image is shown one image pixel per screen pixel while it fits the area
// the picture may take; a larger ticket is shown scaled down to fit that area, smoothly and whole.
// A press of the right mouse button pops up its menu, whose one item "コピー(&C)" puts the image,
// at the ticket's own size, on the clipboard.
class SeirikenPicture : public QWidget {
    Q_OBJECT
public:
    explicit SeirikenPicture(QWidget *parent = nullptr);

    // The persistent image: the ticket's size once setTicketSize() was called, until then the
    // widget's size (also while the widget is hidden). Call update() after drawing into it.
    QImage &image();
    const QImage &image() const;
    // Sizes the image to the ticket (at least 1 x 1) and the widget to the ticket scaled down to fit
    // the fit area, keeping its proportions; a ticket that fits is shown at its own size.
    void setTicketSize(const QSize &size);
    QSize ticketSize() const;
    // The largest size the widget takes for a ticket; an empty size sets no limit.
    void setFitArea(const QSize &area);
    // The image as the widget shows it: the image itself, or scaled smoothly to the widget's size.
    QImage shownImage() const;
    // Fills the picture with its background colour (white) and shows it.
    void Cls();
    // Empties the clipboard and puts the image on it as a bitmap.
    void CopyToClipboard() const;

    // The pop-up menu and its copy item.
    QMenu *MnuHide = nullptr;
    QAction *MnuHideCopy = nullptr;

    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Brings the image to the widget's size: what was drawn stays at the top-left corner, new room
    // is white. A hidden widget gets no resize events, so every access checks.
    void followSize() const;

    mutable QImage m_image;
    QSize m_ticketSize; // invalid until setTicketSize(): the image then follows the widget
    QSize m_fitArea;
};
