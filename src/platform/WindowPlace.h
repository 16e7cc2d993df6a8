#pragma once

#include "platform/Units.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>

class QWidget;

namespace platform {

// Window positions are those of the outer frame (title bar and border included), on the screen.
//
// A window manager frames a window only some time after it is shown. Until then Qt knows no
// frame and a move puts the client area where the frame was meant to go, which shifts the
// window by its border and title bar. A framed window is therefore watched after each of these
// moves, and moved again while its frame is not where it was asked for, until the frame has
// stayed in place for a second after it became known. A later placement of the same window
// replaces one still being watched.

// Moves a top-level window so that its frame's top-left corner is at framePosition.
void moveFrameTo(QWidget *window, const QPoint &framePosition);

// Moves a top-level window so that its frame's bottom-right pixel is at corner.
void moveFrameBottomRightTo(QWidget *window, const QPoint &corner);

// kUnplacedTwips and isUnplaced, the stored position that names no place: platform/Units.h.

// ---- keeping windows on screen

// A screen as placement sees it: its whole geometry and its available part (the work area, less
// the desktop's panels and docks), in the coordinates of window positions.
struct ScreenArea {
    QRect geometry;
    QRect available;
};

// The application's screens.
QList<ScreenArea> screenAreas();

// The part of a window that a restored position leaves reachable at least, besides its title bar.
inline constexpr QSize kReachable{100, 50};

// The screen a frame falls on: the one it overlaps most, or the nearest when it overlaps none;
// -1 without screens.
int screenOf(const QRect &frame, const QList<ScreenArea> &screens);

// Where a window whose frame would be `frame` is restored. A frame that is reachable in the work
// area of the screen it falls on keeps its position exactly: its title bar (titleBar pixels high
// at the top of the frame, 0 for a frameless window) inside that area, and at least kReachable of
// the window with it (all of a smaller one). Any other frame is moved, as little as needed, to lie
// wholly inside that work area (with its top-left corner inside, when it is larger).
QPoint reachablePosition(const QRect &frame, int titleBar, const QList<ScreenArea> &screens);

// Where a frame that has grown to the right stands to keep its right edge inside the area: moved
// left as far as needed, but never past the area's left edge, and never to the right.
QPoint keptInArea(const QRect &frame, const QRect &area);

// Moves a top-level window to a stored frame position, brought onto a screen by
// reachablePosition with the window's own frame (as moveFrameTo, once the frame is known).
void restoreFrameTo(QWidget *window, const QPoint &framePosition);

// Gives a top-level window a new fixed client size. Growing wider than its screen's work area
// allows at its place moves it left as far as needed (keptInArea); shrinking back while it still
// stands where that put it returns it to where it was before. Once the operator has moved it in
// between, it stays where it is.
void setFixedSizeOnScreen(QWidget *window, const QSize &size);

} // namespace platform
