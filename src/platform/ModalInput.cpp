/*
 * Supplies the widget side of the modal window interface: which window is modal now, and whether
 * an object receiving input belongs to it.
 */
#include "platform/ModalInput.h"

#include "platform/Time.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

class WidgetModalWindows : public ModalWindows {
public:
    QObject *activeModal() const override
    {
        // A program running on a plain QCoreApplication has no widgets, so it reports no modal
        // window.
        return qobject_cast<QApplication *>(QCoreApplication::instance()) ? QApplication::activeModalWidget()
                                                                          : nullptr;
    }

    bool belongsTo(QObject *watched, QObject *window) const override
    {
        auto *modal = qobject_cast<QWidget *>(window);
        if (modal == nullptr)
            return false;
        // A child, such as a button in a dialog, is matched through its top-level window.
        if (watched->isWidgetType())
            return static_cast<QWidget *>(watched)->window() == modal;
        // Input also reaches the QWindow behind a widget window, which is not a widget and needs
        // its own comparison.
        return watched == modal->windowHandle();
    }
};

} // namespace

void installModalInput()
{
    static const WidgetModalWindows windows;
    setModalWindows(&windows);
}

} // namespace platform
