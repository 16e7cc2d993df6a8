#pragma once

// A test double of the message-box service (platform/MessageBox.h).

#include "platform/MessageBox.h"

#include <QList>
#include <QStringList>

#include <deque>

namespace platform {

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
