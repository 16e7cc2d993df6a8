/*
 * Watches the X11 events reaching the application and, when one is aimed at a blocked window,
 * schedules a single check that shows the modal window again. The native filter only recognises
 * the event and sets m_pending; the window work happens later in bringBack(), from the event loop.
 */
#include "platform/ModalReturn.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

namespace platform {

MinimisedModalReturn::MinimisedModalReturn(QWidget *modal, const QList<QWidget *> &blocked)
    : m_modal(modal)
{
    for (QWidget *w : blocked)
        m_blocked.append(w);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

MinimisedModalReturn::~MinimisedModalReturn()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool MinimisedModalReturn::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !m_modal || m_pending)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    xcb_window_t window = XCB_WINDOW_NONE;
    // The high bit marks events sent by another client, as window manager messages are: 161
    // becomes 33, XCB_CLIENT_MESSAGE.
    switch (event->response_type & ~0x80) {
    case XCB_BUTTON_PRESS: window = reinterpret_cast<const xcb_button_press_event_t *>(event)->event; break;
    case XCB_FOCUS_IN: window = reinterpret_cast<const xcb_focus_in_event_t *>(event)->event; break;
    case XCB_CLIENT_MESSAGE:
        window = reinterpret_cast<const xcb_client_message_event_t *>(event)->window;
        break;
    default: return false;
    }
    bool ours = false;
    for (const QPointer<QWidget> &w : m_blocked) {
        // Only windows that exist already: winId() would make one.
        ours = ours || (w && w->windowHandle() && w->windowHandle()->winId() == window);
    }
    if (!ours)
        return false;
    // Outside the window system's event handling, and once for a burst of events.
    m_pending = true;
    // With m_modal as context, the call is dropped if the modal window is destroyed first.
    QTimer::singleShot(0, m_modal, [this] {
        m_pending = false;
        bringBack();
    });
    return false;
}

void MinimisedModalReturn::bringBack()
{
    // Qt counts a minimised window as visible, so this stops only for one that was closed or
    // hidden meanwhile.
    if (!m_modal || !m_modal->isVisible())
        return;
    const QWindow *handle = m_modal->windowHandle();
    if (!m_modal->isMinimized() && handle && handle->isExposed())
        return;
    m_modal->showNormal();
    m_modal->raise();
    m_modal->activateWindow();
}

} // namespace platform
