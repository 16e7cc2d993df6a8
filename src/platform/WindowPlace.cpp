#include "platform/WindowPlace.h"

#include <QEvent>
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

// Repeats a placement once the window's frame is known, then removes itself.
class FramePlacer : public QObject {
public:
    FramePlacer(QWidget *window, std::function<QPoint()> target)
        : QObject(window)
        , m_window(window)
        , m_target(std::move(target))
    {
        setObjectName(QString::fromLatin1(kPlacerName));
        window->installEventFilter(this);
    }

    // A newer placement replaces this one.
    void cancel()
    {
        m_cancelled = true;
        if (m_window != nullptr)
            m_window->removeEventFilter(this);
        setObjectName(QString());
        deleteLater();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The frame shows up with the window manager's reparenting, which Qt reports with no
        // event of its own: any event of the window after it (often the first paint) will do.
        if (watched == m_window && m_window != nullptr && event->type() != QEvent::DeferredDelete &&
            frameKnown(m_window)) {
            m_window->removeEventFilter(this);
            // Moved from the event loop, not from inside the window's own event.
            QTimer::singleShot(0, this, [this] {
                if (m_window != nullptr && !m_cancelled) {
                    const QPoint place = m_target();
                    if (m_window->pos() != place)
                        m_window->move(place);
                }
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_window;
    std::function<QPoint()> m_target;
    bool m_cancelled = false;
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
    if (!frameKnown(window))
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
