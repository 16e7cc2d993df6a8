/*
 * Builds a frameless window with a text display, time cells and numbered value cells with a label
 * each, painted over a background picture. The constructor creates all the children, and the other
 * methods reach them through arrays in which index 0 is a hidden spare, so cell n is element n.
 * Settings chosen in one cell's dialog are copied to all numbered cells. The window's place passes
 * through mdlIniIoEx::formInfo in twips, and the mouse handlers drag the window, which has no
 * title bar.
 */
#include "panel/Form1.h"

#include "panel/PanelLayout.h"
#include "panel/PanelPicture.h"
#include "panel/mdlModelPanel.h"
#include "platform/Time.h"
#include "platform/Colors.h"
#include "platform/Units.h"
#include "platform/WindowPlace.h"
#include "settings/Records.h"
#include "widgets/ChimeiCtl_DX.h"
#include "widgets/M_Degit.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QVariant>
#include <QWindow>

using namespace panellayout;

namespace {

constexpr quint32 kChimeiForeColor = 0x80C0FF;
constexpr quint32 kLabelColor = 0xFFFFFF;
constexpr double kLabelPoints = 14.25;

QFont labelFont()
{
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    // A pixel size keeps Qt from scaling the text by the screen's resolution, so it stays in step
    // with the label rectangles, which are in pixels too.
    font.setPixelSize(platform::pointsToPixels(kLabelPoints));
    font.setBold(true);
    return font;
}

} // namespace

// The children get this window as their parent, so Qt deletes them with it and the destructor has
// nothing to do.
Form1::Form1(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Form2"));
    setFixedSize(kClientWidth, kClientHeight);
    imgRes[0] = panelpicture::builtInPicture();

    ChimeiCtl = new ChimeiCtl_DX(this);
    ChimeiCtl->setGeometry(toPixels(kChimeiCtl));
    // The display is created from the panel's stored layout: only its text colour is stored,
    // every other property takes its stored-layout default (background 0x808080 among them).
    ChimeiCtl->readProperties({{QStringLiteral("ForeColor"), static_cast<qint64>(kChimeiForeColor)}});
    ChimeiCtl->setAccessibleDescription(QStringLiteral("停名表示"));

    Timer1 = new QTimer(this);
    // Only the interval is set here; ticks begin once the timer is started.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);

    for (std::size_t i = 0; i < TimeDegit.size(); ++i) {
        M_Degit *cell = new M_Degit(this);
        cell->setKeta(2);
        cell->setGeometry(toPixels(kTimeDegit[i]));
        cell->hide();
        TimeDegit[i] = cell;
    }

    // The spare takes index 0 and stays hidden and unconnected, so that cell numbers can be used
    // as indexes without subtracting 1.
    Degit[0] = new M_Degit(this);
    Degit[0]->setKeta(4);
    Degit[0]->setGeometry(toPixels(kSpareDegit));
    Degit[0]->hide();
    for (int n = 1; n <= kCellCount; ++n) {
        M_Degit *cell = new M_Degit(this);
        cell->setKeta(static_cast<qint16>(cellKeta(n)));
        cell->setDegitSize(2);
        cell->setDegitStyle(1);
        cell->setGeometry(cellRect(n));
        cell->setAccessibleDescription(QStringLiteral("%1コマ目").arg(n));
        // n is captured by value, so each cell reports its own number after the loop has moved on.
        connect(cell, &M_Degit::DblClick, this, [this, n] { Degit_DblClick(n); });
        Degit[static_cast<std::size_t>(n)] = cell;
    }

    const QFont font = labelFont();
    for (int n = 0; n <= kCellCount; ++n) {
        QLabel *label = new QLabel(this);
        label->setGeometry(n == 0 ? toPixels(kSpareLabel) : labelRect(n));
        label->setFont(font);
        label->setAlignment(Qt::AlignCenter);
        // Leaves the label's background unpainted, so the panel's picture shows behind the number.
        label->setAutoFillBackground(false);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, platform::colorFromBgr(kLabelColor));
        label->setPalette(pal);
        if (n == 0)
            label->hide();
        else
            label->setText(mdlModelPanel::FullWidthNumber(n, false));
        lblSeiriNum[static_cast<std::size_t>(n)] = label;
    }
}

Form1::~Form1() = default;

// Counterpart of SetFormInfo: pixels are turned into twips here and back into pixels there, so
// both must keep to the same unit.
void Form1::GetFormInfo()
{
    mdlIniIoEx::formInfo.PanelLeft = static_cast<qint32>(platform::pixelsToTwips(pos().x()));
    mdlIniIoEx::formInfo.PanelTop = static_cast<qint32>(platform::pixelsToTwips(pos().y()));
}

void Form1::SetFormInfo()
{
    // Brought back onto a screen when the stored place is off every screen there is now.
    platform::restoreFrameTo(this, QPoint(platform::twipsToPixels(mdlIniIoEx::formInfo.PanelLeft),
                                          platform::twipsToPixels(mdlIniIoEx::formInfo.PanelTop)));
}

void Form1::createRoundRegion()
{
    // A 3 x 3 corner ellipse takes the single corner pixel off each corner.
    const QRect r = rect();
    // Joins two rectangles, one short by a column at each side and one short by a row at top and
    // bottom. Pixel (0, 0) lies in neither and is cut off, while (0, 1) lies in the second and
    // stays. The mask is made from the current size and does not follow a later resize.
    QRegion region(r.adjusted(1, 0, -1, 0));
    region += QRegion(r.adjusted(0, 1, 0, -1));
    setMask(region);
    update();
}

void Form1::setControlPanel(QWidget *controlPanel)
{
    // May be null; Degit_DblClick checks it before use.
    m_controlPanel = controlPanel;
}

void Form1::setBackgroundPicture(const QImage &picture)
{
    // A null image takes the picture away: paintEvent then leaves the plain face colour. The
    // signal is sent even when the same picture is set again.
    m_background = picture;
    update();
    emit backgroundPictureChanged();
}

void Form1::setSeiriNumForeColor(quint32 bgr)
{
    const QColor color = platform::colorFromBgr(bgr);
    // Starts at 1, so the hidden label 0 keeps the colour from the constructor.
    for (int n = 1; n <= kCellCount; ++n) {
        QLabel *label = lblSeiriNum[static_cast<std::size_t>(n)];
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, color);
        label->setPalette(pal);
    }
}

quint32 Form1::seiriNumForeColor(int n) const
{
    // Reads the colour back from the label's palette, so there is no second copy to keep in step.
    // Ask for n of 1 or more: label 0 does not follow setSeiriNumForeColor.
    return platform::bgrFromColor(
        lblSeiriNum.at(static_cast<std::size_t>(n))->palette().color(QPalette::WindowText));
}

QColor Form1::faceColor()
{
    return QColor(192, 192, 192);
}

// Opens the settings dialog of one cell and, when it returns 1, gives that cell's shift, zero fill
// and zero mode to every numbered cell. A cell whose UserSet() is false opens no dialog.
void Form1::Degit_DblClick(int index)
{
    if (index < 0 || index > kCellCount)
        return;
    M_Degit *cell = Degit[static_cast<std::size_t>(index)];
    if (!cell->UserSet())
        return;
    // Disabled while the dialog is open, so the control panel takes no input meanwhile. No return
    // may be added between here and the end, or it would stay disabled.
    if (m_controlPanel)
        m_controlPanel->setEnabled(false);
    if (cell->ShowSetDlg() == 1) {
        // Read before the loop, because the loop also writes to the cell they come from.
        const qint16 zeroMode = cell->ZeroMode();
        const qint16 shift = cell->Shift();
        const qint16 fillZero = cell->FillZero();
        for (int i = 1; i <= kCellCount; ++i) {
            M_Degit *target = Degit[static_cast<std::size_t>(i)];
            // Each cell normalises the values by its own Keta; assigning Value again redraws it.
            const QVariant value = target->Value();
            // The value is fetched before the setters run and put back after them, so it is shown
            // under the new settings.
            target->setShift(shift);
            target->setFillZero(fillZero);
            target->setZeroMode(zeroMode);
            target->setValue(value);
        }
    }
    if (m_controlPanel)
        m_controlPanel->setEnabled(true);
}

void Form1::Timer1_Timer()
{
    // Both numbers come from one reading of the clock. With two readings, the change from 9:59 to
    // 10:00 could show 9:00 for a second.
    const QTime now = platform::clock().now().time();
    TimeDegit[0]->setValue(QVariant(now.hour()));
    TimeDegit[1]->setValue(QVariant(now.minute()));
}

// Returns false when there is no native window yet or the platform does not support such a move;
// mousePressEvent then drags by itself.
bool Form1::beginSystemMove()
{
    QWindow *window = windowHandle();
    return window != nullptr && window->startSystemMove();
}

void Form1::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The face colour goes first because the picture is drawn unscaled from the top left corner:
    // it shows wherever the picture is too small or transparent.
    p.fillRect(rect(), faceColor());
    if (!m_background.isNull())
        p.drawImage(QPoint(0, 0), m_background);
}

void Form1::mousePressEvent(QMouseEvent *event)
{
    // Only a left press on the panel's own surface drags; presses that children pass on do not.
    if (event->button() != Qt::LeftButton || childAt(event->position().toPoint()) != nullptr)
        return;
    event->accept();
    if (beginSystemMove())
        return;
    // The window system cannot move the window for us: follow the mouse ourselves.
    m_manualDrag = true;
    // The distance from the window's corner to the pointer. With the window at (100, 50) and a
    // press at (130, 60) it is (30, 10); moving the pointer to (200, 90) then puts the window at
    // (170, 80).
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void Form1::mouseMoveEvent(QMouseEvent *event)
{
    // buttons() tells which buttons are held; button() names none in a move event.
    if (m_manualDrag && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void Form1::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_manualDrag = false;
}

// A close() call made by the program itself is not spontaneous, so it is accepted.
void Form1::closeEvent(QCloseEvent *event)
{
    // The board stays open until the control panel ends the program; the window system's own
    // close request (a key press, a window manager menu) is refused.
    if (event->spontaneous())
        event->ignore();
    else
        event->accept();
}
