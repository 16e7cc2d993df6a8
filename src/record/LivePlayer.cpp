/*
 * Types a run's keys on the live board from a timer. start() notes the clock, and poll(), called
 * about every 2 ms, posts the presses that are due and then decides whether the run is over;
 * finish() stops the timer and emits finished().
 */
#include "record/LivePlayer.h"

#include "control/Board.h"
#include "control/frmCtl.h"
#include "platform/Time.h"
#include "sound/Mixer.h"
#include "sound/mdlSndAPI.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace record {

LivePlayer::LivePlayer(Board &board, run::Run plan)
    : m_board(board)
    , m_plan(std::move(plan))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LivePlayer::poll);
}

void LivePlayer::start()
{
    m_start = platform::clock().elapsedMs();
    m_timer.start(2);
    poll();
}

void LivePlayer::poll()
{
    if (m_finished)
        return;
    const qint64 now = platform::clock().elapsedMs() - m_start;
    QWidget *target = &m_board.control();
    // Takes every press that has come due since the last poll, which relies on the presses being
    // in order of time.
    while (m_next < m_plan.presses.size() && m_plan.presses.at(m_next).atMs <= now) {
        emit aboutToPress(m_next);
        for (int key : m_plan.presses.at(m_next).keys) {
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
        }
        ++m_next;
    }
    if (m_plan.endMs) {
        if (now >= *m_plan.endMs)
            finish();
        return;
    }
    if (m_next < m_plan.presses.size())
        return;
    // The quiet must last: if it begins at 5000 ms the run finishes at about 6000, and work or
    // sound seen in between starts the count again.
    const bool quiet = !platform::operationRunning() && platform::heldInputCount() == 0 &&
                       platform::handedWorkCount() == 0 && m_board.sound().mixer().idle();
    if (!quiet)
        m_quietSince = -1;
    else if (m_quietSince < 0)
        m_quietSince = now;
    else if (now - m_quietSince >= 1000)
        finish();
}

void LivePlayer::finish()
{
    m_timer.stop();
    m_finished = true;
    emit finished();
}

} // namespace record
