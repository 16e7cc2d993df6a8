#include "platform/WindowPlace.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

namespace platform {

namespace {

const char kPlacerName[] = "miratos-frame-placer";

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

} // namespace platform
