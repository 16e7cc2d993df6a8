#include "platform/Time.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <vector>

namespace platform {

namespace {
// The platform layer owns the process-wide clock seam and the input hold: yields, waits and
// operations happen on the one user-interface thread, whichever window starts them, so there is
// one clock, one yield hook and one count of running operations for the whole process.
SystemClock g_systemClock;
Clock *g_clock = nullptr;
YieldHook g_yieldHook;
const ModalWindows *g_modalWindows = nullptr;

// Holds back user input delivered while an operation runs and posts it again, in order, when the
// outermost operation ends. Input from the window system is already kept queued by a painting
// wait's ExcludeUserInputEvents; a plain yield processes it, and this catches it there, as it
// catches input reaching the application by other routes, so no click is lost or run early.
class InputHold : public QObject {
public:
    explicit InputHold(QCoreApplication *app)
        : QObject(app)
    {
        app->installEventFilter(this);
    }

    void begin() { m_modalAtStart = activeModal(); }

    // Posts the held input again, in the order it came.
    void release()
    {
        std::vector<Held> held;
        held.swap(m_held);
        for (auto &h : held) {
            if (h.receiver)
                QCoreApplication::postEvent(h.receiver, h.event.release());
        }
    }

    int count() const { return static_cast<int>(m_held.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QObject *activeModal() { return g_modalWindows ? g_modalWindows->activeModal() : nullptr; }

    // True when the input goes to a modal window opened while the operation runs.
    bool toNewModal(QObject *watched) const
    {
        QObject *modal = activeModal();
        if (modal == nullptr || modal == m_modalAtStart)
            return false;
        return g_modalWindows->belongsTo(watched, modal);
    }

    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    std::vector<Held> m_held;
    QPointer<QObject> m_modalAtStart;
};

int g_depth = 0;
QPointer<InputHold> g_hold;

bool InputHold::eventFilter(QObject *watched, QEvent *event)
{
    if (g_depth == 0)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        if ((watched->isWidgetType() || watched->isWindowType()) && !toNewModal(watched)) {
            m_held.push_back({QPointer<QObject>(watched), std::unique_ptr<QEvent>(event->clone())});
            return true;
        }
        return false;
    default: return false;
    }
}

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

void setModalWindows(const ModalWindows *windows)
{
    g_modalWindows = windows;
}

void setYieldHook(YieldHook hook)
{
    g_yieldHook = std::move(hook);
}

void reachYieldPoint(const char *point)
{
    if (g_yieldHook)
        g_yieldHook(QString::fromUtf8(point));
}

Operation::Operation()
{
    if (g_depth++ > 0)
        return;
    if (!g_hold) {
        if (auto *app = QCoreApplication::instance()) {
            // A program with windows has to say which input its modal windows take, or a message
            // box opened inside an operation could never be answered.
            if (g_modalWindows == nullptr && app->inherits("QApplication"))
                qFatal("platform: a QApplication runs operations before installModalInput()");
            g_hold = new InputHold(app);
        }
    }
    if (g_hold)
        g_hold->begin();
}

Operation::~Operation()
{
    if (--g_depth == 0 && g_hold)
        g_hold->release();
}

namespace {
std::atomic<int> g_handedWork{0};
} // namespace

void beginHandedWork()
{
    g_handedWork.fetch_add(1);
}

void endHandedWork()
{
    g_handedWork.fetch_sub(1);
}

int handedWorkCount()
{
    return g_handedWork.load();
}

bool operationRunning()
{
    return g_depth > 0;
}

int heldInputCount()
{
    return g_hold ? g_hold->count() : 0;
}

Clock &clock()
{
    return g_clock ? *g_clock : g_systemClock;
}

void setClock(Clock *c)
{
    g_clock = c;
}

void Clock::yield(const char *point)
{
    Operation operation;
    doYield(point);
}

void Clock::waitPainting(int ms, const char *point)
{
    Operation operation;
    doWaitPainting(ms, point);
}

void Clock::waitPaintingUntil(const std::function<bool()> &done, int maxMs, const char *point)
{
    Operation operation;
    doWaitPaintingUntil(done, maxMs, point);
}

void SystemClock::doYield(const char *point)
{
    reachYieldPoint(point);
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

void SystemClock::doWaitPainting(int ms, const char *point)
{
    reachYieldPoint(point);
    if (ms <= 0) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void SystemClock::doWaitPaintingUntil(const std::function<bool()> &done, int maxMs, const char *point)
{
    if (done())
        return;
    reachYieldPoint(point);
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

} // namespace platform
