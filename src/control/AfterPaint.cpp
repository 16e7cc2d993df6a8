/*
 * Delays a callback until a set of windows has been exposed. run() makes one Watch, a child of the
 * context, which filters the events of windows not yet exposed and strikes each off its waiting
 * list once exposed. When the list is empty, the callback is queued, and the Watch deletes itself
 * as it runs.
 */
#include "control/AfterPaint.h"

#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace afterpaint {

namespace {

class Watch : public QObject {
public:
    Watch(QObject *context, std::function<void()> work)
        : QObject(context)
        , m_work(std::move(work))
    {
    }

    void wait(QWindow *window)
    {
        window->installEventFilter(this);
        m_waiting.append(window);
    }

    // Called once every window is watched.
    void armed()
    {
        m_armed = true;
        // With no window to wait for, no expose will trigger this check, so it is made here.
        finishIfDone();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            auto *window = static_cast<QWindow *>(watched);
            // An expose event also announces that a window is no longer exposed, so the state is
            // tested.
            if (window->isExposed() && m_waiting.removeOne(window)) {
                window->removeEventFilter(this);
                finishIfDone();
            }
        }
        return false;
    }

private:
    void finishIfDone()
    {
        if (!m_armed || !m_waiting.isEmpty() || m_done)
            return;
        m_done = true;
        // Behind the expose in hand, whose handling paints the window and hands it over.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The local keeps the callable alive if work deletes the context, and this object
                // with it.
                const std::function<void()> work = std::move(m_work);
                deleteLater();
                work();
            },
            Qt::QueuedConnection);
    }

    std::function<void()> m_work;
    QList<QPointer<QWindow>> m_waiting;
    bool m_armed = false;
    bool m_done = false;
};

} // namespace

void run(const QList<QWidget *> &windows, QObject *context, std::function<void()> work)
{
    auto *watch = new Watch(context, std::move(work));
    for (QWidget *widget : windows) {
        QWindow *window = widget->windowHandle();
        if (window && !window->isExposed())
            watch->wait(window);
    }
    watch->armed();
}

} // namespace afterpaint
