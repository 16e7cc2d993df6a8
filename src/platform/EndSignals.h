#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// The signals that ask the program to end (SIGTERM at a logout or from kill, SIGINT from Ctrl+C,
// SIGHUP when its terminal goes away) end it in order, as the operator's close does: each is
// caught by a handler that only writes to a pipe, and the event loop reads the pipe and calls the
// program's own shutdown. The handlers are installed by the constructor, before any library (SDL)
// could install its own, and the previous ones come back in the destructor.
namespace platform {

class EndSignals : public QObject {
public:
    // One per process. end runs once, on the event loop, for the first signal; later ones are
    // absorbed while it runs. An operation in progress (operationRunning()) is let finish first,
    // for at most kOperationWaitMs, so that the shutdown never finds the board half-changed.
    explicit EndSignals(std::function<void()> end = {}, QObject *parent = nullptr);
    ~EndSignals() override;
    EndSignals(const EndSignals &) = delete;
    EndSignals &operator=(const EndSignals &) = delete;

    void setEnd(std::function<void()> end) { m_end = std::move(end); }

    // The signal that ended the program, 0 while none has.
    int received() const { return m_received; }
    // Whether the shutdown has been called.
    bool ended() const { return m_ending; }

    // The end of main: with no signal received, returns status; otherwise puts the signal's default
    // action back and raises it again, so that the parent sees the program ended by that signal
    // (a shell stops its loop on Ctrl+C). Call after the windows and the sound are gone.
    static int finish(int status);

    static constexpr int kOperationWaitMs = 5000;

private:
    void readPipe();
    void runEnd();

    std::function<void()> m_end;
    QSocketNotifier *m_notifier = nullptr;
    int m_received = 0;
    bool m_ending = false;
    qint64 m_firstTryMs = 0;
};

} // namespace platform
