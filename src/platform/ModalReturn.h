#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace platform {

// Brings a modal window that the operator minimised back when the operator clicks one of the
// windows it blocks (their client area, title bar or frame buttons). A window manager restores a
// minimised transient only when its owner is activated through it; a click on a window a modal
// one blocks activates nothing, because Qt hands such a window's focus to the modal window only
// while that one is shown, so without this the program looks frozen. Under X11 the filter sees the
// click (ButtonPress), the focus the window manager gives on a frame click (FocusIn,
// WM_TAKE_FOCUS) and the close button's WM_DELETE_WINDOW; elsewhere it does nothing. Lives as
// long as the modal window runs.
class MinimisedModalReturn : public QAbstractNativeEventFilter {
public:
    MinimisedModalReturn(QWidget *modal, const QList<QWidget *> &blocked);
    ~MinimisedModalReturn() override;
    MinimisedModalReturn(const MinimisedModalReturn &) = delete;
    MinimisedModalReturn &operator=(const MinimisedModalReturn &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    // Shows the modal window again, in front and active, when it is minimised or not exposed.
    void bringBack();

private:
    QPointer<QWidget> m_modal;
    QList<QPointer<QWidget>> m_blocked;
    bool m_pending = false;
};

} // namespace platform
