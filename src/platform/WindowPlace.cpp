#include "platform/WindowPlace.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

namespace platform {

namespace {

const char kPlacerName[] = "miratos-frame-placer";
// The frame position a window had before setFixedSizeOnScreen moved it left.
const char kReturnPlace[] = "miratosReturnPlace";

// True when Qt's frame of the window is the window manager's: a frameless window has none, and
// a framed one is known once frame and client differ.
bool frameKnown(const QWidget *window)
{
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return true;
    return window->isVisible() && window->frameGeometry() != window->geometry();
}

// Repeats a placement once the window's frame is known, then watches it for a second and undoes
// a shift by the frame (client where the frame was asked for), then removes itself. The frame
// shows up with the window manager's reparenting, which Qt reports with no event of its own, and
// on a loaded machine the window manager may apply a move made just before its frame as a client
// position; polling catches both.
class FramePlacer : public QObject {
public:
    FramePlacer(QWidget *window, std::function<QPoint()> target)
        : QObject(window)
        , m_window(window)
        , m_target(std::move(target))
    {
        setObjectName(QString::fromLatin1(kPlacerName));
        m_poll.setInterval(kPollMs);
        connect(&m_poll, &QTimer::timeout, this, &FramePlacer::check);
        m_poll.start();
        m_age.start();
    }

    // A newer placement replaces this one.
    void cancel()
    {
        m_poll.stop();
        setObjectName(QString());
        deleteLater();
    }

private:
    static constexpr int kPollMs = 25;
    // How long the frame is watched once known, how long to wait for it at all, and how often
    // the window is put back at most (so a window manager that insists is not fought for ever).
    static constexpr qint64 kWatchMs = 1000;
    static constexpr qint64 kGiveUpMs = 10000;
    static constexpr int kMaxMoves = 8;

    void check()
    {
        if (m_window == nullptr || m_age.elapsed() > kGiveUpMs) {
            cancel();
            return;
        }
        if (!frameKnown(m_window))
            return;
        const QPoint place = m_target();
        bool again = false;
        if (!m_known.isValid()) {
            // The first look at the known frame: the move made before it may have landed anywhere.
            m_known.start();
            again = m_window->pos() != place;
        } else if (m_window->pos() != place) {
            // Later, only the shift by the frame is undone; any other move is someone else's
            // (the operator's or the program's) and ends the watch.
            if (m_window->geometry().topLeft() != place) {
                cancel();
                return;
            }
            again = true;
        }
        if (again && m_moves < kMaxMoves) {
            ++m_moves;
            m_window->move(place);
            m_known.restart();
            return;
        }
        if (m_known.elapsed() >= kWatchMs)
            cancel();
    }

    QPointer<QWidget> m_window;
    std::function<QPoint()> m_target;
    QTimer m_poll;
    QElapsedTimer m_age;
    QElapsedTimer m_known;
    int m_moves = 0;
};

void place(QWidget *window, std::function<QPoint()> target)
{
    if (window == nullptr)
        return;
    for (QObject *child : window->children()) {
        if (child->objectName() == QLatin1String(kPlacerName)) {
            if (auto *earlier = dynamic_cast<FramePlacer *>(child))
                earlier->cancel();
        }
    }
    window->move(target());
    // A frameless window lands where it is moved; a framed one is watched until its frame is in
    // place, even when its frame is already known, since the window manager may still adjust it.
    if (!window->windowFlags().testFlag(Qt::FramelessWindowHint))
        new FramePlacer(window, std::move(target));
}

} // namespace

void moveFrameTo(QWidget *window, const QPoint &framePosition)
{
    place(window, [framePosition] { return framePosition; });
}

void moveFrameBottomRightTo(QWidget *window, const QPoint &corner)
{
    QPointer<QWidget> guarded(window);
    place(window, [guarded, corner] {
        const QSize outer = guarded != nullptr ? guarded->frameGeometry().size() : QSize();
        return QPoint(corner.x() - outer.width() + 1, corner.y() - outer.height() + 1);
    });
}

QList<ScreenArea> screenAreas()
{
    QList<ScreenArea> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append({screen->geometry(), screen->availableGeometry()});
    return areas;
}

int screenOf(const QRect &frame, const QList<ScreenArea> &screens)
{
    // An empty frame still stands somewhere: its top-left pixel.
    const QRect f(frame.topLeft(), frame.size().expandedTo(QSize(1, 1)));
    int best = -1;
    qint64 bestOverlap = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect overlap = f.intersected(screens[i].geometry);
        const qint64 area = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        if (area > bestOverlap) {
            bestOverlap = area;
            best = i;
        }
    }
    if (best >= 0)
        return best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (int i = 0; i < screens.size(); ++i) {
        const QRect &g = screens[i].geometry;
        const qint64 dx = std::max({0, g.left() - f.right(), f.left() - g.right()});
        const qint64 dy = std::max({0, g.top() - f.bottom(), f.top() - g.bottom()});
        const qint64 distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

namespace {

// The work area of the screen a frame falls on; the whole screen when the window system gives no
// work area; empty without screens.
QRect workAreaOf(const QRect &frame, const QList<ScreenArea> &screens)
{
    const int s = screenOf(frame, screens);
    if (s < 0)
        return QRect();
    const ScreenArea &screen = screens[s];
    return screen.available.isEmpty() ? screen.geometry : screen.available;
}

// v moved into [low, high]; low wins when the range is empty (a window larger than the area
// keeps its left or top edge inside).
int clampInto(int v, int low, int high)
{
    return std::max(low, std::min(v, high));
}

} // namespace

QPoint reachablePosition(const QRect &frame, int titleBar, const QList<ScreenArea> &screens)
{
    const QRect area = workAreaOf(frame, screens);
    if (area.isEmpty())
        return frame.topLeft();
    // Reachable: at least kReachable of the window inside the area (all of a smaller one), with
    // the title bar's rows, and the title bar's top not above the area, where it cannot be taken
    // hold of.
    const int keepWidth = std::min(kReachable.width(), std::max(frame.width(), 1));
    const int keepHeight = std::max(std::min(kReachable.height(), std::max(frame.height(), 1)), titleBar);
    const int shownWidth = std::min(frame.right(), area.right()) - std::max(frame.left(), area.left()) + 1;
    const bool reachable =
        shownWidth >= keepWidth && frame.top() >= area.top() && frame.top() <= area.bottom() + 1 - keepHeight;
    if (reachable)
        return frame.topLeft();
    // Otherwise the whole frame goes into the area, as near as it can to where it was; a frame
    // larger than the area keeps its left and top edges inside.
    return {clampInto(frame.left(), area.left(), area.right() + 1 - frame.width()),
            clampInto(frame.top(), area.top(), area.bottom() + 1 - frame.height())};
}

QPoint keptInArea(const QRect &frame, const QRect &area)
{
    if (area.isEmpty())
        return frame.topLeft();
    const int x = std::max(std::min(frame.left(), area.right() + 1 - frame.width()),
                           std::min(frame.left(), area.left()));
    return {x, frame.top()};
}

void restoreFrameTo(QWidget *window, const QPoint &framePosition)
{
    QPointer<QWidget> guarded(window);
    place(window, [guarded, framePosition] {
        if (guarded == nullptr)
            return framePosition;
        // Until the window manager has framed the window, its frame is its client area.
        const QRect frame = guarded->frameGeometry();
        const int titleBar = guarded->geometry().top() - frame.top();
        return reachablePosition(QRect(framePosition, frame.size()), titleBar, screenAreas());
    });
}

void setFixedSizeOnScreen(QWidget *window, const QSize &size)
{
    if (window == nullptr)
        return;
    const QRect before = window->frameGeometry();
    const int growth = size.width() - window->width();
    window->setFixedSize(size);
    if (growth > 0) {
        const QPoint from = before.topLeft();
        window->setProperty(kReturnPlace, from);
        QPointer<QWidget> guarded(window);
        // The area of the screen the window stood on before it grew, for the frame it has now.
        place(window, [guarded, from, growth] {
            const QSize frame = guarded != nullptr ? guarded->frameGeometry().size() : QSize();
            const QRect area = workAreaOf(QRect(from, frame - QSize(growth, 0)), screenAreas());
            return keptInArea(QRect(from, frame), area);
        });
        return;
    }
    if (growth < 0) {
        const QVariant returnPlace = window->property(kReturnPlace);
        window->setProperty(kReturnPlace, QVariant());
        if (!returnPlace.isValid())
            return;
        const QPoint from = returnPlace.toPoint();
        const QRect area = workAreaOf(QRect(from, before.size() + QSize(growth, 0)), screenAreas());
        // Back only from where the growth put it: a window the operator moved stays.
        if (before.topLeft() == keptInArea(QRect(from, before.size()), area) && before.topLeft() != from)
            moveFrameTo(window, from);
    }
}

} // namespace platform
