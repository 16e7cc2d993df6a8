#pragma once

#include <QImage>
#include <QWidget>

class QAction;
class QMenu;

// The ticket preview picture: a white picture box that keeps its drawing in a persistent image,
// shown one image pixel per screen pixel. A press of the right mouse button pops up its menu, whose
// one item "コピー(&C)" puts the image on the clipboard.
class SeirikenPicture : public QWidget {
    Q_OBJECT
public:
    explicit SeirikenPicture(QWidget *parent = nullptr);

    // The persistent image; it always has the widget's size, also while the widget is hidden.
    // Call update() after drawing into it.
    QImage &image();
    const QImage &image() const;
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
};
