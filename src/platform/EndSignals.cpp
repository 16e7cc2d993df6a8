#include "platform/EndSignals.h"

#include "platform/Time.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe between the handlers and the event loop, and the signal that asked first; the only
// state a handler touches (async-signal-safe: write and an atomic store).
int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_signal = 0;
struct sigaction g_previous[std::size(kSignals)];
int g_last = 0; // the signal that finish() raises again

void onSignal(int signo)
{
    const int saved = errno;
    if (g_signal == 0)
        g_signal = signo;
    const char byte = static_cast<char>(signo);
    // A full pipe already holds a wake-up; losing this byte loses nothing.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

QElapsedTimer &monotonic()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer;
}

} // namespace

EndSignals::EndSignals(std::function<void()> end, QObject *parent)
    : QObject(parent)
    , m_end(std::move(end))
{
    Q_ASSERT(g_pipe[0] < 0);
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    g_signal = 0;
    g_last = 0;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (const int s : kSignals)
        sigaddset(&action.sa_mask, s);
    // Interrupted system calls go on; a signal never makes a read or a write fail.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
}

EndSignals::~EndSignals()
{
    if (g_pipe[0] < 0)
        return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void EndSignals::readPipe()
{
    char bytes[64];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    if (m_received != 0 || g_signal == 0)
        return;
    m_received = g_signal;
    g_last = m_received;
    m_firstTryMs = monotonic().elapsed();
    runEnd();
}

void EndSignals::runEnd()
{
    if (m_ending)
        return;
    // A route setting or a step that yields is let finish, as held input would be.
    if (operationRunning() && monotonic().elapsed() - m_firstTryMs < kOperationWaitMs) {
        QTimer::singleShot(20, this, &EndSignals::runEnd);
        return;
    }
    m_ending = true;
    if (m_end)
        m_end();
}

int EndSignals::finish(int status)
{
    if (g_last == 0)
        return status;
    const int signo = g_last;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signo, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signo);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signo);
    return 128 + signo;
}

} // namespace platform
