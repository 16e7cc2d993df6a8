#pragma once

#include <QImage>
#include <QWidget>

// A borderless drawing surface of the stop-name display. It keeps its drawing in a persistent
// image the size of the surface and paints that image as it is. Colours are 0x00BBGGRR.
class ChimeiCanvas : public QWidget {
    Q_OBJECT

public:
    ChimeiCanvas(QWidget *parent, const QRect &geometry, quint32 backColor);

    quint32 backColor() const { return m_backColor; }
    // Setting the background erases the drawing.
    void setBackColor(quint32 colour);
    quint32 foreColor() const { return m_foreColor; }
    void setForeColor(quint32 colour) { m_foreColor = colour; }
    // 1: 3-D, 0: flat. Without a border it changes nothing that is drawn.
    qint16 appearance() const { return m_appearance; }
    void setAppearance(qint16 value) { m_appearance = value; }

    // Fills the drawing with the background.
    void clear();
    // Changes the width; what is drawn stays, a new part shows the background.
    void setCanvasWidth(int width);

    const QImage &image() const { return m_image; }
    // For drawing; call update() afterwards.
    QImage &canvas() { return m_image; }
    // Replaces the drawing with an image of the surface's size.
    void setImage(const QImage &image);

    QSize sizeHint() const override { return m_image.size(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    quint32 m_backColor;
    quint32 m_foreColor = 0;
    qint16 m_appearance = 1;
};
