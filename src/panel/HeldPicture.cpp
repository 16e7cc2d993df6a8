/*
 * Keeps a picture either as the QImage it was given or as horizontal runs of indexed colours, and
 * turns runs back into pixels on demand. Builder::add cuts each row into runs and gives every new
 * colour an index, and Builder::take moves the result into a HeldPicture. Reading goes through
 * decodeRow, which part and paint call row by row; where two neighbouring rows have the same first
 * run, they copy the pixels instead. The reading methods branch on isRuns first, because the run
 * tables are empty for a picture held as an image.
 */
#include "panel/HeldPicture.h"

#include <QPainter>
#include <QTransform>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace panelpicture {

// The run tables stay empty; a non-null m_image is what makes isRuns() false. A null image gives a
// null picture.
HeldPicture::HeldPicture(const QImage &image)
    : m_size(image.size())
    , m_image(image)
{
}

qsizetype HeldPicture::bytes() const
{
    // A null picture also takes this branch and counts 0 bytes.
    if (!isRuns())
        return m_image.sizeInBytes();
    return static_cast<qsizetype>(m_runs.size() * sizeof(Run) + m_rows.size() * sizeof(Row)) +
           m_colours.size() * qsizetype{sizeof(QRgb)};
}

bool HeldPicture::isOpaque() const
{
    // Runs are opaque because Builder::add forces the alpha byte of each pixel to 255. A null
    // picture is not opaque.
    return isRuns() || (!m_image.isNull() && !m_image.hasAlphaChannel());
}

// Writes right - left pixels to out; right is exclusive and y must be a row of the picture. With
// runs of 10, 20 and 5 pixels, left 12 and right 32, the first run is skipped, the second gives 30
// - 12 = 18 pixels and the third is cut to the 2 that remain.
void HeldPicture::decodeRow(int y, int left, int right, QRgb *out) const
{
    const Row &row = m_rows[static_cast<std::size_t>(y)];
    const QRgb *colours = m_colours.constData();
    const Run *run = m_runs.data() + row.first;
    const Run *const last = run + row.count;
    int x = 0;
    // The runs left of the part are passed over, the one it starts in is cut.
    for (; run != last && x + run->length <= left; ++run)
        x += run->length;
    QRgb *to = out;
    QRgb *const end = out + (right - left);
    if (run != last) {
        const int length = std::min(x + run->length, right) - left;
        to = std::fill_n(to, length, colours[run->colour]);
        ++run;
    }
    for (; run != last && to < end; ++run)
        to = std::fill_n(to, std::min<std::ptrdiff_t>(run->length, end - to), colours[run->colour]);
}

QImage HeldPicture::part(const QRect &rect) const
{
    if (!isRuns())
        return m_image.copy(rect).convertToFormat(QImage::Format_RGB32);
    // Clipping keeps the row index and the decoded span inside the picture.
    const QRect r = rect & QRect(QPoint(0, 0), m_size);
    QImage out(r.size(), QImage::Format_RGB32);
    const auto rowBytes = static_cast<std::size_t>(r.width()) * sizeof(QRgb);
    for (int y = 0; y < r.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        // A row that shares the runs of the one above is a copy of it.
        if (y > 0 && m_rows[static_cast<std::size_t>(r.y() + y)].first ==
                         m_rows[static_cast<std::size_t>(r.y() + y - 1)].first)
            std::memcpy(line, out.constScanLine(y - 1), rowBytes);
        else
            decodeRow(r.y() + y, r.left(), r.right() + 1, line);
    }
    return out;
}

QImage HeldPicture::toImage() const
{
    if (!isRuns())
        return m_image.convertToFormat(QImage::Format_RGB32);
    return part(QRect(QPoint(0, 0), m_size));
}

void HeldPicture::paint(QPainter &p, const QRegion &exposed, qreal dpr) const
{
    if (isNull())
        return;
    if (!isRuns()) {
        p.drawImage(QRectF(0, 0, m_image.width() / dpr, m_image.height() / dpr), m_image,
                    QRectF(m_image.rect()));
        return;
    }
    // The exposed device pixels; at a ratio that is not whole, the rectangle around them.
    const QRect all(QPoint(0, 0), m_size);
    const bool whole = dpr == std::round(dpr);
    // At ratio 1.5, an exposed x of 3 and width of 3 give start floor(4.5) = 4 and width ceil(4.5)
    // + 2 = 7. Device pixels 4 to 10 then cover the exact span 4.5 to 9; the added 2 makes up for
    // the start being rounded down.
    const QRegion device =
        (whole ? QTransform::fromScale(dpr, dpr).map(exposed)
               : QRegion(QRect(static_cast<int>(std::floor(exposed.boundingRect().x() * dpr)),
                               static_cast<int>(std::floor(exposed.boundingRect().y() * dpr)),
                               static_cast<int>(std::ceil(exposed.boundingRect().width() * dpr)) + 2,
                               static_cast<int>(std::ceil(exposed.boundingRect().height() * dpr)) + 2))) &
        all;
    const QRect bounds = device.boundingRect();
    if (bounds.isEmpty())
        return;
    // A band of rows at a time, on whole logical pixels: only the band's exposed spans are
    // decoded (the rest of the band is never shown, the clip keeps it off), no copy of the whole
    // is made.
    const int k = whole ? static_cast<int>(dpr) : 1;
    // Rounded down to a multiple of the ratio: at ratio 2, a left edge of 5 becomes 4, which is
    // logical pixel 2.
    const int left = bounds.left() / k * k;
    const int width = bounds.right() + 1 - left;
    constexpr int kBand = 16;
    QImage rows(width, kBand, QImage::Format_RGB32);
    rows.setDevicePixelRatio(dpr);
    for (int top = bounds.top() / k * k; top <= bounds.bottom(); top += kBand) {
        const QRect band(left, top, width, std::min(kBand, bounds.bottom() + 1 - top));
        for (const QRect &r : device &band) {
            const auto spanBytes = static_cast<std::size_t>(r.width()) * sizeof(QRgb);
            for (int y = r.top(); y <= r.bottom(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(rows.scanLine(y - top)) + (r.left() - left);
                // A row that shares the runs of the one above is a copy of it.
                if (y > r.top() && m_rows[static_cast<std::size_t>(y)].first ==
                                       m_rows[static_cast<std::size_t>(y - 1)].first)
                    std::memcpy(line,
                                reinterpret_cast<const QRgb *>(rows.constScanLine(y - 1 - top)) +
                                    (r.left() - left),
                                spanBytes);
                else
                    decodeRow(y, r.left(), r.right() + 1, line);
            }
        }
        // The source rectangle is in device pixels and leaves out the unused rows of a last band
        // shorter than kBand.
        p.drawImage(QPointF(left / dpr, top / dpr), rows, QRectF(0, 0, width, band.height()));
    }
}

HeldPicture::Builder::Builder(int width)
    : m_width(width)
{
}

void HeldPicture::Builder::add(const QImage &rows)
{
    if (m_failed)
        return;
    const QImage source = rows.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        m_row.clear();
        QRgb last = 0;
        quint16 index = 0;
        for (int x = 0; x < std::min(m_width, source.width()); ++x) {
            // The top byte of an RGB32 pixel carries no colour, so it is set to 255 to make equal
            // colours compare equal.
            const QRgb px = in[x] | 0xFF000000u;
            // A run's length is 16 bits wide, so a plain stretch of 70000 pixels becomes runs of
            // 65535 and 4465 with the same colour index.
            if (!m_row.empty() && px == last && m_row.back().length < std::numeric_limits<quint16>::max()) {
                ++m_row.back().length;
                continue;
            }
            if (m_row.empty() || px != last) {
                const auto it = m_index.constFind(px);
                if (it != m_index.constEnd()) {
                    index = *it;
                } else {
                    // Indexes 0 to 65535 name 65536 colours; one more fails the whole build, after
                    // which add does nothing and take returns a null picture.
                    if (m_colours.size() > std::numeric_limits<quint16>::max()) {
                        m_failed = true;
                        return;
                    }
                    index = static_cast<quint16>(m_colours.size());
                    m_index.insert(px, index);
                    m_colours.append(px);
                }
                last = px;
            }
            m_row.push_back(Run{index, 1});
        }
        // A row like the one above shares its runs.
        if (!m_rows.empty()) {
            const Row &above = m_rows.back();
            // Equal pixels always split into equal runs, so comparing runs compares the rows. Only
            // the row directly above is tried: rows A, A, B, A store A's runs twice.
            if (above.count == m_row.size() &&
                std::equal(m_row.begin(), m_row.end(), m_runs.begin() + above.first,
                           [](const Run &a, const Run &b) {
                               return a.colour == b.colour && a.length == b.length;
                           })) {
                m_rows.push_back(above);
                continue;
            }
        }
        // The row's first index is the run count before its own runs are appended, so this must
        // come before the insert.
        m_rows.push_back(Row{static_cast<quint32>(m_runs.size()), static_cast<quint32>(m_row.size())});
        m_runs.insert(m_runs.end(), m_row.begin(), m_row.end());
    }
}

HeldPicture HeldPicture::Builder::take()
{
    HeldPicture picture;
    if (m_failed || m_rows.empty())
        return picture;
    // The height is the number of rows added, read before m_rows is moved away. The builder is
    // used up after this call.
    picture.m_size = QSize(m_width, static_cast<int>(m_rows.size()));
    m_rows.shrink_to_fit();
    // One block of the exact size, for the paints to read straight through.
    picture.m_runs.assign(m_runs.begin(), m_runs.end());
    m_runs.clear();
    picture.m_rows = std::move(m_rows);
    picture.m_colours = std::move(m_colours);
    return picture;
}

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    // With other C libraries the function does nothing.
    malloc_trim(0);
#endif
}

} // namespace panelpicture
