#include "widgets/M_Degit.h"

#include "companion/Companion.h"
#include "platform/Fonts.h"
#include "platform/Colors.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

bool isNumberType(const QVariant &v)
{
    // Judged by the stored type, not by whether it converts: the text "12" is not a number here
    // and goes through textNumber instead.
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double: return true;
    default: return false;
    }
}

bool isIntegerType(const QVariant &v)
{
    return isNumberType(v) && v.metaType().id() != QMetaType::Float && v.metaType().id() != QMetaType::Double;
}

// A number's value; Boolean true counts as -1.
double numberOf(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? -1.0 : 0.0;
    return v.toDouble();
}

// Whether a text reads as a decimal number (spaces around it allowed), and its value.
bool textNumber(const QString &text, double &out)
{
    // Without a digit it is no number: the blank cells of a start are told so without the pattern.
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    static const QRegularExpression re(
        QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!re.match(text).hasMatch())
        return false;
    bool ok = false;
    out = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(out);
}

// Whether v is numeric (a number or a text reading as one), and its value.
bool numericValue(const QVariant &v, double &out)
{
    if (isNumberType(v)) {
        out = numberOf(v);
        return true;
    }
    if (v.metaType().id() == QMetaType::QString)
        return textNumber(v.toString(), out);
    return false;
}

bool equalsNumber(const QVariant &v, double n)
{
    double d = 0;
    return numericValue(v, d) && d == n;
}

// The empty text; an unset value counts as empty too.
bool isEmptyValue(const QVariant &v)
{
    // A null variant that carries a number type is not empty; it reads as 0.
    if (!v.isValid() || v.isNull())
        return !isNumberType(v);
    return v.metaType().id() == QMetaType::QString && v.toString().isEmpty();
}

// A number's plain decimal text (230 -> "230", 2.5 -> "2.5").
QString numberText(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    if (isIntegerType(v)) {
        // Unsigned values above the signed 64-bit range would come out wrong through toLongLong.
        if (v.metaType().id() == QMetaType::ULongLong || v.metaType().id() == QMetaType::ULong)
            return QString::number(v.toULongLong());
        return QString::number(v.toLongLong());
    }
    const double d = v.toDouble();
    // Below 1e15 a whole value fits qint64 and prints without an exponent; everything else gets up
    // to 15 significant digits.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(static_cast<qint64>(d));
    return QString::number(d, 'g', 15);
}

QString textOf(const QVariant &v)
{
    if (isNumberType(v))
        return numberText(v);
    if (!v.isValid())
        return {};
    return v.toString();
}

// At least digits digits with leading zeros, rounded to a whole number, the sign in front.
QString zeroFilled(double d, int digits)
{
    // Halves round away from zero, so 2.5 gives 3. The sign is not counted in digits: -7 with 3
    // digits becomes "-007", four characters.
    const double r = std::round(d);
    // Written as a negated comparison so that NaN is caught too; the bound keeps the cast below
    // within qint64.
    if (!(std::fabs(r) < 9.0e18))
        return QString::number(r, 'f', 0);
    const qint64 n = static_cast<qint64>(r);
    // Adding 1 before negating keeps the negation from overflowing, even for the lowest qint64.
    const quint64 magnitude = n < 0 ? static_cast<quint64>(-(n + 1)) + 1 : static_cast<quint64>(n);
    QString s = QString::number(magnitude).rightJustified(digits, QLatin1Char('0'));
    return n < 0 ? QLatin1Char('-') + s : s;
}

} // namespace

M_Degit::M_Degit(QWidget *parent)
    : QWidget(parent)
{
    // Qt no longer erases the background before painting, so paintEvent has to cover the whole
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The creation draw: nothing is set yet, so only the background shows.
    m_bold = true;
    m_characterExtra = 0;
    // Four positions match the initial m_keta, giving 52 x 20 pixels at size 0.
    m_image = QImage(positionWidth(0) * 4, cellHeight(0), QImage::Format_RGB32);
    m_image.fill(platform::colorFromBgr(m_backColor));
    resize(m_image.size());
    setAccessibleName(QString());
}

int M_Degit::positionWidth(int degitSize)
{
    switch (degitSize) {
    case 1: return 17;
    case 2: return 19;
    case 3: return 11;
    default: return 13;
    }
}

int M_Degit::cellHeight(int degitSize)
{
    switch (degitSize) {
    case 1: return 26;
    case 2: return 29;
    case 3: return 15;
    default: return 20;
    }
}

QString M_Degit::faceName(int degitStyle)
{
    switch (degitStyle) {
    case 1: return QStringLiteral("M_DegitB");
    case 2: return QStringLiteral("M_DegitC");
    default: return QStringLiteral("M_DegitA");
    }
}

// The order matters: zero handling, filling, shifting, then cutting. The value 7 with fillZero 3,
// shift 1 and keta 4 becomes "007", then "007 ", which just fits.
QString M_Degit::displayText(const QVariant &value, int zeroMode, int fillZero, int shift, int keta)
{
    QVariant v = value;
    const QVariant zero = QVariant::fromValue<qint16>(0);
    const bool empty = isEmptyValue(v);
    // A text such as "0.0" counts as zero too. Mode 2 has no branch for empty values because they
    // already give an empty text; Boolean true equals -1 and so shows "0" there, while false is
    // blank.
    switch (zeroMode) {
    case 0:
        if (equalsNumber(v, 0) || empty)
            v = QString();
        break;
    case 1:
        if (equalsNumber(v, 0) || empty)
            v = zero;
        break;
    case 2:
        if (equalsNumber(v, -1))
            v = zero;
        else if (equalsNumber(v, 0))
            v = QString();
        break;
    case 3:
        if (equalsNumber(v, -1) || equalsNumber(v, 0) || empty)
            v = zero;
        break;
    default: break;
    }
    QString text;
    double d = 0;
    // A zero blanked above is now an empty text and not numeric, so it is not filled: 0 with
    // fillZero 3 is blank in mode 0 but "000" in mode 1.
    if (fillZero > 0 && numericValue(v, d))
        text = zeroFilled(d, fillZero);
    else
        text = textOf(v);
    if (shift >= 1)
        text += QString(shift, QLatin1Char(' '));
    // The leading characters are lost: 12345 in 4 positions shows "2345", or "345 " with a shift
    // of 1. A negative keta leaves the text uncut.
    if (keta >= 0 && text.size() > keta)
        text = text.right(keta);
    return text;
}

namespace {

// A length of the 1x cell at a drawing scale, on whole pixels.
int scaled(int pixels, qreal scale)
{
    return static_cast<int>(std::lround(pixels * scale));
}

// One character of a segment face in one colour on a transparent sprite as tall as the cell,
// with room on both sides for a slanted face. The raster engine keeps no glyph images above 64
// pixels and would fill every glyph outline anew; the zoomed cells print each glyph once here and
// copy it after that. A run uses a few faces, sizes, colours and characters: the bound only stops
// unbounded growth.
struct Sprite {
    QImage image;
    // Where the image's top-left corner goes from the position's left edge at the cell's top:
    // the sprite keeps only the rectangle of its drawn pixels, the rest leaves the cell as it is.
    QPoint offset;
};

// The smallest rectangle holding every pixel of image that is not fully transparent.
QRect drawnRect(const QImage &image)
{
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

const Sprite &glyphSprite(const platform::SegmentFont &sf, int positionWidth, int height, QChar ch,
                          QRgb colour)
{
    struct Key {
        const platform::SegmentFont *font;
        int height;
        char16_t ch;
        QRgb colour;
        bool operator==(const Key &other) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key &k) const
        {
            return qHashMulti(0, reinterpret_cast<quintptr>(k.font), k.height, k.ch, k.colour);
        }
    };
    static std::unordered_map<Key, Sprite, KeyHash> sprites;
    const Key key{&sf, height, ch.unicode(), colour};
    if (const auto it = sprites.find(key); it != sprites.end())
        return it->second;
    if (sprites.size() >= 4096)
        sprites.clear();
    const int margin = height;
    QImage printed(positionWidth + 2 * margin, height, QImage::Format_ARGB32_Premultiplied);
    printed.fill(Qt::transparent);
    QPainter p(&printed);
    p.setFont(sf.font);
    p.setPen(QColor::fromRgb(colour));
    p.drawText(QPointF(margin, sf.baseline), QString(ch));
    p.end();
    const QRect drawn = drawnRect(printed);
    Sprite sprite;
    if (!drawn.isEmpty())
        sprite.image = printed.copy(drawn);
    sprite.offset = drawn.topLeft() - QPoint(margin, 0);
    return sprites.emplace(key, std::move(sprite)).first->second;
}

} // namespace

// Everything a cell's picture depends on besides the scale.
struct M_Degit::Look {
    QVariant value;
    quint32 baseColor = 0; // the unlit "8"s
    quint32 litColor = 0;  // the value's characters
    quint32 backColor = 0;
    int zeroMode = 0;
    int fillZero = 0;
    int shift = 0;
    int keta = 0;
    int degitSize = 0;
    int degitStyle = 0;
    bool bold = true;
    int extra = 0; // pixels between positions
};

namespace {

// The cell drawn at scale times its size (board zoom times the screen's device pixel ratio): the
// face is fitted to the scaled positions and printed at that size, so the segments are as sharp
// as the face at that size, never an enlarged 1x image.
// The cell's size in device pixels at a scale.
QSize cellPixels(const M_Degit::Look &look, qreal scale)
{
    return QSize(scaled(std::max(look.keta, 0) * M_Degit::positionWidth(look.degitSize), scale),
                 scaled(M_Degit::cellHeight(look.degitSize), scale));
}

// The zoomed cell with no value: the background and the unlit "8" of every position. Cells of
// the same settings share it; a board uses a few (one per cell style and colour set shown).
const QImage &blankCell(const M_Degit::Look &look, const platform::SegmentFont &sf, qreal scale)
{
    struct Key {
        const platform::SegmentFont *font;
        qreal scale;
        int keta, pitch, positionWidth;
        quint32 baseColor, backColor;
        bool operator==(const Key &other) const = default;
    };
    const int pw = M_Degit::positionWidth(look.degitSize);
    const Key key{&sf, scale, look.keta, pw + look.extra, pw, look.baseColor, look.backColor};
    static std::vector<std::pair<Key, QImage>> blanks;
    for (const auto &[k, image] : blanks) {
        if (k == key)
            return image;
    }
    if (blanks.size() >= 32)
        blanks.clear();
    QImage image(cellPixels(look, scale), QImage::Format_RGB32);
    image.fill(platform::colorFromBgr(look.backColor));
    QPainter p(&image);
    const QRgb base = platform::colorFromBgr(look.baseColor).rgb();
    const int spriteWidth = scaled(pw, scale);
    for (int i = 0; i < look.keta; ++i) {
        const Sprite &eight = glyphSprite(sf, spriteWidth, image.height(), QLatin1Char('8'), base);
        p.drawImage(QPoint(scaled(i * key.pitch, scale), 0) + eight.offset, eight.image);
    }
    p.end();
    blanks.emplace_back(key, std::move(image));
    return blanks.back().second;
}

// The zoomed cell painted with p at (0, 0) in device pixels: its blank picture, then the value's
// characters t over it, right-aligned.
void paintZoomedCell(QPainter &p, const M_Degit::Look &look, qreal scale, const QString &t)
{
    const int pw = M_Degit::positionWidth(look.degitSize);
    const QSize size = cellPixels(look, scale);
    const platform::SegmentFont &sf = platform::segmentFont(M_Degit::faceName(look.degitStyle),
                                                            scaled(pw, scale), size.height(), look.bold);
    p.drawImage(0, 0, blankCell(look, sf, scale));
    const QRgb lit = platform::colorFromBgr(look.litColor).rgb();
    const int pitch = pw + look.extra;
    const int x0 = std::max(look.keta, 0) * pw - static_cast<int>(t.size()) * pitch;
    const int spriteWidth = scaled(pw, scale);
    for (qsizetype j = 0; j < t.size(); ++j) {
        const QChar c = t.at(j) == QLatin1Char(' ') ? sf.blank : t.at(j);
        const Sprite &glyph = glyphSprite(sf, spriteWidth, size.height(), c, lit);
        p.drawImage(QPoint(scaled(x0 + static_cast<int>(j) * pitch, scale), 0) + glyph.offset, glyph.image);
    }
}

// The text a look shows.
QString textOfLook(const M_Degit::Look &look)
{
    return M_Degit::displayText(look.value, look.zeroMode, look.fillZero, look.shift, look.keta);
}

// The cell of a look drawn at a scale; t is the text it shows (textOfLook).
QImage drawCell(const M_Degit::Look &look, qreal scale, const QString &t)
{
    const int keta = look.keta;
    const int extra = look.extra;
    const int pw = M_Degit::positionWidth(look.degitSize);
    const int height = scaled(M_Degit::cellHeight(look.degitSize), scale);
    const int width = scaled(std::max(keta, 0) * pw, scale);

    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image.fill(platform::colorFromBgr(look.backColor));
    if (width <= 0)
        return image;
    QPainter p(&image);
    if (scale != 1.0) {
        paintZoomedCell(p, look, scale, t);
        return image;
    }
    const platform::SegmentFont &sf =
        platform::segmentFont(M_Degit::faceName(look.degitStyle), pw, height, look.bold);
    p.setFont(sf.font);
    // The text cell's top sits one pixel above the cell: that pixel is part of the font's placement.
    const qreal baseline = sf.baseline;
    // Every position at its own x: the face's advances are fractional and would drift.
    const int pitch = pw + extra;
    const int w = static_cast<int>(t.size()) * pitch;
    const int x0 = std::max(keta, 0) * pw - w;
    const QString eight = QStringLiteral("8");
    p.setPen(platform::colorFromBgr(look.baseColor));
    for (int i = 0; i < keta; ++i)
        p.drawText(QPointF(i * pitch, baseline), eight);
    p.setPen(platform::colorFromBgr(look.litColor));
    for (qsizetype j = 0; j < t.size(); ++j) {
        const QChar c = t.at(j);
        p.drawText(QPointF(x0 + static_cast<int>(j) * pitch, baseline),
                   QString(c == QLatin1Char(' ') ? sf.blank : c));
    }
    return image;
}

// The 1x picture of a look showing the text shown, shared by the cells that look the same: a
// board's cells are mostly alike (all blank at start, the same fare in several cells), and every
// position printed is a pass through the text engine. The pictures of the last kKept draws are
// kept (a board's cells and those of the stop before), each new one in place of the oldest.
QImage sharedCell(const M_Degit::Look &look, const QString &shown)
{
    struct Key {
        QString text;
        int keta, degitSize, degitStyle, extra;
        bool bold;
        quint32 baseColor, litColor, backColor;
        bool operator==(const Key &other) const = default;
    };
    struct Kept {
        size_t hash = 0;
        Key key;
        QImage image;
    };
    constexpr size_t kKept = 64;
    static std::array<Kept, kKept> kept;
    static size_t oldest = 0;
    Key key{shown,     look.keta,      look.degitSize, look.degitStyle, look.extra,
            look.bold, look.baseColor, look.litColor,  look.backColor};
    const size_t hash = qHashMulti(0, key.text, key.keta, key.degitSize, key.degitStyle, key.extra, key.bold,
                                   key.baseColor, key.litColor, key.backColor);
    for (const Kept &k : kept) {
        if (k.hash == hash && !k.image.isNull() && k.key == key)
            return k.image;
    }
    Kept &replaced = kept[oldest];
    oldest = (oldest + 1) % kKept;
    replaced.image = drawCell(look, 1.0, shown);
    replaced.hash = hash;
    replaced.key = std::move(key);
    return replaced.image;
}

} // namespace

M_Degit::Look M_Degit::look(const QVariant &value, quint32 baseColor, quint32 litColor) const
{
    return Look{value,   baseColor, litColor,    m_backColor,  m_zeroMode, m_fillZero,
                m_shift, m_keta,    m_degitSize, m_degitStyle, m_bold,     m_characterExtra};
}

QImage M_Degit::render(qreal scale) const
{
    const Look shown = look(m_value, m_baseForeColor, m_degitForeColor);
    return drawCell(shown, scale, textOfLook(shown));
}

void M_Degit::DrawDegit(const QVariant &value, quint32 baseColor, quint32 litColor)
{
    drawImage(value, baseColor, litColor);
    setAccessibleName(m_shownText);
    update();
}

void M_Degit::drawImage(const QVariant &value, quint32 baseColor, quint32 litColor)
{
    const qreal dpr = devicePixelRatioF();
    m_drawn = true;
    m_pending.reset();
    if (m_zoom * dpr != 1.0) {
        // Zoomed: painted straight onto the screen from the shared pictures, nothing kept.
        m_image = QImage();
        m_shownText = displayText(value, m_zeroMode, m_fillZero, m_shift, m_keta);
        return;
    }
    // The picture of this draw is made when it is first painted or asked for: a cell is set
    // several times over before it shows, and a hidden one may never show.
    auto pending = std::make_shared<const Look>(look(value, baseColor, litColor));
    m_shownText =
        displayText(pending->value, pending->zeroMode, pending->fillZero, pending->shift, pending->keta);
    m_pending = std::move(pending);
    m_pendingDpr = dpr;
}

void M_Degit::drawPending() const
{
    if (!m_pending)
        return;
    // The text of the pending draw, kept with it.
    m_image = sharedCell(*m_pending, m_shownText);
    m_image.setDevicePixelRatio(m_pendingDpr);
    m_pending.reset();
}

QImage M_Degit::image() const
{
    const qreal dpr = devicePixelRatioF();
    if (!m_drawn || m_zoom * dpr == 1.0) {
        drawPending();
        return m_image;
    }
    const Look shown = look(m_value, m_baseForeColor, m_degitForeColor);
    QImage image = drawCell(shown, m_zoom * dpr, textOfLook(shown));
    image.setDevicePixelRatio(dpr);
    return image;
}

void M_Degit::setZoom(int zoom)
{
    zoom = std::clamp(zoom, 1, 4);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    resizeCell();
    DrawDegit(m_value, m_baseForeColor, m_degitForeColor);
}

void M_Degit::resizeCell()
{
    resize(sizeHint());
    updateGeometry();
}

QSize M_Degit::sizeHint() const
{
    return QSize(m_keta * positionWidth(m_degitSize), cellHeight(m_degitSize)) * m_zoom;
}

// The dialog works on copies, so a draw while it is open still uses the old settings.
qint32 M_Degit::ShowSetDlg()
{
    qint16 zeroMode = m_zeroMode;
    qint16 shift = m_shift;
    qint16 fillZero = m_fillZero;
    const qint32 result = Call_dlg100(hwnd(), m_keta, zeroMode, shift, fillZero);
    // Stored as handed back, without the setters' normalisation.
    m_shift = shift;
    m_fillZero = fillZero;
    m_zeroMode = zeroMode;
    DrawDegit(m_value, m_baseForeColor, m_degitForeColor);
    return result;
}

void M_Degit::setBaseForeColor(quint32 colour)
{
    m_baseForeColor = colour;
    DrawDegit(m_value, m_baseForeColor, m_degitForeColor);
}

void M_Degit::setDegitForeColor(quint32 colour)
{
    m_degitForeColor = colour;
    DrawDegit(m_value, m_baseForeColor, m_degitForeColor);
}

void M_Degit::setFillZero(qint16 value)
{
    // Zero and negative values pass through; displayText takes them as no filling.
    m_fillZero = value > m_keta ? m_keta : value;
}

void M_Degit::setZeroMode(qint16 value)
{
    m_zeroMode = value >= 4 ? qint16(0) : value;
}

void M_Degit::setShift(qint16 value)
{
    // At least one position stays free for the value: with 4 positions a shift of 9 becomes 3.
    qint16 v = value > m_keta - 1 ? static_cast<qint16>(m_keta - 1) : value;
    m_shift = v < 0 ? qint16(0) : v;
}

void M_Degit::setKeta(qint16 value)
{
    // Shift and FillZero already stored are not limited again when the count shrinks.
    m_keta = (value <= 0 || value >= 16) ? qint16(4) : value;
    resizeCell();
    DrawDegit(m_value, m_baseForeColor, m_degitForeColor);
}

void M_Degit::setDegitSize(qint16 value)
{
    m_degitSize = (value == 1 || value == 2 || value == 3) ? value : qint16(0);
    resizeCell();
    DrawDegit(m_value, m_baseForeColor, m_degitForeColor);
}

void M_Degit::setDegitStyle(qint16 value)
{
    m_degitStyle = value;
    DrawDegit(m_value, m_baseForeColor, m_degitForeColor);
}

void M_Degit::setValue(const QVariant &value)
{
    m_value = value;
    DrawDegit(m_value, m_baseForeColor, m_degitForeColor);
}

void M_Degit::setBackColor(quint32 colour)
{
    m_backColor = colour;
    DrawDegit(m_value, m_baseForeColor, m_degitForeColor);
}

// The three settings are neutral while setValue draws; a shift of 1 would otherwise turn "8888"
// into "888 ". Restoring them does not draw, so the reset picture stays until the next draw, which
// applies them to the kept value: in zero mode 1 the empty text then shows as "0".
void M_Degit::ResetDegit(bool mode)
{
    const qint16 shift = m_shift;
    const qint16 zeroMode = m_zeroMode;
    const qint16 fillZero = m_fillZero;
    setShift(0);
    setZeroMode(0);
    setFillZero(0);
    setValue(mode ? QVariant(QString(m_keta, QLatin1Char('8'))) : QVariant(QString()));
    setShift(shift);
    setZeroMode(zeroMode);
    setFillZero(fillZero);
}

void M_Degit::paintEvent(QPaintEvent *event)
{
    // Shown on a screen of another density than the one drawn for: draw again at this one (a
    // cell not drawn since its creation shows only its background, at any density).
    const qreal dpr = devicePixelRatioF();
    const qreal scale = m_zoom * dpr;
    if (m_drawn && scale == 1.0) {
        drawPending();
        if (m_image.isNull() || m_image.devicePixelRatio() != dpr) {
            drawImage(m_value, m_baseForeColor, m_degitForeColor);
            drawPending();
        }
    }
    QPainter p(this);
    const Look shown = look(m_value, m_baseForeColor, m_degitForeColor);
    if (!m_drawn || scale == 1.0 || shown.keta <= 0) {
        p.fillRect(event->rect(), platform::colorFromBgr(m_backColor));
        p.drawImage(0, 0, m_image);
        return;
    }
    // The zoomed cell covers the whole widget, in device pixels.
    if (dpr != 1.0)
        p.scale(1.0 / dpr, 1.0 / dpr);
    paintZoomedCell(p, shown, scale, m_shownText);
}

void M_Degit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Accepting keeps the event from reaching the parent. UserSet is not consulted here; the
    // receiver of the signal has to do that.
    event->accept();
    emit DblClick();
}
