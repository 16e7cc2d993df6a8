#pragma once

#include "widgets/ChimeiCanvas.h"
#include "widgets/ChimeiDraw.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWidget>

// The dot-style stop-name display: every character becomes an 18 x 18 dot matrix, 54 pixels wide,
// eight cells across the 432-pixel display, optionally led by the "次は" prefix in its own colour.
// A name too long for the display scrolls from right to left in endless passes, driven by a timer.
//
// Surfaces: Picture2 is the viewport (432 x 58 at 0, 0), Picture1 the display canvas inside it
// (at x, -1; 432 or more wide), Picture3 the 18 x 18 scratch canvas at 443, 12, outside the
// control's visible area, where each glyph is printed and sampled.
//
// Colours are 0x00BBGGRR. Setting a property never redraws the name: new values take effect at the
// next SetChimei. The accessible name is the name shown, led by "次は" when the prefix is drawn.
//
// A new instance has BackColor 0x404040 and ForeColor 0x80C0FF. An instance restored from saved
// design properties (the display panel's, which stores only ForeColor 0x80C0FF) is made with
// readProperties(), where every absent key takes its default (BackColor 0x808080 and so on).
class ChimeiCtl_DX : public QWidget {
    Q_OBJECT

public:
    explicit ChimeiCtl_DX(QWidget *parent = nullptr);
    ~ChimeiCtl_DX() override;

    ChimeiCanvas *Picture2; // viewport
    ChimeiCanvas *Picture1; // display canvas, moved inside Picture2 while scrolling
    ChimeiCanvas *Picture3; // scratch canvas

    // Background of Picture1; setting it fills Picture1 and Picture2, erasing the name.
    quint32 BackColor() const;
    void setBackColor(quint32 colour);
    // Dot colour of the name.
    quint32 ForeColor() const;
    void setForeColor(quint32 colour);
    // Repaints Picture1.
    void Refresh();
    // Scroll speed: each step (one per frame) moves Speed / 200 (integer quotient) + Speed / 200
    // pixels.
    qint16 Speed() const { return m_speed; }
    void setSpeed(qint16 value);
    // Pause in milliseconds at the start of every scroll pass after the first.
    qint32 ScrollStartWait() const { return m_scrollStartWait; }
    void setScrollStartWait(qint32 value);
    // Draws one character cell (one double-byte character or up to two single-byte ones) in
    // ForeColor with its top-left corner at x, y of Picture1. Empty text draws nothing.
    void DrawDot54(qint32 x, qint32 y, const QString &ch);
    // Clears the display and shows name; an empty name leaves it empty (and a running scroll
    // running). A non-empty name ends a running scroll; a name too long for the display starts its
    // own scroll, which runs on after the call returns until the next non-empty name.
    void SetChimei(const QString &name);
    // Stored only.
    qint16 Mode() const { return m_mode; }
    void setMode(qint16 value);
    // 1: 3-D, 0: flat appearance of Picture2.
    qint16 Appearance() const;
    void setAppearance(qint16 value);
    // Face rule of the name characters: 0 Gothic, 1 Mincho, 2 kanji Gothic and the rest Mincho,
    // 3 kanji Mincho and the rest Gothic, 4 full-width digits and Latin letters Gothic and the rest
    // Mincho; any other value Gothic.
    qint16 FontMode() const { return m_fontMode; }
    void setFontMode(qint16 value);
    // Bold name glyphs; setting it also sets the scratch weight at once.
    bool FontBold() const { return m_fontBold; }
    void setFontBold(bool value);
    // 0 no prefix, 1 prefix with a smaller "は", 2 prefix with "は" in the same size. Setting a
    // value outside 0..2 stores 0.
    qint16 TsugiwaMode() const { return m_tsugiwaMode; }
    void setTsugiwaMode(qint16 value);
    quint32 TsugiwaColor() const { return m_tsugiwaColor; }
    void setTsugiwaColor(quint32 colour);
    // Draws the prefix in TsugiwaColor into the first two cells of Picture1.
    void DrawTsugiwa();
    // Prefix faces: 0 both Gothic, 1 only "は" Mincho, 2 both Mincho, 3 only "は" Gothic; any other
    // value keeps the scratch face.
    qint16 TsugiwaFontMode() const { return m_tsugiwaFontMode; }
    void setTsugiwaFontMode(qint16 value);
    // Bold prefix; when false the prefix keeps the scratch weight left by the previous drawing.
    bool TsugiwaBold() const { return m_tsugiwaBold; }
    void setTsugiwaBold(bool value);

    // Saved design properties, keys "BackColor", "ForeColor", "Speed", "ScrollStartWait", "Mode",
    // "Appearance", "FontMode", "FontBold", "TsugiwaMode", "TsugiwaColor", "TsugiwaFontMode",
    // "TsugiwaBold". Reading applies them in that order, an absent key taking its default, each
    // value taken as read (TsugiwaMode is not clamped, FontBold leaves the scratch weight alone).
    void readProperties(const QVariantMap &bag);
    // The keys in that order whose values differ from their defaults.
    QList<QPair<QString, QVariant>> writeProperties() const;

    // True tells the running scroll to end; set by SetChimei.
    bool StopScroll() const { return m_stopScroll; }
    bool isScrolling() const { return m_scrolling; }
    // The scroll position of Picture1 in board pixels (the canvas sits at it on whole pixels).
    double scrollPosition() const { return m_pos; }
    // One frame of the scroll: takes one step and moves Picture1 to it, unless the pause between
    // passes (timed on platform::clock()) is still running. The frame timer calls it every 16 ms;
    // tests call it after moving a FakeClock.
    void advanceScroll();
    // Steps taken since the control was made.
    quint64 scrollSteps() const { return m_steps; }
    // The frame timer's interval in milliseconds: one step and one redraw per frame, about what a
    // 1 ms sleep and a repaint took on the system timer the step sizes were made for.
    static constexpr int frameMs() { return 16; }

    // The font state of the scratch canvas left by the last drawing.
    const chimei::ScratchFont &scratchFont() const { return m_scratch; }
    // What the control shows now: the viewport with the canvas at its position, at the zoom.
    QImage renderView() const;

    // Board zoom 1..4: every surface is drawn zoom times as large, the dots 2 * zoom pixels
    // square on a 3 * zoom pitch; positions, widths and the scroll stay in board pixels (the
    // canvas moves zoom widget pixels for each).
    int zoom() const { return m_zoom; }
    void setZoom(int zoom);

    QSize sizeHint() const override;

signals:
    // A property was set (the saved design properties are out of date).
    void propertyChanged(const QString &name);

private:
    void clearScratch();
    void printScratch(const QString &text, int x, int y, quint32 colour);
    void startScroll();
    void endScroll();
    bool scrollStep();
    void changed(const char *name);

    qint16 m_speed = 5;
    qint32 m_scrollStartWait = 1500;
    qint16 m_mode = 0;
    qint16 m_fontMode = 0;
    bool m_fontBold = false;
    qint16 m_tsugiwaMode = 0;
    quint32 m_tsugiwaColor = 0x0079B9FF;
    qint16 m_tsugiwaFontMode = 0;
    bool m_tsugiwaBold = false;
    bool m_stopScroll = true;

    chimei::ScratchFont m_scratch;
    int m_zoom = 1;

    // Scroll state: the position, where the canvas goes, and the pause at the end of a pass.
    bool m_scrolling = false;
    double m_pos = 0;
    int m_placedX = 0;
    bool m_paused = false;
    qint64 m_resumeMs = 0;
    quint64 m_steps = 0;
    QTimer m_frameTimer;
    // Counts non-empty names, so a call overtaken by a later one leaves the scroll to it.
    quint64 m_generation = 0;
};
