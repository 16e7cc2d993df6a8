#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace platform {

namespace {

struct SegmentFace {
    const char *name;
    const char *family;
    bool italic;
};

// Style A leans like the digits of a real board; B is the upright classic face, C the modern one.
constexpr SegmentFace kSegmentFaces[] = {
    {"M_DegitA", "DSEG7 Classic", true},
    {"M_DegitB", "DSEG7 Classic", false},
    {"M_DegitC", "DSEG7 Modern", false},
};

const SegmentFace &faceFor(const QString &faceName)
{
    for (const SegmentFace &f : kSegmentFaces) {
        if (faceName == QLatin1String(f.name))
            return f;
    }
    return kSegmentFaces[0];
}

// A wide glyph set in a plain face: what draws when the segment faces are missing.
constexpr char kSubstituteFamily[] = "DejaVu Sans Mono";

struct JapaneseFace {
    const char *name;
    const char *family;
};

// The Japanese faces the layouts name, served by the IPA fonts.
constexpr JapaneseFace kJapaneseFaces[] = {
    {"ＭＳ ゴシック", "IPAGothic"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
};

} // namespace

void installFontSubstitutions()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const JapaneseFace &f : kJapaneseFaces)
        QFont::insertSubstitution(QString::fromUtf8(f.name), QString::fromUtf8(f.family));
    // The segment faces by name (the slant of style A comes with segmentFont()).
    for (const SegmentFace &f : kSegmentFaces)
        QFont::insertSubstitution(QLatin1String(f.name), QLatin1String(f.family));
}

QString faceFamily(const QString &face)
{
    // Looked up once per name: the board asks for a handful of faces, thousands of times.
    static QHash<QString, QString> served;
    if (const auto it = served.constFind(face); it != served.constEnd())
        return *it;
    QString family = face;
    for (const JapaneseFace &f : kJapaneseFaces) {
        if (face == QString::fromUtf8(f.name))
            family = QString::fromUtf8(f.family);
    }
    for (const SegmentFace &f : kSegmentFaces) {
        if (face == QLatin1String(f.name))
            family = QLatin1String(f.family);
    }
    // Looked up among the installed families as it is: hasFamily() would first have fontconfig
    // resolve the name as an alias, a pass over its rules for every name.
    if (family != face && !QFontDatabase::families().contains(family, Qt::CaseInsensitive))
        family = face;
    served.insert(face, family);
    return family;
}

QFont faceFont(const QString &face)
{
    return QFont(faceFamily(face));
}

QString segmentFamily(const QString &faceName)
{
    return QLatin1String(faceFor(faceName).family);
}

bool segmentItalic(const QString &faceName)
{
    return faceFor(faceName).italic;
}

SegmentFont makeSegmentFont(const QString &family, bool italic, int positionWidth, int cellHeight, bool bold)
{
    SegmentFont made;
    made.substitute = !QFontDatabase::families().contains(family);
    QFont font(made.substitute ? QString::fromLatin1(kSubstituteFamily) : family);
    font.setItalic(italic);
    font.setBold(bold);
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferDefault);
    made.blank = made.substitute ? QLatin1Char(' ') : QLatin1Char('!');

    // The ink of "8" fills the cell's height: scale a large sample down, then check the real size
    // (hinting moves edges at small sizes) and set the stretch from the advance at that size. The
    // sizes are measured on one face (QRawFont) where it can be had: a QFont per size would set up
    // a font engine through fontconfig each time.
    const int height = std::max(cellHeight, 1);
    font.setPixelSize(height);
    QRawFont raw = QRawFont::fromFont(font);
    const QList<quint32> eight =
        raw.isValid() ? raw.glyphIndexesForString(QStringLiteral("8")) : QList<quint32>();
    std::function<qreal(int)> inkAt;
    std::function<qreal(int)> advanceAt;
    if (eight.size() == 1 && eight.front() != 0) {
        inkAt = [&raw, glyph = eight.front()](int pixels) {
            raw.setPixelSize(pixels);
            return raw.boundingRect(glyph).height();
        };
        advanceAt = [&raw, glyph = eight.front()](int pixels) {
            raw.setPixelSize(pixels);
            const QList<QPointF> advances = raw.advancesForGlyphIndexes(QList<quint32>{glyph});
            return advances.isEmpty() ? 0.0 : advances.front().x();
        };
    } else {
        inkAt = [&font](int pixels) {
            font.setPixelSize(pixels);
            return QFontMetricsF(font).tightBoundingRect(QStringLiteral("8")).height();
        };
        advanceAt = [&font](int pixels) {
            font.setPixelSize(pixels);
            return QFontMetricsF(font).horizontalAdvance(QLatin1Char('8'));
        };
    }
    const qreal sample = inkAt(200);
    int pixelSize = sample > 0 ? static_cast<int>(std::lround(200.0 * height / sample)) : height;
    pixelSize = std::max(pixelSize, 1);
    for (int tries = 0; tries < 4; ++tries) {
        const qreal ink = inkAt(pixelSize);
        if (ink > height + 0.5 && pixelSize > 1)
            --pixelSize;
        else if (ink < height - 1.5)
            ++pixelSize;
        else
            break;
    }
    const qreal advance = advanceAt(pixelSize);
    font.setPixelSize(pixelSize);
    if (advance > 0)
        font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * positionWidth / advance)), 1, 4000));
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(QStringLiteral("8"));
    made.baseline = -ink.top() + (height - ink.height()) / 2.0;
    made.font = font;
    return made;
}

const SegmentFont &segmentFont(const QString &faceName, int positionWidth, int cellHeight, bool bold)
{
    static QHash<QString, std::shared_ptr<SegmentFont>> cache;
    const SegmentFace &face = faceFor(faceName);
    const QString key = QStringLiteral("%1/%2/%3/%4")
                            .arg(QLatin1String(face.name))
                            .arg(positionWidth)
                            .arg(cellHeight)
                            .arg(bold ? 1 : 0);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return **it;

    auto made = std::make_shared<SegmentFont>(
        makeSegmentFont(QLatin1String(face.family), face.italic, positionWidth, cellHeight, bold));
    cache.insert(key, made);
    return *made;
}

} // namespace platform
