#pragma once

// The file-dialog stand-in of the tests: a hook for the companion dialogs that answers a file
// picker as a user would.

#include "companion/DialogHook.h"

#include <QDialog>
#include <QFileDialog>
#include <QString>
#include <QStringList>

namespace testsupport {

// A hook (companion::setDialogHook) for a file picker: it remembers the dialog's title, the filters
// it offers and the folder it opened in, and picks path, or cancels when path is empty.
inline companion::DialogHook pickFile(const QString &path, QString *title = nullptr,
                                      QStringList *filters = nullptr, QString *startFolder = nullptr)
{
    return [=](QDialog &d) {
        auto &fd = dynamic_cast<QFileDialog &>(d);
        if (title)
            *title = fd.windowTitle();
        if (filters)
            *filters = fd.nameFilters();
        if (startFolder)
            *startFolder = fd.directory().absolutePath();
        if (path.isEmpty()) {
            fd.reject();
            return;
        }
        fd.selectFile(path);
        static_cast<QDialog &>(fd).done(QDialog::Accepted);
    };
}

} // namespace testsupport
