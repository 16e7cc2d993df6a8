#pragma once

#include <QPoint>

class QWidget;

namespace platform {

// Window positions are those of the outer frame (title bar and border included), on the screen.
//
// A window manager frames a window only some time after it is shown. Until then Qt knows no
// frame and a move puts the client area where the frame was meant to go, which shifts the
// window by its border and title bar. These moves are therefore asked for again as soon as the
// frame is known, so that the frame ends exactly where asked. A later placement of the same
// window replaces one still waiting.

// Moves a top-level window so that its frame's top-left corner is at framePosition.
void moveFrameTo(QWidget *window, const QPoint &framePosition);

// Moves a top-level window so that its frame's bottom-right pixel is at corner.
void moveFrameBottomRightTo(QWidget *window, const QPoint &corner);

} // namespace platform
