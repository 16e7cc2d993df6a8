#include "platform/Time.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

namespace platform {

namespace {
SystemClock g_systemClock;
Clock *g_clock = nullptr;

// Holds back user input delivered while a painting wait runs and posts it, in order, when the
// wait ends. Input from the window system is already kept queued by ExcludeUserInputEvents;
// this catches what reaches the application by other routes, so no click is lost or run early.
class InputDeferral : public QObject {
public:
    InputDeferral()
    {
        if (auto *app = QCoreApplication::instance())
            app->installEventFilter(this);
    }
    ~InputDeferral() override
    {
        if (auto *app = QCoreApplication::instance())
            app->removeEventFilter(this);
        for (auto &held : m_held) {
            if (held.receiver)
                QCoreApplication::postEvent(held.receiver, held.event.release());
        }
    }
    InputDeferral(const InputDeferral &) = delete;
    InputDeferral &operator=(const InputDeferral &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
            if (watched->isWidgetType() || watched->isWindowType()) {
                m_held.push_back({QPointer<QObject>(watched), std::unique_ptr<QEvent>(event->clone())});
                return true;
            }
            return false;
        default: return false;
        }
    }

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    std::vector<Held> m_held;
};

const QElapsedTimer &monotonic()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}
} // namespace

Clock &clock()
{
    return g_clock ? *g_clock : g_systemClock;
}

void setClock(Clock *c)
{
    g_clock = c;
}

void SystemClock::yield()
{
    QCoreApplication::processEvents();
}

void SystemClock::sleep(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

qint64 SystemClock::elapsedMs() const
{
    return monotonic().elapsed();
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

void SystemClock::waitPainting(int ms)
{
    InputDeferral deferral;
    if (ms <= 0) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void SystemClock::waitPaintingUntil(const std::function<bool()> &done, int maxMs)
{
    if (done())
        return;
    InputDeferral deferral;
    const qint64 start = elapsedMs();
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || (maxMs >= 0 && elapsedMs() - start >= maxMs))
            loop.quit();
    });
    poll.start(2);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

FakeClock::FakeClock()
    : m_now(QDateTime(QDate(2026, 12, 19), QTime(9, 30, 0)))
    , m_previous(g_clock)
{
    setClock(this);
}

FakeClock::~FakeClock()
{
    setClock(m_previous);
}

void FakeClock::yield()
{
    ++m_yields;
    if (onYield)
        onYield();
    QCoreApplication::processEvents();
}

void FakeClock::sleep(int ms)
{
    m_pauses.append({Kind::Sleep, ms});
    if (ms > 0)
        m_elapsed += ms;
}

void FakeClock::waitPainting(int ms)
{
    m_pauses.append({Kind::WaitPainting, ms});
    InputDeferral deferral;
    if (onYield)
        onYield();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (ms > 0)
        m_elapsed += ms;
}

void FakeClock::waitPaintingUntil(const std::function<bool()> &done, int maxMs)
{
    m_pauses.append({Kind::WaitUntil, maxMs});
    InputDeferral deferral;
    for (int waited = 0; !done() && (maxMs < 0 || waited < maxMs); ++waited) {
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
