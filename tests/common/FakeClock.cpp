/*
 * Replaces real waiting by adding to a counter, while the yielding calls still run the test's hook
 * and pending events.
 */
#include "FakeClock.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace platform {

// The previous clock is fetched before this one is installed; nested clocks must therefore be
// destroyed in reverse order.
FakeClock::FakeClock()
    : m_now(QDateTime(QDate(2026, 12, 19), QTime(9, 30, 0)))
    , m_previous(&clock())
{
    setClock(this);
}

FakeClock::~FakeClock()
{
    setClock(m_previous);
}

void FakeClock::doYield(const char *point)
{
    ++m_yields;
    reachYieldPoint(point);
    if (onYield)
        onYield();
    QCoreApplication::processEvents();
}

void FakeClock::sleep(int ms)
{
    m_pauses.append({Kind::Sleep, ms});
    // Zero and negative pauses are recorded but never move time.
    if (ms > 0)
        m_elapsed += ms;
}

void FakeClock::doWaitPainting(int ms, const char *point)
{
    m_pauses.append({Kind::WaitPainting, ms});
    reachYieldPoint(point);
    if (onYield)
        onYield();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (ms > 0)
        m_elapsed += ms;
}

void FakeClock::doWaitPaintingUntil(const std::function<bool()> &done, int maxMs, const char *point)
{
    m_pauses.append({Kind::WaitUntil, maxMs});
    // The condition is tested before each step, so one already met costs no time; maxMs 5 allows
    // at most 5 steps.
    for (int waited = 0; !done() && (maxMs < 0 || waited < maxMs); ++waited) {
        reachYieldPoint(point);
        if (onYield)
            onYield();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        ++m_elapsed;
        // An unlimited wait on a condition that never comes true would hang a test.
        if (maxMs < 0 && waited > 600000)
            break;
    }
}

} // namespace platform
