#pragma once

#include "platform/Units.h"
#include "settingsfile/Records.h"

#include <QRect>

#include <array>

// Where the display panel's children sit, in twips as the window layout stores them
// (15 per pixel). The window and the built-in panel picture both place their parts from here,
// so every slot of the picture lies under its cell and label.
namespace panellayout {

struct TwipRect {
    int left;
    int top;
    int width;
    int height;
};

inline QRect toPixels(const TwipRect &r)
{
    return QRect(platform::twipsToPixels(r.left), platform::twipsToPixels(r.top),
                 platform::twipsToPixels(r.width), platform::twipsToPixels(r.height));
}

constexpr int kClientWidth = 548;
constexpr int kClientHeight = 286;
constexpr int kPictureWidth = 548;
constexpr int kPictureHeight = 285;

constexpr TwipRect kChimeiCtl{1185, 270, 6480, 840};
constexpr std::array<TwipRect, 2> kTimeDegit{{{5445, 30, 390, 300}, {5850, 30, 390, 300}}};
constexpr TwipRect kSpareDegit{2100, 30, 780, 300};
constexpr TwipRect kSpareLabel{1185, 45, 780, 240};

// Fare cells 1..23 (index 0 unused): row 1 has three 4-digit and four 3-digit cells,
// rows 2 and 3 eight 3-digit cells each.
constexpr int kWideCellWidth = 1140;
constexpr int kNarrowCellWidth = 855;
constexpr int kCellHeight = 435;
constexpr std::array<int, kDegitCellCount + 1> kCellLeft{0,   615,  1845, 3075, 4275, 5190, 6105, 7035,
                                                         600, 1515, 2445, 3360, 4290, 5205, 6120, 7035,
                                                         600, 1515, 2445, 3360, 4275, 5190, 6120, 7035};
constexpr std::array<int, 3> kRowCellTop{1935, 2730, 3525};

// Ticket-number labels 1..23 (index 0 unused), one above each fare cell.
constexpr int kLabelWidth = 780;
constexpr int kLabelHeight = 240;
constexpr std::array<int, kDegitCellCount + 1> kLabelLeft{0,   825,  2070, 3255, 4350, 5265, 6165, 7095,
                                                          660, 1577, 2494, 3411, 4328, 5245, 6162, 7080,
                                                          660, 1579, 2498, 3417, 4336, 5255, 6174, 7095};
constexpr std::array<int, 3> kRowLabelTop{1620, 2430, 3225};

// The row (0..2) of fare cell or label n = 1..23.
constexpr int rowOf(int n)
{
    return n <= 7 ? 0 : (n <= 15 ? 1 : 2);
}

// Digit positions of fare cell n.
constexpr int cellKeta(int n)
{
    return n <= 3 ? 4 : 3;
}

constexpr TwipRect cellTwips(int n)
{
    return {kCellLeft[static_cast<std::size_t>(n)], kRowCellTop[static_cast<std::size_t>(rowOf(n))],
            n <= 3 ? kWideCellWidth : kNarrowCellWidth, kCellHeight};
}

constexpr TwipRect labelTwips(int n)
{
    return {kLabelLeft[static_cast<std::size_t>(n)], kRowLabelTop[static_cast<std::size_t>(rowOf(n))],
            kLabelWidth, kLabelHeight};
}

inline QRect cellRect(int n)
{
    return toPixels(cellTwips(n));
}

inline QRect labelRect(int n)
{
    return toPixels(labelTwips(n));
}

// The first and last fare cell of row r.
constexpr int rowFirst(int r)
{
    return r == 0 ? 1 : (r == 1 ? 8 : 16);
}
constexpr int rowLast(int r)
{
    return r == 0 ? 7 : (r == 1 ? 15 : kDegitCellCount);
}

} // namespace panellayout
