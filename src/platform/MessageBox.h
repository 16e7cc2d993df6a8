#pragma once

#include <QString>

class QWidget;

namespace platform {

enum class MsgIcon { None, Information, Warning, Critical, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

// The title of message boxes that have none of their own.
QString applicationTitle();

// Every message the system shows goes through this interface.
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    virtual MsgResult show(QWidget *parent, const QString &text, const QString &title, MsgIcon icon,
                           MsgButtons buttons) = 0;
};

// Shows a modal message box through the installed service (QMessageBox unless a test installed another).
// An empty title shows applicationTitle().
MsgResult messageBox(QWidget *parent, const QString &text, const QString &title = QString(),
                     MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok);

// Installs a service; nullptr restores the QMessageBox one. The caller keeps ownership.
void setMessageBoxService(MessageBoxService *service);
MessageBoxService *messageBoxService();

// The standard service: a QMessageBox with Japanese button texts.
class QtMessageBoxService : public MessageBoxService {
public:
    MsgResult show(QWidget *parent, const QString &text, const QString &title, MsgIcon icon,
                   MsgButtons buttons) override;
};

} // namespace platform
