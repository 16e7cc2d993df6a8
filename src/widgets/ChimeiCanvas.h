#pragma once

#include <QImage>
#include <QWidget>

// A borderless drawing surface of the stop-name display. It keeps its drawing in a persistent
// image of one sample per board pixel (the surface's size at zoom 1) and paints that image as it
// is, or, on a zoomed board or a high-density screen, scaled by whole blocks so the dots stay
// square with their gaps (at a whole scale straight onto the screen, with no enlarged copy).
// Colours are 0x00BBGGRR.
class ChimeiCanvas : public QWidget {
    Q_OBJECT

public:
    // geometry: the surface's place and size in board pixels (zoom 1).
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
    // Changes the width in board pixels; what is drawn stays, a new part shows the background.
    void setCanvasWidth(int width);
    // The width in board pixels (the widget is zoom times as wide).
    int canvasWidth() const { return m_image.width(); }

    // Board zoom 1..4: the widget's size is the drawing's size times zoom.
    int zoom() const { return m_zoom; }
    void setZoom(int zoom);

    // The drawing in board pixels.
    const QImage &image() const { return m_image; }
    // For drawing; call update() afterwards.
    QImage &canvas();
    // Replaces the drawing with an image of the surface's size.
    void setImage(const QImage &image);
    // The drawing as shown at a scale (zoom times device pixel ratio); kept until the drawing
    // or the scale changes. The paint itself needs it only at a scale that is not whole.
    const QImage &shown(qreal scale) const;

    QSize sizeHint() const override { return m_image.size() * m_zoom; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    quint32 m_backColor;
    quint32 m_foreColor = 0;
    qint16 m_appearance = 1;
    int m_zoom = 1;
    // Only the background is there (cleared and not drawn on since).
    bool m_plain = true;
    mutable QImage m_shown;
    mutable qreal m_shownScale = 0;
};
