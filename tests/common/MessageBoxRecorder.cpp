/*
 * Stands in for the message-box service: each call to show is recorded and answered at once from a
 * queue, without a window.
 */
#include "MessageBoxRecorder.h"

namespace platform {

// The service in place is remembered before the swap and put back on destruction, so nested
// recorders must end in reverse order.
MessageBoxRecorder::MessageBoxRecorder()
    : m_previous(messageBoxService())
{
    setMessageBoxService(this);
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    setMessageBoxService(m_previous);
}

MsgResult MessageBoxRecorder::show(QWidget *, const QString &text, const QString &title, MsgIcon icon,
                                   MsgButtons buttons)
{
    m_entries.append({text, title, icon, buttons});
    if (!m_answers.empty()) {
        MsgResult answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    return (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel) ? MsgResult::Yes
                                                                                : MsgResult::Ok;
}

QStringList MessageBoxRecorder::texts() const
{
    QStringList out;
    for (const auto &e : m_entries)
        out << e.text;
    return out;
}

} // namespace platform
