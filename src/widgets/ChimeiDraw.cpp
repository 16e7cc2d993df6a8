#include "widgets/ChimeiDraw.h"

#include "platform/Cp932.h"
#include "platform/Fonts.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace chimei {

QString gothicFace()
{
    return QStringLiteral("ＭＳ ゴシック");
}

QString minchoFace()
{
    return QStringLiteral("ＭＳ 明朝");
}

QStringList cellsOf(const QString &name)
{
    QStringList cells;
    QString pending; // a single-byte character waiting for a second one
    const auto flush = [&] {
        if (!pending.isEmpty())
            cells.append(pending);
        pending.clear();
    };
    for (qsizetype i = 0; i < name.size();) {
        const qsizetype len = (name.at(i).isHighSurrogate() && i + 1 < name.size()) ? 2 : 1;
        const QByteArray bytes = platform::toCp932(name.mid(i, len));
        i += len;
        if (bytes.isEmpty())
            continue;
        const QString kept = platform::fromCp932(bytes);
        if (bytes.size() >= 2) {
            flush();
            cells.append(kept);
        } else if (pending.isEmpty()) {
            pending = kept;
        } else {
            cells.append(pending + kept);
            pending.clear();
        }
    }
    flush();
    return cells;
}

Layout layoutFor(qint32 cells, bool prefix)
{
    struct Row {
        int x0, pitch, prefixX0, prefixPitch;
    };
    // Short names are centred with a wider pitch; with the prefix they start right of its cells.
    static constexpr std::array<Row, 8> rows{{
        {0, 0, 0, 0},
        {188, 0, 242, 0},
        {135, 108, 188, 108},
        {81, 108, 162, 81},
        {67, 81, 135, 72},
        {27, 81, 135, 54},
        {21, 66, 108, 54},
        {18, 57, 108, 54},
    }};
    cells = std::max<qint32>(cells, 0);
    Layout l;
    if (cells < 8) {
        const Row &r = rows[static_cast<std::size_t>(cells)];
        l.x0 = prefix ? r.prefixX0 : r.x0;
        l.pitch = prefix ? r.prefixPitch : r.pitch;
    } else {
        l.x0 = prefix ? 2 * kCellWidth : 0;
        l.pitch = kCellWidth;
    }
    const qint64 shown = static_cast<qint64>(cells) + ((prefix && cells > 0) ? 2 : 0);
    if (shown > 8)
        l.width = static_cast<int>(std::min<qint64>(shown * kCellWidth, kMaxCanvasWidth));
    l.scrolls = shown >= 9;
    return l;
}

// Packs the first character's CP932 bytes into a signed 16-bit code. Double-byte lead bytes have
// the top bit set, so their codes come out negative, which faceFor relies on: "あ" is 0x82A0, or
// -32096. Single-byte codes stay within 0 to 255.
qint16 charCode(const QString &ch)
{
    if (ch.isEmpty())
        return 0;
    // A surrogate pair is one character and must reach the converter whole.
    const qsizetype len = (ch.at(0).isHighSurrogate() && ch.size() > 1) ? 2 : 1;
    const QByteArray bytes = platform::toCp932(ch.left(len));
    if (bytes.isEmpty())
        return 0;
    const auto lead = static_cast<quint8>(bytes.at(0));
    if (bytes.size() == 1)
        return static_cast<qint16>(lead);
    const auto trail = static_cast<quint8>(bytes.at(1));
    return static_cast<qint16>(static_cast<quint16>(lead * 256 + trail));
}

// Single-byte codes go with the kanji in modes 2 and 3 but are Mincho in mode 4. "あ", 0x82A0, is
// double-byte but below the kanji, so it is Mincho in mode 2, Gothic in mode 3 and, lying above
// 0x829A, Mincho in mode 4.
QString faceFor(qint16 fontMode, qint16 code)
{
    // In unsigned terms a double-byte code is 0x8140 or above; 0x889F is the first kanji.
    const auto u = static_cast<quint16>(code);
    const bool doubleByte = code < 0;
    const bool kanji = doubleByte && u >= 0x889F;
    switch (fontMode) {
    case 1: return minchoFace();
    case 2: return (kanji || !doubleByte) ? gothicFace() : minchoFace();
    case 3: return (kanji || !doubleByte) ? minchoFace() : gothicFace();
    case 4: return (doubleByte && u >= 0x824F && u <= 0x829A) ? gothicFace() : minchoFace();
    default: return gothicFace();
    }
}

// Matches only when the whole cell is one of these characters; other text comes back unchanged.
QString horizontalForm(const QString &ch)
{
    if (ch == QStringLiteral("丨"))
        return QStringLiteral("ー");
    if (ch == QStringLiteral("｜"))
        return QStringLiteral("－");
    if (ch == QStringLiteral("↓"))
        return QStringLiteral("→");
    if (ch == QStringLiteral("↑"))
        return QStringLiteral("←");
    return ch;
}

int Glyph::dotCount() const
{
    int n = 0;
    for (quint32 c : columns)
        n += std::popcount(c);
    return n;
}

QImage blankScratch()
{
    static const QImage blank = [] {
        QImage img(kDots, kDots, QImage::Format_RGB32);
        img.fill(Qt::white);
        return img;
    }();
    return blank;
}

Glyph renderGlyph(const QString &text, const ScratchFont &font)
{
    Glyph g;
    g.scratch = QImage(kDots, kDots, QImage::Format_RGB32);
    g.scratch.fill(Qt::white);
    if (!text.isEmpty()) {
        QFont f(platform::faceFamily(font.face));
        f.setPixelSize(std::max(font.pixelSize, 1));
        // Bi-level glyphs: only exactly black pixels count, so no grey edge may appear.
        f.setStyleStrategy(QFont::NoAntialias);
        const int baseline = font.row + QFontMetrics(f).ascent();
        QPainter p(&g.scratch);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QPoint(0, baseline), text);
        if (font.bold)
            p.drawText(QPoint(1, baseline), text);
    }
    for (int j = 0; j < kDots; ++j) {
        const auto *line = reinterpret_cast<const QRgb *>(g.scratch.constScanLine(j));
        for (int i = 0; i < kDots; ++i) {
            if ((line[i] & 0x00FFFFFFu) == 0)
                g.columns[static_cast<std::size_t>(i)] |= 1u << j;
        }
    }
    return g;
}

namespace {

struct GlyphKey {
    QString text;
    ScratchFont font;
    bool operator==(const GlyphKey &other) const = default;
};

// Hashes the text and the font fields that shape the glyph. Colour is not among them, because it
// is applied only when the dots are drawn.
size_t qHash(const GlyphKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.font.face, k.font.pixelSize, k.font.bold, k.font.row);
}

// A route names a few hundred distinct characters; the bound only stops unbounded growth.
constexpr qsizetype kMaxCachedGlyphs = 8192;

QHash<GlyphKey, Glyph> &cache()
{
    static QHash<GlyphKey, Glyph> c;
    return c;
}

} // namespace

Glyph glyph(const QString &text, const ScratchFont &font)
{
    auto &c = cache();
    GlyphKey key{text, font};
    const auto it = c.constFind(key);
    if (it != c.constEnd())
        return it.value();
    // A full cache is emptied as a whole; glyphs still in use are simply rendered again.
    if (c.size() >= kMaxCachedGlyphs)
        c.clear();
    Glyph g = renderGlyph(text, font);
    c.insert(std::move(key), g);
    return g;
}

// Cached glyphs know their face only by name, so they outlast a change of the installed fonts
// until this call.
void clearGlyphCache()
{
    cache().clear();
}

qsizetype glyphCacheSize()
{
    return cache().size();
}

// Each dot is 2 x 2 pixels on a 3-pixel pitch, leaving a one-pixel gap; the last column covers x +
// 51 and x + 52. Unset dots are not painted, so whatever lay there stays. Pixels are written as
// QRgb, so the canvas must have a 32-bit format.
void drawDots(QImage &canvas, int x, int y, const Glyph &g, QRgb colour)
{
    if (canvas.isNull())
        return;
    const int w = canvas.width();
    const int h = canvas.height();
    const QRgb pixel = 0xFF000000u | colour;
    for (int i = 0; i < kDots; ++i) {
        quint32 column = g.columns[static_cast<std::size_t>(i)];
        if (column == 0)
            continue;
        const int px = x + kDotPitch * i;
        if (px + 1 < 0 || px >= w)
            continue;
        for (int j = 0; column != 0; ++j, column >>= 1) {
            if ((column & 1u) == 0)
                continue;
            const int py = y + kDotPitch * j;
            // Clipping works per pixel, so a dot starting at -1 still shows its second row or
            // column.
            for (int yy = std::max(py, 0); yy < std::min(py + 2, h); ++yy) {
                auto *line = reinterpret_cast<QRgb *>(canvas.scanLine(yy));
                for (int xx = std::max(px, 0); xx < std::min(px + 2, w); ++xx)
                    line[xx] = pixel;
            }
        }
    }
}

QImage scaleLattice(const QImage &canvas, qreal scale)
{
    if (canvas.isNull() || scale <= 0)
        return {};
    const int k = static_cast<int>(std::lround(scale));
    if (k == 1 && qFuzzyCompare(scale, 1.0))
        return canvas;
    const QImage src = canvas.convertToFormat(QImage::Format_RGB32);
    // A fractional scale cannot give equal blocks, so nearest-pixel scaling is used, which adds no
    // blended colours: at 1.5 a width of 432 becomes 648.
    if (!qFuzzyCompare(scale, static_cast<qreal>(k)) || k < 1) {
        const QSize size(std::max(1, static_cast<int>(std::lround(src.width() * scale))),
                         std::max(1, static_cast<int>(std::lround(src.height() * scale))));
        return src.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    QImage out(src.width() * k, src.height() * k, QImage::Format_RGB32);
    const auto rowBytes = static_cast<std::size_t>(out.width()) * sizeof(QRgb);
    for (int y = 0; y < src.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        auto *first = reinterpret_cast<QRgb *>(out.scanLine(y * k));
        for (int x = 0; x < src.width(); ++x)
            std::fill_n(first + static_cast<std::ptrdiff_t>(x) * k, k, in[x]);
        // The first row of each block is built once and copied k - 1 times. At scale 2 a dot
        // becomes 4 x 4 pixels and its gap 2.
        for (int r = 1; r < k; ++r)
            std::memcpy(out.scanLine(y * k + r), first, rowBytes);
    }
    return out;
}

} // namespace chimei
