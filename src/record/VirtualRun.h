#pragma once

#include "platform/Time.h"
#include "run/RunFile.h"

#include <QEventLoop>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <functional>
#include <vector>

class Board;
class QWidget;

namespace sound {
class Mixer;
}

namespace record {

// What a run shows and sounds, in the order of its time line.
class Capture {
public:
    virtual ~Capture() = default;
    // Frame index, showing the board at floor(index * 1000 / fps) ms; false stops the run.
    virtual bool frame(qint64 index, const QImage &image) = 0;
    // The next frames of the board's sound (interleaved stereo float, 48 kHz); false stops the run.
    virtual bool sound(const float *samples, int frames) = 0;
};

// The board's picture as the display panel shows it: Format_ARGB32, alpha 0 outside its rounded
// outline.
QImage panelPicture(QWidget &panel);

// Plays a run on a board on a clock of its own, faster than real time and the same on any
// machine: the run's time moves one millisecond at a time; at each, the presses due are typed as
// the keyboard types them, the board's timers due fire, the windows' events are processed, and
// then the frames due are captured and the millisecond's 48 samples mixed. Waiting work (speech
// being synthesised, a wave file being decoded) stops the run's time until it is done.
class VirtualRun : public QObject, public platform::Clock {
public:
    struct Settings {
        int fps = 60;
        bool video = true;
    };

    VirtualRun(Board &board, sound::Mixer &mixer, const run::Run &run, Capture &capture, Settings settings);
    ~VirtualRun() override;

    // Runs to the end; false when the capture stopped it or cancel was set.
    bool play(const std::atomic<bool> *cancel = nullptr);

    // Where the run stands.
    qint64 nowMs() const { return m_now; }
    qint64 framesCaptured() const { return m_nextFrame; }
    // The end: the end line's time, or (without one) once known; -1 before.
    qint64 endMs() const { return m_end; }
    // The time the run is known to last at least (the end, else the last press), for progress.
    qint64 plannedMs() const;
    // Called on the board's thread now and then (every 100 ms of the run).
    std::function<void()> onProgress;
    // Called with each frame as it is captured, before the capture takes it.
    std::function<void(qint64 index, const QImage &frame)> onFrame;

    // The clock.
    void sleep(int ms) override;
    qint64 elapsedMs() const override { return m_now; }
    QDateTime now() const override { return m_start.addMSecs(m_now); }

protected:
    void doYield(const char *point) override;
    void doWaitPainting(int ms, const char *point) override;
    void doWaitPaintingUntil(const std::function<bool()> &done, int maxMs, const char *point) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Finishes the current millisecond (frames and sound), then moves to the next one and runs it.
    void tick(bool events, QEventLoop::ProcessEventsFlags flags);
    void finishMillisecond();
    void pressDue();
    void fireTimers();
    void refreshTimers();
    void waitHandedWork();
    bool over() const { return m_stopped || (m_end >= 0 && m_now >= m_end); }
    void checkQuiet();

    Board &m_board;
    sound::Mixer &m_mixer;
    const run::Run &m_run;
    Capture &m_capture;
    Settings m_settings;
    QDateTime m_start;
    platform::Clock *m_previous = nullptr;
    const std::atomic<bool> *m_cancel = nullptr;

    qint64 m_now = 0;
    qint64 m_end = -1;
    qint64 m_nextFrame = 0;
    qint64 m_mixedMs = 0;
    int m_nextPress = 0;
    bool m_stopped = false;
    bool m_firing = false;
    std::vector<float> m_block;

    struct TimerDue {
        int id;
        qint64 due;
    };
    QHash<QTimer *, TimerDue> m_timers;
    std::vector<QPointer<QTimer>> m_timerList;
};

} // namespace record
