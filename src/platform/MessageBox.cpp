/*
 * Shows modal messages through a replaceable service. messageBox() fills in a missing title and
 * passes the call to whichever service is current. The built-in service builds a QMessageBox,
 * waits for the answer and translates the clicked button into a MsgResult. The current service is
 * a process-wide pointer, with null standing for the built-in one.
 */
#include "platform/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {
QtMessageBoxService g_qtService;
MessageBoxService *g_service = nullptr;
} // namespace

QString applicationTitle()
{
    return QStringLiteral("ミラトス");
}

void setMessageBoxService(MessageBoxService *service)
{
    // Only the pointer is kept, so the service must outlive its installation; install nullptr
    // before destroying it.
    g_service = service;
}

MessageBoxService *messageBoxService()
{
    return g_service ? g_service : &g_qtService;
}

MsgResult messageBox(QWidget *parent, const QString &text, const QString &title, MsgIcon icon,
                     MsgButtons buttons)
{
    return messageBoxService()->show(parent, text, title.isEmpty() ? applicationTitle() : title, icon,
                                     buttons);
}

MsgResult QtMessageBoxService::show(QWidget *parent, const QString &text, const QString &title, MsgIcon icon,
                                    MsgButtons buttons)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    // Japanese captions whatever the system language.
    QPushButton *ok = nullptr, *cancel = nullptr, *yes = nullptr, *no = nullptr;
    // Buttons that the chosen set lacks stay null, and the code below uses that to tell which
    // answers exist.
    switch (buttons) {
    case MsgButtons::Ok: ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole); break;
    case MsgButtons::OkCancel:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
        break;
    case MsgButtons::YesNo:
        yes = box.addButton(QStringLiteral("はい"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
        break;
    case MsgButtons::YesNoCancel:
        yes = box.addButton(QStringLiteral("はい"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
        cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
        break;
    }
    // Escape and the close box count as a click on this button. Cancel is tried first, so
    // YesNoCancel answers Cancel and YesNo answers No. With OK alone, QMessageBox takes its single
    // button as the escape button by itself.
    if (cancel)
        box.setEscapeButton(cancel);
    else if (no)
        box.setEscapeButton(no);
    // Blocks in a nested event loop until the box closes. The return value is not used, because
    // for buttons added with their own text it does not identify the button; clickedButton() does.
    box.exec();
    auto *clicked = box.clickedButton();
    if (clicked == ok)
        return MsgResult::Ok;
    if (clicked == yes)
        return MsgResult::Yes;
    if (clicked == no)
        return MsgResult::No;
    if (clicked == cancel)
        return MsgResult::Cancel;
    // Closed by the window's close box.
    return no ? MsgResult::No : (cancel ? MsgResult::Cancel : MsgResult::Ok);
}

} // namespace platform
