#pragma once

#include <functional>

class QDialog;

namespace companion {

// Lets tests drive the companion dialogs without a user. While a hook is installed, every dialog
// function builds its dialog, calls the hook instead of exec() and then reads the dialog's result()
// and state as if the user had closed it. The hook sets the fields (found by their objectName, see
// Companion.h) and calls accept() or reject(). An empty hook restores exec().
using DialogHook = std::function<void(QDialog &)>;
void setDialogHook(DialogHook hook);

// The installed hook (empty when none).
const DialogHook &dialogHook();

} // namespace companion
