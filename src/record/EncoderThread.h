#pragma once

#include "record/Output.h"

#include <QImage>
#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace record {

// Runs an Output on a worker thread: frames and sound are queued in their order and written there,
// so the board's thread only captures. The queue holds at most a few frames, so the memory stays
// flat however long the run.
class EncoderThread {
public:
    // Takes an Output that is already open.
    EncoderThread(std::unique_ptr<Output> output, int maxQueuedFrames);
    ~EncoderThread();
    EncoderThread(const EncoderThread &) = delete;
    EncoderThread &operator=(const EncoderThread &) = delete;

    // Queues a frame, waiting while the queue is full; false once the output failed.
    bool pushFrame(QImage frame, qint64 index);
    // Queues a frame unless the queue is full; false when it was not taken.
    bool tryPushFrame(QImage frame, qint64 index);
    // Queues sound; never waits (sound is small) and false once the output failed.
    bool pushSound(const float *samples, int frames);
    // Writes what is queued, then finishes the output; false with error() on failure.
    bool finish();
    // Drops the queue and the output's files.
    void discard();

    bool failed() const;
    QString error() const;

private:
    struct Item {
        QImage frame;
        qint64 index = 0;
        std::vector<float> sound;
    };
    void run();
    void stopWorker();

    std::unique_ptr<Output> m_output;
    const int m_maxFrames;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_space;
    std::deque<Item> m_queue;
    int m_queuedFrames = 0;
    bool m_closing = false;
    bool m_failed = false;
    QString m_error;
    std::thread m_worker;
};

} // namespace record
