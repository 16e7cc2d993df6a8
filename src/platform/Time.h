#pragma once

#include <QDateTime>
#include <QList>

#include <functional>

namespace platform {

// Yielding, sleeping and the clock, swapped for FakeClock in tests.
class Clock {
public:
    virtual ~Clock() = default;

    // Lets pending window events be processed once.
    virtual void yield() = 0;
    // Blocks the thread; nothing is painted meanwhile.
    virtual void sleep(int ms) = 0;
    // Monotonic milliseconds since some fixed start.
    virtual qint64 elapsedMs() const = 0;
    // Wall-clock date and time.
    virtual QDateTime now() const = 0;
    // Waits ms while the windows keep painting; user input made meanwhile is delivered afterwards.
    virtual void waitPainting(int ms) = 0;
    // The same wait, until done() holds or maxMs have passed (maxMs < 0: no limit).
    virtual void waitPaintingUntil(const std::function<bool()> &done, int maxMs) = 0;
};

// The installed clock: SystemClock unless a test installed another.
Clock &clock();
// Installs a clock; nullptr restores the system one. The caller keeps ownership.
void setClock(Clock *c);

class SystemClock : public Clock {
public:
    void yield() override;
    void sleep(int ms) override;
    qint64 elapsedMs() const override;
    QDateTime now() const override;
    void waitPainting(int ms) override;
    void waitPaintingUntil(const std::function<bool()> &done, int maxMs) override;
};

// A clock that moves only when told to, and records the pauses asked for.
// Installs itself while it lives.
class FakeClock : public Clock {
public:
    enum class Kind { Sleep, WaitPainting, WaitUntil };
    struct Pause {
        Kind kind;
        int ms;
    };

    FakeClock();
    ~FakeClock() override;
    FakeClock(const FakeClock &) = delete;
    FakeClock &operator=(const FakeClock &) = delete;

    void yield() override;
    void sleep(int ms) override;
    qint64 elapsedMs() const override { return m_elapsed; }
    QDateTime now() const override { return m_now.addMSecs(m_elapsed); }
    // Advances the clock by ms and processes events (excluding user input) once.
    void waitPainting(int ms) override;
    // Advances the clock in 1 ms steps, processing events, until done() or maxMs.
    void waitPaintingUntil(const std::function<bool()> &done, int maxMs) override;

    // Moves time forward without any pause being recorded.
    void advance(qint64 ms) { m_elapsed += ms; }
    void setNow(const QDateTime &dt) { m_now = dt.addMSecs(-m_elapsed); }

    const QList<Pause> &pauses() const { return m_pauses; }
    int yields() const { return m_yields; }
    void clearRecords()
    {
        m_pauses.clear();
        m_yields = 0;
    }
    // Called at every yield and wait step, so a test can act "during" a pause.
    std::function<void()> onYield;

private:
    qint64 m_elapsed = 0;
    QDateTime m_now;
    QList<Pause> m_pauses;
    int m_yields = 0;
    Clock *m_previous;
};

} // namespace platform
