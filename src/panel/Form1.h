#pragma once

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <array>

class ChimeiCtl_DX;
class M_Degit;
class QLabel;
class QTimer;

// The display panel: the frameless board window with the 23 fare cells, the ticket-number
// labels above them, the stop-name display and the two (hidden) clock cells. Its background is
// the panel picture of the current backlight mode, drawn unscaled from the top-left corner.
class Form1 : public QWidget {
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // Fare cells 1..23; cell 0 is a hidden spare that takes part in nothing.
    std::array<M_Degit *, 24> Degit{};
    // Clock cells: hours and minutes, hidden in this panel's layout.
    std::array<M_Degit *, 2> TimeDegit{};
    ChimeiCtl_DX *ChimeiCtl = nullptr;
    // Ticket-number labels 1..23; label 0 is hidden and never used.
    std::array<QLabel *, 24> lblSeiriNum{};
    // Picture holders of the backlight switch; imgRes[0] holds the built-in panel picture.
    std::array<QImage, 3> imgRes;
    // The one-second clock timer, disabled at creation.
    QTimer *Timer1 = nullptr;

    // mdlIniIoEx::formInfo.PanelLeft/PanelTop = the window's left and top edge in twips.
    void GetFormInfo();
    // Moves the window to mdlIniIoEx::formInfo.PanelLeft/PanelTop (twips).
    void SetFormInfo();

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

signals:
    // The background picture was set (by the defaults or by the backlight switch).
    void backgroundPictureChanged();

public:
    // Double-click on fare cell index: the cell's settings dialog, applied to all fare cells.
    void Degit_DblClick(int index);
    // Clock tick: hours and minutes of the current local time into the clock cells.
    void Timer1_Timer();

protected:
    // Asks the window system to move the window with the mouse; false when it cannot.
    virtual bool beginSystemMove();

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QImage m_background;
    QPointer<QWidget> m_controlPanel;
    // Fallback drag when the window system offers no move: the grab offset while the button is down.
    bool m_manualDrag = false;
    QPoint m_dragOffset;
};
