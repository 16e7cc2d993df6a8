#pragma once

#include <QPoint>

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

} // namespace platform
