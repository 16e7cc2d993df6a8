#pragma once

// A test double of the clock (platform/Time.h), for the test programs, the fuzz programs and the
// tools that run the board without real waits.

#include "platform/Time.h"

#include <QDateTime>
#include <QList>

#include <functional>

namespace platform {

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

    void sleep(int ms) override;
    qint64 elapsedMs() const override { return m_elapsed; }
    QDateTime now() const override { return m_now.addMSecs(m_elapsed); }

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

protected:
    void doYield(const char *point) override;
    // Advances the clock by ms and processes events (excluding user input) once.
    void doWaitPainting(int ms, const char *point) override;
    // Advances the clock in 1 ms steps, processing events, until done() or maxMs.
    void doWaitPaintingUntil(const std::function<bool()> &done, int maxMs, const char *point) override;

private:
    qint64 m_elapsed = 0;
    QDateTime m_now;
    QList<Pause> m_pauses;
    int m_yields = 0;
    Clock *m_previous;
};

} // namespace platform
