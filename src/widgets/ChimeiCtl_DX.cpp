#include "widgets/ChimeiCtl_DX.h"

#include "platform/Colors.h"
#include "platform/Time.h"
#include "platform/Units.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr quint32 kDesignCanvasBack = 0x00404040;
constexpr quint32 kDesignCanvasFore = 0x0080C0FF;
constexpr quint32 kScratchBack = 0x00FFFFFF;

// Defaults of the saved design properties.
constexpr quint32 kDefaultBackColor = 0x00808080;
constexpr quint32 kDefaultForeColor = 0x0000BEFF;
constexpr qint16 kDefaultSpeed = 5;
constexpr qint32 kDefaultScrollStartWait = 1500;
constexpr qint16 kDefaultAppearance = 1;
constexpr quint32 kDefaultTsugiwaColor = 0x0079B9FF;

int scratchPixels(double points)
{
    return platform::pointsToPixels(points);
}

} // namespace

ChimeiCtl_DX::ChimeiCtl_DX(QWidget *parent)
    : QWidget(parent)
{
    using namespace chimei;
    Picture2 = new ChimeiCanvas(this, QRect(0, 0, kViewWidth, kViewHeight), kDefaultBackColor);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture1 = new ChimeiCanvas(Picture2, QRect(0, -1, kViewWidth, kCanvasHeight), kDesignCanvasBack);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setForeColor(kDesignCanvasFore);
    Picture3 = new ChimeiCanvas(this, QRect(443, 12, kDots, kDots), kScratchBack);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    // The viewport starts in the canvas's colour, so the two never show apart.
    Picture2->setBackColor(Picture1->backColor());
    m_scratch.pixelSize = scratchPixels(14.25);
    resize(kViewWidth, kCanvasHeight);

    // A child, so that a renderer running the board on a clock of its own finds it.
    m_frameTimer.setParent(this);
    m_frameTimer.setInterval(frameMs());
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, &ChimeiCtl_DX::advanceScroll);
    setAccessibleName(QString());
}

ChimeiCtl_DX::~ChimeiCtl_DX() = default;

QSize ChimeiCtl_DX::sizeHint() const
{
    return QSize(chimei::kViewWidth, chimei::kCanvasHeight) * m_zoom;
}

void ChimeiCtl_DX::setZoom(int zoom)
{
    zoom = std::clamp(zoom, 1, 4);
    if (zoom == m_zoom)
        return;
    // Every surface keeps its place in board pixels; only the widgets grow.
    const int canvasX = Picture1->x() / m_zoom;
    m_zoom = zoom;
    Picture2->setZoom(zoom);
    Picture1->setZoom(zoom);
    Picture1->move(canvasX * zoom, -zoom);
    Picture3->setZoom(zoom);
    Picture3->move(443 * zoom, 12 * zoom);
    resize(sizeHint());
}

void ChimeiCtl_DX::changed(const char *name)
{
    emit propertyChanged(QString::fromLatin1(name));
}

quint32 ChimeiCtl_DX::BackColor() const
{
    return Picture1->backColor();
}

void ChimeiCtl_DX::setBackColor(quint32 colour)
{
    Picture1->setBackColor(colour);
    Picture2->setBackColor(colour);
    // The fills above erased the name, so the accessible name must not go on reporting it.
    setAccessibleName(QString());
    changed("BackColor");
}

quint32 ChimeiCtl_DX::ForeColor() const
{
    return Picture1->foreColor();
}

void ChimeiCtl_DX::setForeColor(quint32 colour)
{
    Picture1->setForeColor(colour);
    changed("ForeColor");
}

void ChimeiCtl_DX::Refresh()
{
    Picture1->update();
}

void ChimeiCtl_DX::setSpeed(qint16 value)
{
    m_speed = value;
    changed("Speed");
}

void ChimeiCtl_DX::setScrollStartWait(qint32 value)
{
    m_scrollStartWait = value;
    changed("ScrollStartWait");
}

void ChimeiCtl_DX::setMode(qint16 value)
{
    m_mode = value;
    changed("Mode");
}

qint16 ChimeiCtl_DX::Appearance() const
{
    return Picture2->appearance();
}

void ChimeiCtl_DX::setAppearance(qint16 value)
{
    Picture2->setAppearance(value);
    changed("Appearance");
}

void ChimeiCtl_DX::setFontMode(qint16 value)
{
    m_fontMode = value;
    changed("FontMode");
}

void ChimeiCtl_DX::setFontBold(bool value)
{
    m_fontBold = value;
    m_scratch.bold = value;
    changed("FontBold");
}

void ChimeiCtl_DX::setTsugiwaMode(qint16 value)
{
    m_tsugiwaMode = (value < 0 || value > 2) ? 0 : value;
    changed("TsugiwaMode");
}

void ChimeiCtl_DX::setTsugiwaColor(quint32 colour)
{
    m_tsugiwaColor = colour;
    changed("TsugiwaColor");
}

void ChimeiCtl_DX::setTsugiwaFontMode(qint16 value)
{
    m_tsugiwaFontMode = value;
    changed("TsugiwaFontMode");
}

void ChimeiCtl_DX::setTsugiwaBold(bool value)
{
    m_tsugiwaBold = value;
    changed("TsugiwaBold");
}

// Assigns the fields directly instead of calling the setters, so restoring saved values emits no
// propertyChanged. The new background erases the drawing, hence the empty accessible name at the
// end.
void ChimeiCtl_DX::readProperties(const QVariantMap &bag)
{
    const auto read = [&bag](const char *key, const QVariant &fallback) {
        const auto it = bag.constFind(QString::fromLatin1(key));
        return it == bag.constEnd() ? fallback : it.value();
    };
    const quint32 back = read("BackColor", kDefaultBackColor).toUInt();
    Picture1->setBackColor(back);
    Picture2->setBackColor(back);
    Picture1->setForeColor(read("ForeColor", kDefaultForeColor).toUInt());
    m_speed = static_cast<qint16>(read("Speed", kDefaultSpeed).toInt());
    m_scrollStartWait = read("ScrollStartWait", kDefaultScrollStartWait).toInt();
    m_mode = static_cast<qint16>(read("Mode", 0).toInt());
    Picture2->setAppearance(static_cast<qint16>(read("Appearance", kDefaultAppearance).toInt()));
    m_fontMode = static_cast<qint16>(read("FontMode", 0).toInt());
    m_fontBold = read("FontBold", false).toBool();
    m_tsugiwaMode = static_cast<qint16>(read("TsugiwaMode", 0).toInt());
    m_tsugiwaColor = read("TsugiwaColor", kDefaultTsugiwaColor).toUInt();
    m_tsugiwaFontMode = static_cast<qint16>(read("TsugiwaFontMode", 0).toInt());
    m_tsugiwaBold = read("TsugiwaBold", false).toBool();
    setAccessibleName(QString());
}

// Leaves out values equal to the defaults that readProperties puts in for absent keys, so both
// must use the same constants. Changing a default also changes what an already saved set without
// that key means. A newly made control writes BackColor, since its 0x404040 differs from the
// default 0x808080.
QList<QPair<QString, QVariant>> ChimeiCtl_DX::writeProperties() const
{
    QList<QPair<QString, QVariant>> out;
    const auto write = [&out](const char *key, const QVariant &value, const QVariant &fallback) {
        if (value != fallback)
            out.append({QString::fromLatin1(key), value});
    };
    write("BackColor", BackColor(), kDefaultBackColor);
    write("ForeColor", ForeColor(), kDefaultForeColor);
    write("Speed", m_speed, kDefaultSpeed);
    write("ScrollStartWait", m_scrollStartWait, kDefaultScrollStartWait);
    write("Mode", m_mode, qint16(0));
    write("Appearance", Appearance(), kDefaultAppearance);
    write("FontMode", m_fontMode, qint16(0));
    write("FontBold", m_fontBold, false);
    write("TsugiwaMode", m_tsugiwaMode, qint16(0));
    write("TsugiwaColor", m_tsugiwaColor, kDefaultTsugiwaColor);
    write("TsugiwaFontMode", m_tsugiwaFontMode, qint16(0));
    write("TsugiwaBold", m_tsugiwaBold, false);
    return out;
}

// Also puts the print row back to 0, so a caller that wants another row must set it after this
// call, as DrawTsugiwa does for the smaller "は".
void ChimeiCtl_DX::clearScratch()
{
    Picture3->setImage(chimei::blankScratch());
    m_scratch.row = 0;
}

// Prints with the current m_scratch, so face, size, weight and row must be set before the call.
// The dots are written straight into Picture1's image, which does not repaint by itself, hence the
// update. The colour changes from 0x00BBGGRR to Qt's order on the way: 0x0000BEFF becomes red FF,
// green BE, blue 00.
void ChimeiCtl_DX::printScratch(const QString &text, int x, int y, quint32 colour)
{
    const chimei::Glyph g = chimei::glyph(text, m_scratch);
    Picture3->setImage(g.scratch);
    chimei::drawDots(Picture1->canvas(), x, y, g, platform::colorFromBgr(colour).rgb());
    Picture1->update();
}

void ChimeiCtl_DX::DrawDot54(qint32 x, qint32 y, const QString &ch)
{
    clearScratch();
    if (ch.isEmpty())
        return;
    // Replaced before the face is chosen, so the face rule sees the character that is really
    // printed.
    const QString text = chimei::horizontalForm(ch);
    m_scratch.face = chimei::faceFor(m_fontMode, chimei::charCode(text));
    m_scratch.bold = m_fontBold;
    printScratch(text, x, y, ForeColor());
}

void ChimeiCtl_DX::DrawTsugiwa()
{
    using chimei::gothicFace;
    using chimei::minchoFace;
    clearScratch();
    m_scratch.pixelSize = scratchPixels(14);
    m_scratch.row = 0;
    if (m_tsugiwaBold)
        m_scratch.bold = true;
    switch (m_tsugiwaFontMode) {
    case 0:
    case 1: m_scratch.face = gothicFace(); break;
    case 2:
    case 3: m_scratch.face = minchoFace(); break;
    default: break;
    }
    printScratch(QStringLiteral("次"), 0, 0, m_tsugiwaColor);

    clearScratch();
    if (m_tsugiwaMode == 1) {
        // The smaller "は" sits 4 pixels lower.
        m_scratch.pixelSize = scratchPixels(12);
        // The row counts scratch pixels, and each of them becomes a dot on a 3-pixel pitch, so "は"
        // drops 12 pixels on the display.
        m_scratch.row = 4;
    } else {
        m_scratch.pixelSize = scratchPixels(14);
        m_scratch.row = 0;
    }
    switch (m_tsugiwaFontMode) {
    case 0:
    case 3: m_scratch.face = gothicFace(); break;
    case 1:
    case 2: m_scratch.face = minchoFace(); break;
    default: break;
    }
    if (m_tsugiwaBold)
        m_scratch.bold = true;
    printScratch(QStringLiteral("は"), chimei::kCellWidth, 0, m_tsugiwaColor);

    // The size and row stay in force for the name characters that follow. The weight does not
    // matter to them, because DrawDot54 sets it from m_fontBold for each character.
    m_scratch.pixelSize = scratchPixels(14);
    m_scratch.row = 0;
    m_scratch.bold = false;
}

void ChimeiCtl_DX::SetChimei(const QString &name)
{
    // Input arriving in either yield waits until the name is drawn (and its scroll started).
    platform::Operation operation;
    platform::clock().yield(platform::yieldpoint::SetChimeiStart);
    Picture1->clear();
    Picture2->setBackColor(BackColor());
    if (name.isEmpty()) {
        // The display is cleared; a running scroll goes on with the empty canvas.
        setAccessibleName(QString());
        return;
    }
    // The new name ends the previous name's scroll before anything of it is laid out.
    const quint64 generation = ++m_generation;
    m_stopScroll = true;
    endScroll();

    // Cut at character boundaries, so a single-byte run of odd length never splits the next
    // character; the cells decide the layout and the scroll.
    const QStringList cells = chimei::cellsOf(name);
    const auto count = static_cast<qint32>(std::min<qsizetype>(cells.size(), chimei::kMaxCanvasWidth));
    Picture1->move(count < 9 ? 0 : Picture2->width(), Picture1->y());
    Picture1->setCanvasWidth(chimei::kViewWidth);
    const bool prefix = m_tsugiwaMode != 0;
    const chimei::Layout layout = chimei::layoutFor(count, prefix);
    Picture1->setCanvasWidth(layout.width);
    if (prefix)
        DrawTsugiwa();
    for (qint32 k = 0; k < count; ++k) {
        const qint64 x = layout.x0 + static_cast<qint64>(layout.pitch) * k;
        if (x >= chimei::kMaxCanvasWidth)
            break; // beyond any canvas
        DrawDot54(static_cast<qint32>(x), 0, cells.at(k));
    }
    // The empty cell after the name leaves the scratch canvas blank.
    DrawDot54(0, 0, QString());
    setAccessibleName(prefix ? QStringLiteral("次は") + name : name);

    platform::clock().yield(platform::yieldpoint::SetChimeiDrawn);
    if (generation != m_generation)
        return; // a later name was set meanwhile and owns the display and its scroll
    m_stopScroll = true;
    if (layout.scrolls) {
        m_stopScroll = false;
        startScroll();
    }
}

void ChimeiCtl_DX::startScroll()
{
    Picture1->update();
    Picture2->update();
    if (m_speed == 0)
        setSpeed(1);
    // Every pass, the first included, starts just beyond the right edge.
    m_pos = Picture2->canvasWidth();
    m_placedX = Picture2->canvasWidth();
    Picture1->move(m_placedX * m_zoom, Picture1->y());
    m_paused = false;
    m_scrolling = true;
    m_frameTimer.start();
}

void ChimeiCtl_DX::endScroll()
{
    m_scrolling = false;
    m_frameTimer.stop();
}

bool ChimeiCtl_DX::scrollStep()
{
    m_pos -= m_speed / 200;
    // The canvas sits on whole pixels; the position keeps its fraction.
    const double clamped = std::clamp(m_pos, -1.0e9, 1.0e9);
    m_placedX = static_cast<int>(std::lround(static_cast<float>(clamped)));
    const bool passOver = m_placedX <= -Picture1->canvasWidth();
    if (passOver) {
        m_pos = Picture2->canvasWidth();
        m_placedX = Picture2->canvasWidth();
    }
    m_pos -= m_speed / 200.0;
    return passOver;
}

void ChimeiCtl_DX::advanceScroll()
{
    if (!m_scrolling)
        return;
    // A frame runs to its end: input reaching the program meanwhile waits for it.
    platform::Operation operation;
    platform::reachYieldPoint(platform::yieldpoint::ScrollFrame);
    if (!m_scrolling)
        return;
    const qint64 now = platform::clock().elapsedMs();
    if (m_paused) {
        if (now < m_resumeMs)
            return;
        m_paused = false;
    }
    // One step per frame, however long the frame took: a late frame never makes the name jump.
    ++m_steps;
    if (scrollStep()) {
        // A pass ends hidden at the right edge and waits there before the next one starts.
        m_paused = true;
        m_resumeMs = now + std::max<qint32>(m_scrollStartWait, 0);
    }
    // The canvas moves in whole board pixels, zoom widget pixels each.
    if (Picture1->x() != m_placedX * m_zoom)
        Picture1->move(m_placedX * m_zoom, Picture1->y());
}

QImage ChimeiCtl_DX::renderView() const
{
    QImage out(size(), QImage::Format_RGB32);
    out.fill(palette().color(backgroundRole()));
    QPainter p(&out);
    p.setClipRect(Picture2->geometry());
    p.drawImage(Picture2->pos(), Picture2->shown(m_zoom));
    p.drawImage(Picture2->pos() + Picture1->pos(), Picture1->shown(m_zoom));
    return out;
}
