#pragma once

#include <QImage>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>

// A row of Keta segment-digit positions showing a value right-aligned: every position shows its
// unlit "8" in BaseForeColor and the value's characters lie over it in DegitForeColor. Colours are
// 0x00BBGGRR. At zoom 1 the cell keeps a persistent image, redrawn by the properties that redraw
// and painted as it is; zoomed, it is painted straight onto the screen from pictures shared by the
// cells (the blank cell, each character), the same pixels. The accessible name is the text shown
// (blank positions as spaces).
class M_Degit : public QWidget {
    Q_OBJECT

public:
    explicit M_Degit(QWidget *parent = nullptr);

    // Opens the digit-settings dialog for this cell and stores the three values it hands back,
    // whatever the result; then draws. Returns the dialog's result (1 = confirmed).
    qint32 ShowSetDlg();

    quint32 BaseForeColor() const { return m_baseForeColor; }
    void setBaseForeColor(quint32 colour);
    quint32 DegitForeColor() const { return m_degitForeColor; }
    void setDegitForeColor(quint32 colour);
    // Above Keta becomes Keta. Takes effect at the next draw.
    qint16 FillZero() const { return m_fillZero; }
    void setFillZero(qint16 value);
    // 4 or more becomes 0; negative values are kept (no zero handling). Takes effect at the next draw.
    qint16 ZeroMode() const { return m_zeroMode; }
    void setZeroMode(qint16 value);
    // Above Keta - 1 becomes Keta - 1, then below 0 becomes 0. Takes effect at the next draw.
    qint16 Shift() const { return m_shift; }
    void setShift(qint16 value);
    // 1..15, anything else becomes 4; resizes and draws.
    qint16 Keta() const { return m_keta; }
    void setKeta(qint16 value);
    // 1, 2, 3, anything else becomes 0; resizes and draws.
    qint16 DegitSize() const { return m_degitSize; }
    void setDegitSize(qint16 value);
    // 1 = style B, 2 = style C, every other value style A (stored as given); draws.
    qint16 DegitStyle() const { return m_degitStyle; }
    void setDegitStyle(qint16 value);
    // A number or a text, stored unchanged (reading returns what was assigned); draws.
    QVariant Value() const { return m_value; }
    void setValue(const QVariant &value);

    // Every segment lit (true) or every segment unlit (false). Value keeps the "8" row or "".
    void ResetDegit(bool mode);

    // Whether the host lets the user open the settings dialog by double-clicking.
    bool UserSet() const { return m_userSet; }
    void setUserSet(bool value) { m_userSet = value; }
    QWidget *hwnd() { return this; }
    quint32 BackColor() const { return m_backColor; }
    void setBackColor(quint32 colour);

    // Size classes: position width and cell height in pixels.
    static int positionWidth(int degitSize);
    static int cellHeight(int degitSize);
    // The segment face of a style: "M_DegitA", "M_DegitB" or "M_DegitC".
    static QString faceName(int degitStyle);

    // Board zoom 1..4: the cell is zoom times as large and drawn at that size (the face fitted to
    // the zoomed positions), not enlarged. Resizes and draws.
    int zoom() const { return m_zoom; }
    void setZoom(int zoom);

    // The picture as last drawn: zoom times the device pixel ratio the cell's size in pixels,
    // with that device pixel ratio (zoomed, drawn anew for the caller).
    QImage image() const;
    // Draws the stored properties into a fresh image at scale times the cell's 1x size without
    // touching the cell.
    QImage render(qreal scale = 1.0) const;
    // The text of the last draw: what the lit positions show, blank positions as spaces.
    const QString &shownText() const { return m_shownText; }

    // The text shown for a value under the given settings (zero handling, filling, shifting,
    // cutting to keta positions).
    static QString displayText(const QVariant &value, int zeroMode, int fillZero, int shift, int keta);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // What the picture is drawn from: the properties, with the value and the colours to show.
    struct Look;

signals:
    void DblClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    Look look(const QVariant &value, quint32 baseColor, quint32 litColor) const;
    void DrawDegit(const QVariant &value, quint32 baseColor, quint32 litColor);
    // The image alone, at the zoom and the device pixel ratio of now: at zoom 1 what it is drawn
    // from, made into the picture by drawPending.
    void drawImage(const QVariant &value, quint32 baseColor, quint32 litColor);
    // Makes the picture of the last draw, if it is not made yet.
    void drawPending() const;
    void resizeCell();

    quint32 m_baseForeColor = 0x969696;
    quint32 m_degitForeColor = 0x72D2F8;
    qint16 m_fillZero = 0;
    qint16 m_zeroMode = 0;
    qint16 m_shift = 0;
    qint16 m_keta = 4;
    qint16 m_degitSize = 0;
    qint16 m_degitStyle = 0;
    QVariant m_value = QVariant::fromValue<qint16>(0);
    bool m_userSet = true;
    quint32 m_backColor = 0x808080;

    // Fixed at creation from the platform: later platforms draw bold with no extra spacing.
    bool m_bold = true;
    int m_characterExtra = 0;

    int m_zoom = 1;
    bool m_drawn = false;
    // The picture, or what it is to be drawn from (and at which device pixel ratio) until it is
    // painted or asked for.
    mutable QImage m_image;
    mutable std::shared_ptr<const Look> m_pending;
    qreal m_pendingDpr = 1.0;
    QString m_shownText;
};
