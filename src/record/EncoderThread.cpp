/*
 * Moves the writing of an Output onto one worker thread, fed through a queue under m_lock. The
 * push functions add items and signal m_wake; run() takes them in order, writes them and signals
 * m_space, where pushFrame() waits while too many frames are pending. finish() and discard() join
 * the worker before they touch the output themselves, so one thread at a time uses it. After a
 * failed write, later pushes return false.
 */
#include "record/EncoderThread.h"

namespace record {

EncoderThread::EncoderThread(std::unique_ptr<Output> output, int maxQueuedFrames)
    : m_output(std::move(output))
    , m_maxFrames(std::max(1, maxQueuedFrames))
{
    m_worker = std::thread([this] { run(); });
}

EncoderThread::~EncoderThread()
{
    stopWorker();
    if (m_output)
        m_output->discard();
}

void EncoderThread::stopWorker()
{
    {
        // Set under the lock, or the worker could miss it between testing its condition and going
        // to sleep.
        std::lock_guard lock(m_lock);
        m_closing = true;
    }
    m_wake.notify_all();
    m_space.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void EncoderThread::run()
{
    for (;;) {
        Item item;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return m_closing || !m_queue.empty(); });
            // Closing alone does not end the loop: what is queued is still written first.
            if (m_queue.empty() || m_failed)
                return;
            item = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // A null image marks sound, so the frames pushed must not be null.
        const bool isFrame = !item.frame.isNull();
        const bool ok = isFrame ? m_output->writeFrame(item.frame, item.index)
                                : m_output->writeSound(item.sound.data(), int(item.sound.size() / kChannels));
        {
            std::lock_guard lock(m_lock);
            // Counted down after the write, so the frame being written still takes a place: with a
            // maximum of 6, five more can wait behind it.
            if (isFrame)
                --m_queuedFrames;
            if (!ok) {
                m_failed = true;
                m_error = m_output->error();
                m_queue.clear();
            }
        }
        m_space.notify_all();
    }
}

bool EncoderThread::pushFrame(QImage frame, qint64 index)
{
    std::unique_lock lock(m_lock);
    m_space.wait(lock, [this] { return m_failed || m_closing || m_queuedFrames < m_maxFrames; });
    if (m_failed || m_closing)
        return false;
    ++m_queuedFrames;
    m_queue.push_back({std::move(frame), index, {}});
    lock.unlock();
    m_wake.notify_one();
    return true;
}

bool EncoderThread::tryPushFrame(QImage frame, qint64 index)
{
    std::unique_lock lock(m_lock);
    if (m_failed || m_closing || m_queuedFrames >= m_maxFrames)
        return false;
    ++m_queuedFrames;
    m_queue.push_back({std::move(frame), index, {}});
    lock.unlock();
    m_wake.notify_one();
    return true;
}

bool EncoderThread::pushSound(const float *samples, int frames)
{
    std::unique_lock lock(m_lock);
    if (m_failed || m_closing)
        return false;
    m_queue.push_back({QImage(), 0, std::vector<float>(samples, samples + size_t(frames) * kChannels)});
    lock.unlock();
    m_wake.notify_one();
    return true;
}

bool EncoderThread::finish()
{
    stopWorker();
    if (!m_output)
        return false;
    bool ok = !m_failed;
    if (ok && !m_output->finish()) {
        ok = false;
        std::lock_guard lock(m_lock);
        m_failed = true;
        m_error = m_output->error();
    }
    if (!ok)
        m_output->discard();
    m_output.reset();
    return ok;
}

void EncoderThread::discard()
{
    {
        // Emptied first, since the worker would otherwise write all that is queued before it ends.
        std::lock_guard lock(m_lock);
        m_queue.clear();
    }
    stopWorker();
    if (m_output)
        m_output->discard();
    m_output.reset();
}

bool EncoderThread::failed() const
{
    std::lock_guard lock(m_lock);
    return m_failed;
}

QString EncoderThread::error() const
{
    std::lock_guard lock(m_lock);
    return m_error;
}

} // namespace record
