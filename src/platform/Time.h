#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class QObject;

namespace platform {

// The places where the board yields to the event loop (or waits painting) in the middle of an
// operation. Each yield and wait names its place, so a test can act "inside" a chosen one.
namespace yieldpoint {
// SetChimei, before it clears the display.
inline constexpr const char *SetChimeiStart = "SetChimei start";
// SetChimei, after drawing and before starting a scroll.
inline constexpr const char *SetChimeiDrawn = "SetChimei drawn";
// DispData, after the fares and the preview and before the stop name.
inline constexpr const char *DispData = "DispData";
// Route setting, the pass of event processing before the lamp-test pause.
inline constexpr const char *LampTest = "lamp test";
// Route setting, the three-second lamp-test pause.
inline constexpr const char *LampTestPause = "lamp test pause";
// A sound played to its end, and the pause asked for after it.
inline constexpr const char *Sound = "sound";
inline constexpr const char *SoundPause = "sound pause";
// One frame of the stop-name scroll (a timer event: it does not process events itself).
inline constexpr const char *ScrollFrame = "scroll frame";
// A yield or wait that names no place.
inline constexpr const char *Unnamed = "yield";
} // namespace yieldpoint

// Called at every yield and wait step, and at every scroll frame, with the place's name; empty by
// default. A test installs one to press a control inside a yield.
using YieldHook = std::function<void(const QString &point)>;
void setYieldHook(YieldHook hook);
// Calls the installed hook, if any.
void reachYieldPoint(const char *point);

// An operation that may yield while its state is half-changed (a route setting, a step, the
// display clear, a name being drawn). While one runs, user input reaching the program is held
// back; when the outermost one ends, the held input is posted again in its order, so a click
// never runs in the middle of another operation and always finds the state whole. Input to a
// modal window opened during the operation (a message box) is let through.
class Operation {
public:
    Operation();
    ~Operation();
    Operation(const Operation &) = delete;
    Operation &operator=(const Operation &) = delete;
};
// True while an Operation lives.
bool operationRunning();
// User input events held back so far.
int heldInputCount();

// Work the user-interface thread hands to another thread whose result comes back to it as a
// posted event (speech synthesis). A clock that runs faster than real time waits until none is out
// before moving on, so the result lands at the same time of its time line on any machine.
void beginHandedWork();
void endHandedWork();
int handedWorkCount();

// The modal windows the input hold lets input through to. Windows belong to the Widgets layer,
// which installs its answer at start (platform::installModalInput() in platform/ModalInput.h).
// Without one all input is held back while an operation runs, so a QApplication that starts an
// operation before installing it stops with a fatal message instead of leaving a box unanswerable.
class ModalWindows {
public:
    virtual ~ModalWindows() = default;
    // The modal window that takes the input now, or null.
    virtual QObject *activeModal() const = 0;
    // Whether input to watched (a widget or a window) goes to window.
    virtual bool belongsTo(QObject *watched, QObject *window) const = 0;
};
// Installs the modal windows' answer (null: none). The caller keeps ownership.
void setModalWindows(const ModalWindows *windows);

// Yielding, sleeping and the clock, swapped for a fake clock in tests. Every yield and wait is an
// Operation of its own, so input is held back at least for its length.
class Clock {
public:
    virtual ~Clock() = default;

    // Lets pending window events be processed once; input is held back (see Operation).
    void yield(const char *point = yieldpoint::Unnamed);
    // Blocks the thread; nothing is painted meanwhile.
    virtual void sleep(int ms) = 0;
    // Monotonic milliseconds since some fixed start.
    virtual qint64 elapsedMs() const = 0;
    // Wall-clock date and time.
    virtual QDateTime now() const = 0;
    // Waits ms while the windows keep painting; user input made meanwhile is delivered afterwards.
    void waitPainting(int ms, const char *point = yieldpoint::Unnamed);
    // The same wait, until done() holds or maxMs have passed (maxMs < 0: no limit).
    void waitPaintingUntil(const std::function<bool()> &done, int maxMs,
                           const char *point = yieldpoint::Unnamed);

protected:
    virtual void doYield(const char *point) = 0;
    virtual void doWaitPainting(int ms, const char *point) = 0;
    virtual void doWaitPaintingUntil(const std::function<bool()> &done, int maxMs, const char *point) = 0;
};

// The installed clock: SystemClock unless a test installed another.
Clock &clock();
// Installs a clock; nullptr restores the system one. The caller keeps ownership.
void setClock(Clock *c);

class SystemClock : public Clock {
public:
    void sleep(int ms) override;
    qint64 elapsedMs() const override;
    QDateTime now() const override;

protected:
    void doYield(const char *point) override;
    void doWaitPainting(int ms, const char *point) override;
    void doWaitPaintingUntil(const std::function<bool()> &done, int maxMs, const char *point) override;
};

} // namespace platform
