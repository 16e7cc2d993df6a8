/*
 * Puts together the frameless display board and keeps its controls in step with the options: the
 * stop name, two clock cells, the numbered fare cells with their ticket-number labels, and a
 * context menu for the view. Callers push values in (applyOptions, applyReadCells, showFare,
 * showStopName) and take the cell settings back with storeCells. Children are placed from fixed
 * layout rectangles multiplied by m_zoom. The background is painted from m_background at scale 1,
 * otherwise from a single enlarged copy that m_shownScale labels with its scale. View setters tick
 * their menu item first and emit boardViewChanged when the value really changes.
 */
#include "panel/Form1.h"

#include "panel/PanelLayout.h"
#include "panel/PanelPicture.h"
#include "panel/TicketPaging.h"
#include "panel/mdlModelPanel.h"
#include "platform/Time.h"
#include "platform/Colors.h"
#include "platform/Units.h"
#include "platform/WindowPlace.h"
#include "settingsfile/Records.h"
#include "widgets/ChimeiCtl_DX.h"
#include "widgets/M_Degit.h"
#include "platform/Fonts.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QVariant>
#include <QWindow>

#include <algorithm>
#include <cmath>

using namespace panellayout;

namespace {

constexpr quint32 kChimeiForeColor = 0x80C0FF;
constexpr quint32 kLabelColor = 0xFFFFFF;
constexpr double kLabelPoints = 14.25;

// The size is set in pixels, not points, because setZoom() scales label fonts by pixelSize(),
// which is -1 for a font sized in points.
QFont labelFont()
{
    QFont font = platform::faceFont(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(platform::pointsToPixels(kLabelPoints));
    font.setBold(true);
    return font;
}

// Scales corner and size separately: QRect(10, 20, 30, 40) at zoom 2 becomes QRect(20, 40, 60,
// 80). Scaling the bottom-right corner instead would go wrong, since QRect keeps it one pixel
// inside the edge.
QRect zoomed(const QRect &r, int zoom)
{
    return QRect(r.topLeft() * zoom, r.size() * zoom);
}

// The window's outline: the rectangle with each corner rounded like a rounded-rectangle region
// with corner ellipses of ellipse x ellipse pixels. A pixel of a corner's square is cut when its
// centre lies more than half a pixel outside the corner's circle: at 3 x 3 that is the single
// corner pixel.
QRegion roundedOutline(const QSize &size, int ellipse)
{
    const int w = size.width();
    const int h = size.height();
    const double r = ellipse / 2.0;
    // The number of rows that can have a cut corner, held to half the window so the top and bottom
    // bands never overlap and the middle rectangle gets no negative height.
    const int band = std::min({static_cast<int>(std::ceil(r)), w / 2, h / 2});
    QRegion region(0, band, w, h - 2 * band);
    for (int y = 0; y < band; ++y) {
        int cut = 0;
        for (int x = 0; x < band; ++x) {
            const double dx = r - (x + 0.5);
            const double dy = r - (y + 0.5);
            // At zoom 2 the ellipse is 6, so r is 3 and the limit 2.5. Row 0 (dy 2.5) cuts three
            // pixels, since even x = 2 lies 2.55 away; rows 1 and 2 cut one pixel each.
            if (std::sqrt(dx * dx + dy * dy) > r - 0.5)
                cut = x + 1;
        }
        // One cut serves four corners: it is taken off both ends of the row and used again for the
        // mirrored row at the bottom.
        region += QRegion(cut, y, w - 2 * cut, 1);
        region += QRegion(cut, h - 1 - y, w - 2 * cut, 1);
    }
    return region;
}

} // namespace

Form1::Form1(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Form2"));
    setFixedSize(kClientWidth, kClientHeight);
    // paintEvent covers every pixel (face colour, picture): nothing to erase before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Stored here but not painted by this class until a picture is handed to
    // setBackgroundPicture(); paintEvent draws m_background.
    imgRes[0] = panelpicture::builtInPicture();

    ChimeiCtl = new ChimeiCtl_DX(this);
    ChimeiCtl->setGeometry(toPixels(kChimeiCtl));
    // The display is created from the panel's stored layout: only its text colour is stored,
    // every other property takes its stored-layout default (background 0x808080 among them).
    ChimeiCtl->readProperties({{QStringLiteral("ForeColor"), static_cast<qint64>(kChimeiForeColor)}});
    ChimeiCtl->setAccessibleDescription(QStringLiteral("停名表示"));

    Timer1 = new QTimer(this);
    // The interval is set but the timer is not started here; see resumeClock(). A tick each second
    // makes a new minute appear within about a second.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);

    for (std::size_t i = 0; i < TimeDegit.size(); ++i) {
        M_Degit *cell = new M_Degit(this);
        cell->setKeta(2);
        cell->setGeometry(toPixels(kTimeDegit[i]));
        // The hidden state of the clock cells doubles as the "no clock" state that resumeClock()
        // tests.
        cell->hide();
        TimeDegit[i] = cell;
    }

    // Index 0 is a hidden spare, so a fare cell's number is also its index. The loops over fare
    // cells therefore start at 1 and leave the spare alone.
    Degit[0] = new M_Degit(this);
    Degit[0]->setKeta(4);
    Degit[0]->setGeometry(toPixels(kSpareDegit));
    Degit[0]->hide();
    for (int n = 1; n <= kDegitCellCount; ++n) {
        M_Degit *cell = new M_Degit(this);
        cell->setKeta(static_cast<qint16>(cellKeta(n)));
        cell->setDegitSize(2);
        cell->setDegitStyle(1);
        cell->setGeometry(cellRect(n));
        cell->setAccessibleDescription(QStringLiteral("%1コマ目").arg(n));
        connect(cell, &M_Degit::DblClick, this, [this, n] { Degit_DblClick(n); });
        Degit[static_cast<std::size_t>(n)] = cell;
    }

    const QFont font = labelFont();
    for (int n = 0; n <= kDegitCellCount; ++n) {
        QLabel *label = new QLabel(this);
        label->setGeometry(n == 0 ? toPixels(kSpareLabel) : labelRect(n));
        label->setFont(font);
        label->setAlignment(Qt::AlignCenter);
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
    // The paging object must exist before the menu is built, because buildContextMenu() asks it
    // for the current page time.
    m_paging = new TicketPaging(*this);
    buildContextMenu();
}

Form1::~Form1() = default;

// The position is stored in twips; SetFormInfo() converts it back to pixels.
void Form1::GetFormInfo(FormInfo &info) const
{
    info.PanelLeft = static_cast<qint32>(platform::pixelsToTwips(pos().x()));
    info.PanelTop = static_cast<qint32>(platform::pixelsToTwips(pos().y()));
}

void Form1::SetFormInfo(const FormInfo &info)
{
    // Brought back onto a screen when the stored place is off every screen there is now.
    platform::restoreFrameTo(
        this, QPoint(platform::twipsToPixels(info.PanelLeft), platform::twipsToPixels(info.PanelTop)));
}

// Sets m_rounded so that setZoom() cuts the mask again after a resize. The mask is made from
// size(), so the window must already have its new size when this runs.
void Form1::createRoundRegion()
{
    // A 3 x 3 corner ellipse on the board, zoom times that on the zoomed window.
    m_rounded = true;
    setMask(roundedOutline(size(), 3 * m_zoom));
    update();
}

void Form1::setControlPanel(QWidget *controlPanel)
{
    m_controlPanel = controlPanel;
}

// Replaces the picture and drops the enlarged copy of the old one. Scale 0 marks the copy as
// missing, since no real scale is 0. A visible board makes the new copy at once; a hidden one
// leaves that to showEvent(). With a null picture the board shows the plain face colour.
void Form1::setBackgroundPicture(const QImage &picture)
{
    m_background = picture;
    m_shownScale = 0;
    m_shownBackground = QImage();
    if (isVisible())
        holdBackground();
    update();
    emit backgroundPictureChanged();
}

// Colours the labels of the numbered cells; the spare label 0 keeps the colour it got in the
// constructor.
void Form1::setSeiriNumForeColor(quint32 bgr)
{
    const QColor color = platform::colorFromBgr(bgr);
    for (int n = 1; n <= kDegitCellCount; ++n) {
        QLabel *label = lblSeiriNum[static_cast<std::size_t>(n)];
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, color);
        label->setPalette(pal);
    }
}

quint32 Form1::seiriNumForeColor(int n) const
{
    return platform::bgrFromColor(
        lblSeiriNum.at(static_cast<std::size_t>(n))->palette().color(QPalette::WindowText));
}

QColor Form1::faceColor()
{
    return QColor(192, 192, 192);
}

// Opens the settings dialog of the double-clicked cell and, when it returns 1, gives the three
// settings to every numbered cell, not just the one clicked. A cell whose UserSet() is false
// ignores the double-click.
void Form1::Degit_DblClick(int index)
{
    if (index < 0 || index > kDegitCellCount)
        return;
    M_Degit *cell = Degit[static_cast<std::size_t>(index)];
    if (!cell->UserSet())
        return;
    // The control panel is disabled while the dialog is open and enabled again whatever its
    // result. A return added in between would leave the panel disabled.
    if (m_controlPanel)
        m_controlPanel->setEnabled(false);
    if (cell->ShowSetDlg() == 1) {
        // Read into locals before the loop, because the loop also writes to the cell these values
        // come from.
        const qint16 zeroMode = cell->ZeroMode();
        const qint16 shift = cell->Shift();
        const qint16 fillZero = cell->FillZero();
        for (int i = 1; i <= kDegitCellCount; ++i) {
            M_Degit *target = Degit[static_cast<std::size_t>(i)];
            // Each cell normalises the values by its own Keta; assigning Value again redraws it.
            const QVariant value = target->Value();
            target->setShift(shift);
            target->setFillZero(fillZero);
            target->setZeroMode(zeroMode);
            target->setValue(value);
        }
    }
    if (m_controlPanel)
        m_controlPanel->setEnabled(true);
}

// A cell number outside 1 to kDegitCellCount is ignored, which also keeps the spare cell 0 out of
// reach.
void Form1::showFare(int cell, const QVariant &value)
{
    if (cell >= 1 && cell <= kDegitCellCount)
        Degit[static_cast<std::size_t>(cell)]->setValue(value);
}

// Gives the cells the value 0; blank() is the one that resets them without a value.
void Form1::clearFares()
{
    for (int n = 1; n <= kDegitCellCount; ++n)
        Degit[static_cast<std::size_t>(n)]->setValue(QVariant(0));
}

// Works on the numbered cells only; the clock cells and the stop name stay as they are.
void Form1::lightAllSegments()
{
    for (int n = 1; n <= kDegitCellCount; ++n)
        Degit[static_cast<std::size_t>(n)]->ResetDegit(true);
}

// With withoutPrefix, the name is handed over while the mode is 0 and the requested mode is set
// afterwards, so it is in force for later names. Otherwise the mode has to come first, so that
// this name is set under it.
void Form1::showStopName(const QString &name, int prefixMode, bool withoutPrefix)
{
    if (withoutPrefix) {
        ChimeiCtl->setTsugiwaMode(0);
        ChimeiCtl->SetChimei(name);
        ChimeiCtl->setTsugiwaMode(static_cast<qint16>(prefixMode));
    } else {
        ChimeiCtl->setTsugiwaMode(static_cast<qint16>(prefixMode));
        ChimeiCtl->SetChimei(name);
    }
}

void Form1::showName(const QString &name)
{
    ChimeiCtl->SetChimei(name);
}

int Form1::prefixMode() const
{
    return ChimeiCtl->TsugiwaMode();
}

void Form1::setPrefixMode(int mode)
{
    ChimeiCtl->setTsugiwaMode(static_cast<qint16>(mode));
}

// The speed is narrowed to 16 bits, so a caller must keep it within -32768 to 32767.
void Form1::setScroll(int speed, int startWait)
{
    ChimeiCtl->setSpeed(static_cast<qint16>(speed));
    ChimeiCtl->setScrollStartWait(startWait);
}

void Form1::blank()
{
    m_paging->stop();
    ChimeiCtl->SetChimei(QString());
    for (int n = 1; n <= kDegitCellCount; ++n)
        Degit[static_cast<std::size_t>(n)]->ResetDegit(false);
    // Stopped because the next tick would write the time back into the cells emptied below.
    // resumeClock() starts the timer again.
    Timer1->stop();
    TimeDegit[0]->setValue(QString());
    TimeDegit[1]->setValue(QString());
}

void Form1::showTicketPages(const route::RouteState &route, const Options &options, int n, bool lateNight)
{
    m_paging->stopShown(route, options, n, lateNight);
}

void Form1::stopTicketPages()
{
    m_paging->stop();
}

// Tests isHidden(), not isVisible(): a cell that was never hidden itself counts as shown even
// while the whole board is not yet on screen. The hour cell stands for both. The time appears with
// the first tick, up to a second later.
void Form1::resumeClock()
{
    if (!TimeDegit[0]->isHidden())
        Timer1->start();
}

void Form1::applyBacklight(const PanelInfo &options, int mode)
{
    mdlModelPanel::ApplyBacklight(*this, options, mode);
}

// The stored colours are signed 32-bit fields; the casts keep their bits unchanged. The clock
// cells take the same three colours as the fare cells.
void Form1::applyCellColours(const DegitInfo &cells)
{
    const auto back = static_cast<quint32>(cells.DegitBackColor);
    const auto unlit = static_cast<quint32>(cells.DegitBaseColor);
    const auto lit = static_cast<quint32>(cells.DegitLitColor);
    for (int n = 1; n <= kDegitCellCount; ++n) {
        M_Degit *cell = Degit[static_cast<std::size_t>(n)];
        cell->setBackColor(back);
        cell->setBaseForeColor(unlit);
        cell->setDegitForeColor(lit);
    }
    for (M_Degit *clock : TimeDegit) {
        clock->setBackColor(back);
        clock->setBaseForeColor(unlit);
        clock->setDegitForeColor(lit);
    }
}

// With withFace false, the name's own font mode and bold setting are left as they stand; colours
// and prefix settings are applied either way.
void Form1::applyNameOptions(const ChimeiInfo &name, bool withFace)
{
    ChimeiCtl->setBackColor(static_cast<quint32>(name.ChimeiBackColor));
    ChimeiCtl->setForeColor(static_cast<quint32>(name.ChimeiForeColor));
    if (withFace) {
        ChimeiCtl->setFontMode(name.ChimeiFontMode);
        ChimeiCtl->setFontBold(name.ChimeiBold == 1);
    }
    ChimeiCtl->setTsugiwaMode(name.TsugiwaModeIndex);
    ChimeiCtl->setTsugiwaColor(static_cast<quint32>(name.TsugiwaColorValue));
    ChimeiCtl->setTsugiwaFontMode(name.TsugiwaFontIndex);
    // A greyed box (2) draws the prefix bold after a read, and not bold once the options apply.
    ChimeiCtl->setTsugiwaBold(withFace ? name.TsugiwaBoldCheck == 1 : name.TsugiwaBoldCheck != 0);
}

// Applies the label, cell-colour and stop-name options to the board. Shift, zero fill and zero
// mode of the cells are not touched here; applyReadCells() sets those.
void Form1::applyOptions(const Options &options, int labelMode)
{
    const PanelInfo &labels = options.panelInfo;
    const bool labelsShown = labels.AutoSeiriNum != 0;
    for (int n = 1; n <= kDegitCellCount; ++n)
        lblSeiriNum[static_cast<std::size_t>(n)]->setVisible(labelsShown);

    mdlModelPanel::SeirikenNumSet(*this, labels.SeiriNumStyle, labels.SeiriNumZero);
    // A later page of ticket numbers keeps its numbers, in the style just chosen.
    m_paging->labelsWritten();

    // Indexed by labelMode, so the order off, first, second must stay. Mode 1 takes
    // SeiriNumColorOn1; a mode outside 0 to 2, such as -1, gives 0, which is black.
    const qint32 colours[3] = {labels.SeiriNumColorOff, labels.SeiriNumColorOn1, labels.SeiriNumColorOn2};
    setSeiriNumForeColor(labelMode >= 0 && labelMode <= 2 ? static_cast<quint32>(colours[labelMode]) : 0);

    applyCellColours(options.degitInfo);
    applyNameOptions(options.chimeiInfo, true);
}

// Takes over the per-cell settings and colours from read, the reverse of storeCells(). Entry n
// belongs to cell n, and entry 0 is not used. The ticket-number labels are left alone.
void Form1::applyReadCells(const Options &read)
{
    for (int n = 1; n <= kDegitCellCount; ++n) {
        M_Degit *cell = Degit[static_cast<std::size_t>(n)];
        const DegitCellInfo &entry = read.degitCellInfo[n];
        cell->setZeroMode(entry.ZeroMode);
        cell->setShift(entry.Shift);
        cell->setFillZero(entry.FillZero);
    }
    applyCellColours(read.degitInfo);
    // Comes after settings and colours because assigning a value is what redraws a cell. The blank
    // also removes whatever fare was showing.
    for (int n = 1; n <= kDegitCellCount; ++n)
        Degit[static_cast<std::size_t>(n)]->setValue(QStringLiteral(" "));
    applyNameOptions(read.chimeiInfo, false);
}

// Writes what the cells hold now, after their own normalising, so an entry can differ from the one
// applyReadCells() was given. Entry 0 is left as it was.
void Form1::storeCells(Options &options) const
{
    for (int n = 1; n <= kDegitCellCount; ++n) {
        DegitCellInfo &entry = options.degitCellInfo[n];
        const M_Degit *cell = Degit[static_cast<std::size_t>(n)];
        entry.ZeroMode = cell->ZeroMode();
        entry.Shift = cell->Shift();
        entry.FillZero = cell->FillZero();
    }
}

void Form1::Timer1_Timer()
{
    // Hour and minute come from one reading. With two, a change from 10:59 to 11:00 between them
    // could show 10:00.
    const QTime now = platform::clock().now().time();
    TimeDegit[0]->setValue(QVariant(now.hour()));
    TimeDegit[1]->setValue(QVariant(now.minute()));
}

// Returns false when the native window does not exist yet or the platform cannot move it;
// mousePressEvent() then drags by hand.
bool Form1::beginSystemMove()
{
    QWindow *window = windowHandle();
    return window != nullptr && window->startSystemMove();
}

// At scale 1 the original is returned as it is, null included. Asking for a scale other than the
// one on screen replaces the held copy, and the next paint has to make its own again.
QImage Form1::shownBackground(qreal scale) const
{
    if (m_background.isNull() || scale == 1.0)
        return m_background;
    return heldBackground(scale).toImage();
}

// Needs a non-null m_background, which each caller checks first. The reference names the single
// held copy, so a call with another scale, a new picture or a zoom change alters what it refers
// to.
const panelpicture::HeldPicture &Form1::heldBackground(qreal scale) const
{
    if (m_shownScale == scale)
        return m_shownBackground;
    // The one copy of the board's size: the previous scale's goes before the new one is made.
    m_shownBackground = QImage();
    // The built-in picture is painted afresh at the wanted scale instead of being enlarged from
    // its pixels.
    if (panelpicture::isBuiltIn(m_background)) {
        m_shownBackground = panelpicture::paintHeldBuiltInPicture(scale);
        m_shownScale = scale;
        return m_shownBackground;
    }
    // Only the part on the panel is enlarged; whole scales copy each pixel into a square.
    const QImage onPanel = m_background.copy(QRect(0, 0, kClientWidth, kClientHeight) & m_background.rect());
    // Fractional sizes go to the nearest pixel: a width of 401 at scale 1.5 gives 601.5, so 602.
    const QSize size(static_cast<int>(std::lround(onPanel.width() * scale)),
                     static_cast<int>(std::lround(onPanel.height() * scale)));
    // A fractional scale needs smoothing, because copying pixels would make some of them wider
    // than others.
    const bool whole = scale == std::round(scale);
    m_shownBackground = panelpicture::compactCopy(onPanel.scaled(
        size, Qt::IgnoreAspectRatio, whole ? Qt::FastTransformation : Qt::SmoothTransformation));
    m_shownScale = scale;
    return m_shownBackground;
}

// Makes the copy ahead of the paint that needs it. The scale joins zoom and screen ratio: zoom 2
// on a 1.5 screen gives 3. At scale 1 no copy is needed.
void Form1::holdBackground() const
{
    const qreal scale = m_zoom * devicePixelRatioF();
    if (!m_background.isNull() && scale != 1.0)
        heldBackground(scale);
}

// While the board is hidden, setZoom() and setBackgroundPicture() skip making the copy, so it is
// made here.
void Form1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    holdBackground();
}

// Because of WA_OpaquePaintEvent nothing is erased beforehand, so every branch must cover the
// whole exposed area, by picture or by face colour.
void Form1::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const qreal dpr = devicePixelRatioF();
    if (m_background.isNull() || (m_zoom == 1 && dpr == 1.0)) {
        // An opaque picture over the whole window hides the face colour.
        if (m_background.isNull() || m_background.hasAlphaChannel() ||
            !QRect(QPoint(0, 0), m_background.size()).contains(rect()))
            p.fillRect(rect(), faceColor());
        if (!m_background.isNull())
            p.drawImage(QPoint(0, 0), m_background);
        return;
    }
    // The held copy has a pixel for each device pixel: drawn one to one, without a copy of it.
    const panelpicture::HeldPicture &shown = heldBackground(m_zoom * dpr);
    // The painter works in logical units, so the copy's device pixels are divided by the ratio:
    // 600 pixels at 1.5 cover 400 units.
    const QRectF target(0, 0, shown.width() / dpr, shown.height() / dpr);
    // With a fractional ratio the picture can end inside a unit: 601 / 1.5 is 400.67, which
    // toAlignedRect() widens to 401. Leaving that strip unfilled would show stale pixels, so the
    // other branch fills everything.
    if (shown.isOpaque() && dpr == std::round(dpr)) {
        // An opaque picture hides the face colour: only the rest of the window is filled.
        p.setClipRegion(QRegion(rect()) - QRegion(target.toAlignedRect()));
        p.fillRect(rect(), faceColor());
        p.setClipping(false);
    } else {
        p.fillRect(rect(), faceColor());
    }
    shown.paint(p, event->region(), dpr);
}

// The actions are connected through triggered, which fires on a user's choice but not on
// setChecked(). That lets the setters tick their own items without calling themselves again.
void Form1::buildContextMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("boardMenu"));
    auto *zoomGroup = new QActionGroup(m_menu);
    zoomGroup->setExclusive(true);
    for (int z = 1; z <= 4; ++z) {
        QAction *action = m_menu->addAction(QStringLiteral("×%1").arg(z));
        action->setObjectName(QStringLiteral("actZoom%1").arg(z));
        action->setCheckable(true);
        action->setChecked(z == m_zoom);
        action->setActionGroup(zoomGroup);
        connect(action, &QAction::triggered, this, [this, z] { setZoom(z); });
        m_zoomActions[static_cast<std::size_t>(z - 1)] = action;
    }
    m_menu->addSeparator();
    m_onTopAction = m_menu->addAction(QStringLiteral("常に手前に表示"));
    m_onTopAction->setObjectName(QStringLiteral("actAlwaysOnTop"));
    m_onTopAction->setCheckable(true);
    connect(m_onTopAction, &QAction::triggered, this, &Form1::setAlwaysOnTop);

    m_menu->addSeparator();
    m_pagingAction = m_menu->addAction(QStringLiteral("整理券番号の切り替え表示"));
    m_pagingAction->setObjectName(QStringLiteral("actTicketPaging"));
    m_pagingAction->setCheckable(true);
    connect(m_pagingAction, &QAction::triggered, this, &Form1::setTicketPaging);
    m_pageTimeMenu = m_menu->addMenu(QStringLiteral("切り替え間隔"));
    m_pageTimeMenu->setObjectName(QStringLiteral("menuTicketPageTime"));
    m_pageTimeGroup = new QActionGroup(m_pageTimeMenu);
    m_pageTimeGroup->setExclusive(true);
    for (int seconds : {1, 2, 3, 5, 10})
        addPageTime(seconds);
    // Ticks the item of the current time, adding one if the list lacks it. The time does not
    // change, so no signal is emitted.
    setTicketPageSeconds(m_paging->pageSeconds());
}

// Adding 4 to the menu puts it before 5. For a time above all those listed, before stays null and
// insertAction() appends the item.
void Form1::addPageTime(int seconds)
{
    // The times stay in ascending order; a time kept in the extras file that the menu does not
    // offer gets an item of its own.
    QAction *before = nullptr;
    for (QAction *action : m_pageTimeMenu->actions()) {
        if (action->data().toInt() > seconds) {
            before = action;
            break;
        }
    }
    auto *action = new QAction(QStringLiteral("%1 秒").arg(seconds), m_pageTimeMenu);
    action->setObjectName(QStringLiteral("actTicketPage%1s").arg(seconds));
    action->setData(seconds);
    action->setCheckable(true);
    action->setActionGroup(m_pageTimeGroup);
    m_pageTimeMenu->insertAction(before, action);
    connect(action, &QAction::triggered, this, [this, seconds] { setTicketPageSeconds(seconds); });
}

// The tick is set before the early return, so the menu is right for calls from code as well as
// from the menu.
void Form1::setTicketPaging(bool on)
{
    m_pagingAction->setChecked(on);
    if (on == m_paging->enabled())
        return;
    m_paging->setEnabled(on);
    emit boardViewChanged();
}

void Form1::setTicketPageSeconds(int seconds)
{
    seconds = std::clamp(seconds, mdlIniIoEx::kMinTicketPageSeconds, mdlIniIoEx::kMaxTicketPageSeconds);
    QAction *item = nullptr;
    for (QAction *action : m_pageTimeMenu->actions()) {
        if (action->data().toInt() == seconds)
            item = action;
    }
    // The second search finds the item addPageTime() has just made, since it carries seconds as
    // its data; item is therefore not null below.
    if (item == nullptr) {
        addPageTime(seconds);
        for (QAction *action : m_pageTimeMenu->actions()) {
            if (action->data().toInt() == seconds)
                item = action;
        }
    }
    item->setChecked(true);
    if (seconds == m_paging->pageSeconds())
        return;
    m_paging->setPageSeconds(seconds);
    emit boardViewChanged();
}

void Form1::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    m_menu->popup(event->globalPos());
}

// Works from the layout rectangles, not from the present geometry, so repeated zoom changes add up
// no error. Label fonts are scaled in setZoom().
void Form1::placeChildren()
{
    ChimeiCtl->setZoom(m_zoom);
    ChimeiCtl->setGeometry(zoomed(toPixels(kChimeiCtl), m_zoom));
    for (std::size_t i = 0; i < TimeDegit.size(); ++i) {
        TimeDegit[i]->setZoom(m_zoom);
        TimeDegit[i]->setGeometry(zoomed(toPixels(kTimeDegit[i]), m_zoom));
    }
    Degit[0]->setZoom(m_zoom);
    Degit[0]->setGeometry(zoomed(toPixels(kSpareDegit), m_zoom));
    for (int n = 1; n <= kDegitCellCount; ++n) {
        Degit[static_cast<std::size_t>(n)]->setZoom(m_zoom);
        Degit[static_cast<std::size_t>(n)]->setGeometry(zoomed(cellRect(n), m_zoom));
    }
    for (int n = 0; n <= kDegitCellCount; ++n)
        lblSeiriNum[static_cast<std::size_t>(n)]->setGeometry(
            zoomed(n == 0 ? toPixels(kSpareLabel) : labelRect(n), m_zoom));
}

void Form1::setZoom(int zoom)
{
    zoom = std::clamp(zoom, 1, 4);
    if (zoom != m_zoom) {
        const int before = m_zoom;
        m_zoom = zoom;
        // The labels keep their board size (the numbering style sets label 1's), zoom times it.
        for (QLabel *label : lblSeiriNum) {
            QFont font = label->font();
            // Dividing first returns to the board size: 19 pixels become 38 at zoom 2, and 38 / 2
            // * 3 gives 57 at zoom 3. The division is exact only while a label's size is a
            // multiple of the zoom, so code that sets a label font must include m_zoom.
            if (font.pixelSize() > 0)
                font.setPixelSize(font.pixelSize() / before * zoom);
            label->setFont(font);
        }
        setFixedSize(QSize(kClientWidth, kClientHeight) * zoom);
        placeChildren();
        m_shownScale = 0;
        m_shownBackground = QImage();
        if (isVisible())
            holdBackground();
        // Has to follow setFixedSize(), or the mask would be cut for the old size and clip the
        // window.
        if (m_rounded)
            createRoundRegion();
        update();
        emit boardViewChanged();
    }
    // Outside the block above, so the tick is also right when the zoom did not change. Zoom z is
    // at index z - 1, which the clamp to 1 to 4 keeps in range.
    m_zoomActions[static_cast<std::size_t>(m_zoom - 1)]->setChecked(true);
}

// The window flags are the only record of this state, so there is no second copy to keep in step.
bool Form1::alwaysOnTop() const
{
    return (windowFlags() & Qt::WindowStaysOnTopHint) != 0;
}

void Form1::setAlwaysOnTop(bool on)
{
    m_onTopAction->setChecked(on);
    if (on == alwaysOnTop())
        return;
    // Starts from the present flags so that the frameless hint survives.
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (QWindow *window = windowHandle()) {
        // The window already exists: tell it alone, so it stays shown where it is (changing the
        // widget's flags would hide the window and make a new one).
        overrideWindowFlags(flags);
        window->setFlags(flags);
    } else {
        setWindowFlags(flags);
    }
    emit boardViewChanged();
}

mdlIniIoEx::BoardView Form1::boardView() const
{
    return {m_zoom, alwaysOnTop(), m_paging->enabled(), m_paging->pageSeconds()};
}

// The page time is set before paging is switched, so paging starts with the right interval. Each
// setter emits boardViewChanged for its own change: up to four signals, the earlier ones while the
// view is only partly applied.
void Form1::setBoardView(const mdlIniIoEx::BoardView &view)
{
    setZoom(view.zoom);
    setAlwaysOnTop(view.alwaysOnTop);
    setTicketPageSeconds(view.ticketPageSeconds);
    setTicketPaging(view.ticketPaging);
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
    // Distance from the window's corner to the pointer: pressed at (310, 220) with the window at
    // (300, 200) it is (10, 20), so a move to (350, 260) puts the window at (340, 240).
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void Form1::mouseMoveEvent(QMouseEvent *event)
{
    // The button is tested too, so a release that never reached this window does not leave it
    // following the pointer.
    if (m_manualDrag && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void Form1::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_manualDrag = false;
}

void Form1::closeEvent(QCloseEvent *event)
{
    // The board stays open until the control panel ends the program; the window system's own
    // close request (a key press, a window manager menu) is refused.
    if (event->spontaneous())
        event->ignore();
    else
        event->accept();
}
