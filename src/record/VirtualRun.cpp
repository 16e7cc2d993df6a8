/*
 * Plays a scripted run on a clock of its own, so the result does not depend on how fast the
 * machine draws or encodes. play() installs the object as the platform clock and as an event
 * filter, then steps m_now one millisecond at a time through tick(). Each step delivers the frames
 * and sound of the current millisecond, moves time on, posts due key presses and fires due timers.
 * When the board's code waits through the clock, the waiting methods call tick() themselves, so
 * capture goes on inside a wait.
 */
#include "record/VirtualRun.h"

#include "control/Board.h"
#include "control/frmCtl.h"
#include "panel/Form1.h"
#include "sound/Mixer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QThread>
#include <QTimerEvent>

namespace record {

namespace {
constexpr int kFramesPerMs = 48; // 48 kHz
} // namespace

// Returns straight, not premultiplied, alpha, the format the video writer checks for.
QImage panelPicture(QWidget &panel)
{
    QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    panel.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    const QRegion outline = panel.mask();
    // An empty mask means the panel has none and the whole rectangle counts; otherwise everything
    // outside the outline is made transparent.
    if (!outline.isEmpty()) {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setClipRegion(QRegion(image.rect()).subtracted(outline));
        p.fillRect(image.rect(), Qt::transparent);
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

VirtualRun::VirtualRun(Board &board, sound::Mixer &mixer, const run::Run &run, Capture &capture,
                       Settings settings)
    : m_board(board)
    , m_mixer(mixer)
    , m_run(run)
    , m_capture(capture)
    , m_settings(settings)
    , m_start(QDate::currentDate(), QTime(0, 0))
    , m_block(size_t(kFramesPerMs) * 2)
{
    // A negative m_end means the end is still open, to be set by checkQuiet().
    if (m_run.endMs)
        m_end = *m_run.endMs;
}

VirtualRun::~VirtualRun()
{
    // m_previous is set only while play() is under way, so this restores the clock only if play()
    // was left before its own clean-up.
    if (m_previous != nullptr) {
        qApp->removeEventFilter(this);
        platform::setClock(m_previous);
    }
}

// An estimate while the end is open: with the last press at 5000 ms it gives 6000, and with no
// presses 1000.
qint64 VirtualRun::plannedMs() const
{
    if (m_end >= 0)
        return m_end;
    return m_run.presses.isEmpty() ? 1000 : m_run.presses.last().atMs + 1000;
}

bool VirtualRun::play(const std::atomic<bool> *cancel)
{
    m_cancel = cancel;
    m_previous = &platform::clock();
    // Clock and filter are in place before the first press, so even the first operation runs on
    // the run's time.
    platform::setClock(this);
    qApp->installEventFilter(this);
    // The presses at 0 ms come before the first frame and the first sound.
    pressDue();
    QCoreApplication::processEvents();
    waitHandedWork();
    while (!over()) {
        tick(true, QEventLoop::AllEvents);
        checkQuiet();
    }
    // The last millisecond's frames and sound.
    if (!m_stopped)
        finishMillisecond();
    qApp->removeEventFilter(this);
    platform::setClock(m_previous);
    m_previous = nullptr;
    return !m_stopped;
}

// Sets an open end one second after the presses are used up and nothing is running, held, handed
// out or sounding. Quiet at 4200 ms gives an end of 5200, and once set it does not move.
void VirtualRun::checkQuiet()
{
    if (m_end >= 0 || m_nextPress < m_run.presses.size())
        return;
    if (platform::operationRunning() || platform::heldInputCount() > 0 || platform::handedWorkCount() > 0 ||
        !m_mixer.idle())
        return;
    m_end = m_now + 1000;
}

void VirtualRun::tick(bool events, QEventLoop::ProcessEventsFlags flags)
{
    if (m_cancel != nullptr && m_cancel->load())
        m_stopped = true;
    if (over())
        return;
    // Timers are looked up before time moves, so one of 16 ms started at 100 is due at 116. The
    // picture and sound of the old millisecond are also taken before the step.
    refreshTimers();
    finishMillisecond();
    if (over())
        return;
    ++m_now;
    // Without events the board's thread is treated as blocked: time, frames and sound go on, but
    // no press, timer or event is handled.
    if (events) {
        pressDue();
        fireTimers();
        QCoreApplication::processEvents(flags);
    }
    waitHandedWork();
    if (onProgress && m_now % 100 == 0)
        onProgress();
}

void VirtualRun::finishMillisecond()
{
    // Frames are due at floor(k * 1000 / fps) ms, up to the end.
    const int fps = m_settings.fps;
    if (m_settings.video) {
        for (;;) {
            // At 60 fps the frames fall at 0, 16, 33 and 50 ms. The end is exclusive, so a run
            // ending at 50 has three.
            const qint64 due = m_nextFrame * 1000 / fps;
            if (due > m_now || (m_end >= 0 && due >= m_end))
                break;
            const QImage picture = panelPicture(m_board.panel());
            if (onFrame)
                onFrame(m_nextFrame, picture);
            if (!m_capture.frame(m_nextFrame, picture)) {
                m_stopped = true;
                return;
            }
            ++m_nextFrame;
        }
    }
    // The sound of this millisecond, once.
    if (m_mixedMs > m_now || (m_end >= 0 && m_mixedMs >= m_end))
        return;
    // Waits in real time while the run's time stands still, so a slow mixer source delays the work
    // but leaves no hole in the sound.
    while (!m_mixer.readyToMix(kFramesPerMs)) {
        if (m_cancel != nullptr && m_cancel->load()) {
            m_stopped = true;
            return;
        }
        QThread::usleep(200);
    }
    m_mixer.mix(m_block.data(), kFramesPerMs);
    ++m_mixedMs;
    if (!m_capture.sound(m_block.data(), kFramesPerMs))
        m_stopped = true;
}

// Expects the presses in order of time, since it stops at the first one still to come. Events are
// posted, so the board handles them at the next event processing; Qt deletes them afterwards.
void VirtualRun::pressDue()
{
    QWidget *target = &m_board.control();
    while (m_nextPress < m_run.presses.size() && m_run.presses.at(m_nextPress).atMs <= m_now) {
        for (int key : m_run.presses.at(m_nextPress).keys) {
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
        }
        ++m_nextPress;
    }
}

// Gives each active timer under the two windows a due time on the run's clock. A restarted timer
// has a new id and is counted afresh; an interval of 0 is treated as 1 ms.
void VirtualRun::refreshTimers()
{
    m_timerList.clear();
    for (QWidget *window :
         {static_cast<QWidget *>(&m_board.panel()), static_cast<QWidget *>(&m_board.control())}) {
        for (QTimer *timer : window->findChildren<QTimer *>()) {
            if (!timer->isActive()) {
                m_timers.remove(timer);
                continue;
            }
            auto it = m_timers.find(timer);
            if (it == m_timers.end() || it->id != timer->timerId())
                m_timers.insert(timer, {timer->timerId(), m_now + std::max(1, timer->interval())});
            m_timerList.emplace_back(timer);
        }
    }
}

void VirtualRun::fireTimers()
{
    for (const QPointer<QTimer> &timer : m_timerList) {
        if (!timer || !timer->isActive())
            continue;
        auto it = m_timers.find(timer.data());
        if (it == m_timers.end() || it->id != timer->timerId() || it->due > m_now)
            continue;
        const int id = it->id;
        m_firing = true;
        QTimerEvent event(id);
        QCoreApplication::sendEvent(timer.data(), &event);
        m_firing = false;
        if (!timer)
            continue;
        it = m_timers.find(timer.data());
        if (it != m_timers.end() && timer->isActive() && timer->timerId() == id)
            it->due += std::max(1, timer->interval());
    }
}

// Holds the run's time still until handed-out work is done, so it takes no time in the recording.
// Events are processed meanwhile so that results posted back can arrive.
void VirtualRun::waitHandedWork()
{
    while (platform::handedWorkCount() > 0) {
        if (m_cancel != nullptr && m_cancel->load()) {
            m_stopped = true;
            return;
        }
        QThread::usleep(200);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

// Swallows real timer events unless fireTimers() is sending one. The parents searched here must
// cover the same timers as refreshTimers(), or a timer would be blocked and never fired.
bool VirtualRun::eventFilter(QObject *watched, QEvent *event)
{
    // The board's timers run on the run's time only.
    if (event->type() != QEvent::Timer || m_firing)
        return false;
    auto *timer = qobject_cast<QTimer *>(watched);
    if (timer == nullptr)
        return false;
    for (QObject *o = timer->parent(); o != nullptr; o = o->parent()) {
        if (o == &m_board.panel() || o == &m_board.control())
            return true;
    }
    return false;
}

// Passes run time with events off, as a blocking sleep would.
void VirtualRun::sleep(int ms)
{
    for (int i = 0; i < ms && !over(); ++i)
        tick(false, QEventLoop::AllEvents);
}

void VirtualRun::doYield(const char *point)
{
    platform::reachYieldPoint(point);
    QCoreApplication::processEvents();
}

void VirtualRun::doWaitPainting(int ms, const char *point)
{
    platform::reachYieldPoint(point);
    // A wait of zero handles the pending events once and takes no run time.
    if (ms <= 0) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    for (int i = 0; i < ms && !over(); ++i)
        tick(true, QEventLoop::ExcludeUserInputEvents);
}

// A negative maxMs means no limit. The condition is tested before each millisecond, and if it
// holds at the start neither the yield point nor the clock is touched.
void VirtualRun::doWaitPaintingUntil(const std::function<bool()> &done, int maxMs, const char *point)
{
    if (done())
        return;
    platform::reachYieldPoint(point);
    for (int waited = 0; !over() && !done() && (maxMs < 0 || waited < maxMs); ++waited)
        tick(true, QEventLoop::ExcludeUserInputEvents);
}

} // namespace record
