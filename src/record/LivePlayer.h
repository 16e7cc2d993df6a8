#pragma once

#include "run/RunFile.h"

#include <QObject>
#include <QTimer>

class Board;

namespace record {

// Presses a run's keys on the live board at their times, on the platform clock, as the keyboard
// presses them (a key arriving while an operation runs waits for it). The board's own keys and
// clicks go on working meanwhile. finished() comes at the run's end line, or without one a second
// after the last press's work and sounds are over.
class LivePlayer : public QObject {
    Q_OBJECT
public:
    LivePlayer(Board &board, run::Run plan);

    // Starts the run's time now.
    void start();
    bool isFinished() const { return m_finished; }

signals:
    // Press line index of the run is about to be typed (its keys not yet posted).
    void aboutToPress(int index);
    void finished();

private:
    void poll();
    void finish();

    Board &m_board;
    run::Run m_plan;
    QTimer m_timer;
    qint64 m_start = 0;
    qint64 m_quietSince = -1;
    int m_next = 0;
    bool m_finished = false;
};

} // namespace record
