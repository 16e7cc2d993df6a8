#pragma once

#include <QList>

#include <functional>

class QObject;
class QWidget;

namespace afterpaint {

// Runs work once every window of windows has been exposed, and so painted, by the window system:
// queued behind the expose that comes last, so that the painting of the windows is handed to the
// window system first. A window already exposed counts at once. Nothing runs if context goes
// first; a window never exposed holds the work back for good (the work's own first use must not
// depend on it).
void run(const QList<QWidget *> &windows, QObject *context, std::function<void()> work);

} // namespace afterpaint
