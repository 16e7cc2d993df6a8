#pragma once

#include <QList>
#include <QString>

#include <deque>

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

// Shows a modal message box through the installed service (QMessageBox unless a test installed one).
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

// Records every message and answers for the user. Installs itself while it lives.
class MessageBoxRecorder : public MessageBoxService {
public:
    struct Entry {
        QString text;
        QString title;
        MsgIcon icon;
        MsgButtons buttons;
    };

    MessageBoxRecorder();
    ~MessageBoxRecorder() override;
    MessageBoxRecorder(const MessageBoxRecorder &) = delete;
    MessageBoxRecorder &operator=(const MessageBoxRecorder &) = delete;

    MsgResult show(QWidget *parent, const QString &text, const QString &title, MsgIcon icon,
                   MsgButtons buttons) override;

    // Answers are used in order; when none is queued the first button's answer (Ok or Yes) is given.
    void queueAnswer(MsgResult answer) { m_answers.push_back(answer); }
    const QList<Entry> &entries() const { return m_entries; }
    QStringList texts() const;
    void clear() { m_entries.clear(); }

private:
    QList<Entry> m_entries;
    std::deque<MsgResult> m_answers;
    MessageBoxService *m_previous;
};

} // namespace platform
