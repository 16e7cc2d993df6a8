#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRegion>

#include <deque>
#include <vector>

class QPainter;

namespace panelpicture {

// A board-sized picture as the zoomed panel holds it between paints. The built-in picture is kept
// as runs of one colour, row by row (a row equal to the one above it shares its runs): its large
// plain fields and whole-pixel lines make that about a tenth of an 8-bit copy at x4. Any other
// picture is kept as the image it is. Painting gives exactly the pixels of the picture.
class HeldPicture {
    struct Run {
        quint16 colour; // index into the colour table
        quint16 length;
    };
    struct Row {
        quint32 first; // index of the row's first run
        quint32 count;
    };

public:
    HeldPicture() = default;
    // The image held as it is.
    HeldPicture(const QImage &image); // NOLINT(google-explicit-constructor): a picture is one

    bool isNull() const { return m_size.isEmpty(); }
    QSize size() const { return m_size; }
    int width() const { return m_size.width(); }
    int height() const { return m_size.height(); }
    // The memory the pixels take.
    qsizetype bytes() const;
    // Held as runs (true) or as an image.
    bool isRuns() const { return m_image.isNull() && !isNull(); }
    // No pixel lets the face colour under it show.
    bool isOpaque() const;

    // The whole picture as a 32-bit image (RGB32 for runs).
    QImage toImage() const;
    // The pixels of rect (inside the picture) as an RGB32 image.
    QImage part(const QRect &rect) const;
    // Paints the part under the exposed region (logical pixels) with the picture's pixels one
    // to one on the device pixels of a painter on a device of pixel ratio dpr, at the top-left
    // corner. Only the exposed pixels are decoded: the painter's clip is to be the region or less.
    void paint(QPainter &p, const QRegion &exposed, qreal dpr) const;

    // Builds the runs from 32-bit rows given from the top down.
    class Builder {
    public:
        explicit Builder(int width);
        // The rows of image (of the builder's width) below those added so far.
        void add(const QImage &rows);
        // The picture of the rows added; null when they had more colours than the runs can name.
        HeldPicture take();

    private:
        int m_width;
        // Blocks that never move: no copy of the runs while they grow.
        std::deque<Run> m_runs;
        std::vector<Row> m_rows;
        QList<QRgb> m_colours;
        QHash<QRgb, quint16> m_index;
        std::vector<Run> m_row;
        bool m_failed = false;
    };

private:
    void decodeRow(int y, int left, int right, QRgb *out) const;

    QSize m_size;
    QImage m_image;
    QList<QRgb> m_colours;
    std::vector<Run> m_runs;
    std::vector<Row> m_rows;
};

// Gives the memory freed since the last call back to the system where the allocator keeps it
// (after a large one-shot drawing, so that it does not stay in the process's resident set).
void releaseFreedMemory();

} // namespace panelpicture
