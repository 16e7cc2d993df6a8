#pragma once

#include "route/RouteData.h"
#include "settingsfile/Records.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "panel/HeldPicture.h"
#include "panel/mdlModelPanel.h"
#include "settingsfile/BoardView.h"

#include <array>

class ChimeiCtl_DX;
class M_Degit;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QTimer;
class TicketPaging;
class QVariant;

namespace testsupport {
struct PanelWidgets;
}

// The display panel: the frameless board window with the 23 fare cells, the ticket-number
// labels above them, the stop-name display and the two (hidden) clock cells. Its background is
// the panel picture of the current backlight mode, drawn unscaled from the top-left corner.
class Form1 : public QWidget {
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // ---- The face the control panel works: fares, name, blank, lamp test, backlight, clock.
    // Fare cell n (1..kDegitCellCount) shows value; other cells are left alone.
    void showFare(int cell, const QVariant &value);
    // Every fare cell holds the integer 0, in cell order.
    void clearFares();
    // The lamp test: every segment of every fare cell lit.
    void lightAllSegments();
    // The stop name. With withoutPrefix the name is drawn without the "次は" prefix this once and
    // the prefix mode is prefixMode afterwards; otherwise the prefix mode is set first.
    void showStopName(const QString &name, int prefixMode, bool withoutPrefix);
    // The name drawn with the prefix mode as it stands; an empty name blanks the display.
    void showName(const QString &name);
    // The stop-name display's prefix mode ("次は").
    int prefixMode() const;
    void setPrefixMode(int mode);
    // Scroll speed and scroll start wait of the stop-name display.
    void setScroll(int speed, int startWait);
    // Blank: the name, every fare cell unlit, the clock stopped and emptied.
    void blank();
    // After a blank: the clock runs again when this panel shows one.
    void resumeClock();
    // The pictures and the label colour of backlight mode 0 (OFF), 1 (ON1) or 2 (ON2).
    void applyBacklight(const PanelInfo &options, int mode);
    // The options the panel shows (what "OK" pushes): labels shown and numbered, the label colour
    // of labelMode (0..2; any other value: black), cell and clock colours, the stop-name display's
    // options. The backlight picture is the caller's next step.
    void applyOptions(const Options &options, int labelMode);
    // After a settings read: each fare cell's settings from the cell entries, the cell and clock
    // colours, every cell blank, and the stop-name display's colours and prefix; the name's own
    // face and weight come with applyOptions.
    void applyReadCells(const Options &read);
    // The fare cells' own settings into the cell entries of options (for a save).
    void storeCells(Options &options) const;
    // Stop n of route was just shown (its fares written): with the paging option on and more
    // ticket numbers than cells, the later pages follow in turn (panel/TicketPaging.h).
    void showTicketPages(const route::RouteState &route, const Options &options, int n, bool lateNight);
    // Page 1 again and no page turning until the next stop (before a route setting).
    void stopTicketPages();

    // Block 8 of the settings    // Block 8 of the settings: PanelLeft/PanelTop = the window's left and top
    // edge in twips.
    void GetFormInfo(FormInfo &info) const;
    // Moves the window to PanelLeft/PanelTop (twips).
    void SetFormInfo(const FormInfo &info);

    // Gives the window its rounded outline: the client rectangle with 3 x 3 corner ellipses.
    void createRoundRegion();

    // The window disabled while a cell's settings dialog is open.
    void setControlPanel(QWidget *controlPanel);
    QWidget *controlPanel() const { return m_controlPanel; }

    // The picture drawn behind the children; a null image leaves the whole face grey.
    void setBackgroundPicture(const QImage &picture);
    const QImage &backgroundPicture() const { return m_background; }

    // Text colour of labels 1..23 (0x00BBGGRR) and the colour label n shows.
    void setSeiriNumForeColor(quint32 bgr);
    quint32 seiriNumForeColor(int n) const;

    // The window's own face colour, seen wherever the background picture does not reach.
    static QColor faceColor();

    // Board zoom 1..4 (other values become the nearest): the window, every child and the
    // rounded outline grow by the factor and everything is drawn at the zoomed size: fare cells
    // and labels in their faces at zoom times their pixel size, the stop-name dots 2 * zoom
    // pixels square on a 3 * zoom pitch, the built-in picture painted anew, a user picture
    // enlarged by whole pixels. The top-left corner stays where it is.
    int zoom() const { return m_zoom; }
    void setZoom(int zoom);
    // The window kept above other windows.
    bool alwaysOnTop() const;
    void setAlwaysOnTop(bool on);
    // Both together, as the extras file beside the settings file keeps them.
    mdlIniIoEx::BoardView boardView() const;
    void setBoardView(const mdlIniIoEx::BoardView &view);

    // The context menu: "×1" .. "×4" (one checked), "常に手前に表示" (checkable),
    // "整理券番号の切り替え表示" (checkable) and its page time "切り替え間隔" (one of the times checked).
    QMenu *contextMenu() const { return m_menu; }
    std::array<QAction *, 4> zoomActions() const { return m_zoomActions; }
    QAction *alwaysOnTopAction() const { return m_onTopAction; }
    QAction *ticketPagingAction() const { return m_pagingAction; }
    QMenu *ticketPageTimeMenu() const { return m_pageTimeMenu; }

    // The pages of ticket numbers past the fare cells (panel/TicketPaging.h).
    TicketPaging &ticketPaging() const { return *m_paging; }
    // The option and its page time in seconds, as the menu sets them.
    void setTicketPaging(bool on);
    void setTicketPageSeconds(int seconds);

    // The background as shown at a scale (zoom times device pixel ratio); null without one.
    QImage shownBackground(qreal scale) const;
    // The panel holds one copy of that size, the current scale's: the built-in picture as runs of
    // one colour (panelpicture::HeldPicture), a user picture in 8 bits a pixel when it has 256
    // colours or fewer (panelpicture::compactCopy).
    const panelpicture::HeldPicture &heldBackground(qreal scale) const;

signals:
    // The background picture was set (by the defaults or by the backlight switch).
    void backgroundPictureChanged();
    // The zoom or "always on top" changed.
    void boardViewChanged();

public:
    // Double-click on fare cell index: the cell's settings dialog, applied to all fare cells.
    void Degit_DblClick(int index);
    // Clock tick: hours and minutes of the current local time into the clock cells.
    void Timer1_Timer();

protected:
    // Asks the window system to move the window with the mouse; false when it cannot.
    virtual bool beginSystemMove();

    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The panel's own procedures and the tests' view of the widgets reach them directly.
    friend void mdlModelPanel::SetPanelDefaults(Form1 &);
    friend void mdlModelPanel::SeirikenNumSet(Form1 &, qint16, qint16);
    friend void mdlModelPanel::ApplyBacklight(Form1 &, const PanelInfo &, int);
    friend struct testsupport::PanelWidgets;
    friend class TicketPaging;

    void buildContextMenu();
    void addPageTime(int seconds);
    void placeChildren();
    // The zoomed background made now, before the window's backing store grows to the zoom.
    void holdBackground() const;
    void applyCellColours(const DegitInfo &cells);
    // The stop-name display's colours and prefix; withFace adds the name's own face and weight.
    void applyNameOptions(const ChimeiInfo &name, bool withFace);

    // Fare cells 1..23; cell 0 is a hidden spare that takes part in nothing.
    std::array<M_Degit *, kDegitCellCount + 1> Degit{};
    // Clock cells: hours and minutes, hidden in this panel's layout.
    std::array<M_Degit *, 2> TimeDegit{};
    ChimeiCtl_DX *ChimeiCtl = nullptr;
    // Ticket-number labels 1..23; label 0 is hidden and never used.
    std::array<QLabel *, kDegitCellCount + 1> lblSeiriNum{};
    // Picture holders of the backlight switch; imgRes[0] holds the built-in panel picture.
    std::array<QImage, 3> imgRes;
    // The one-second clock timer, disabled at creation.
    QTimer *Timer1 = nullptr;

    QImage m_background;
    int m_zoom = 1;
    bool m_rounded = false;
    QMenu *m_menu = nullptr;
    std::array<QAction *, 4> m_zoomActions{};
    QAction *m_onTopAction = nullptr;
    QAction *m_pagingAction = nullptr;
    QMenu *m_pageTimeMenu = nullptr;
    QActionGroup *m_pageTimeGroup = nullptr;
    TicketPaging *m_paging = nullptr;
    mutable panelpicture::HeldPicture m_shownBackground;
    mutable qreal m_shownScale = 0;
    QPointer<QWidget> m_controlPanel;
    // Fallback drag when the window system offers no move: the grab offset while the button is down.
    bool m_manualDrag = false;
    QPoint m_dragOffset;
};
