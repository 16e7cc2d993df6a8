#pragma once

#include "record/EncoderThread.h"

#include <QAction>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <memory>

class Board;
class QAction;

namespace record {

// Records the display panel as shown, at its zoom, and the program's own sound, to an ".mp4" or
// ".mov" file, from "録画開始…" to "録画停止" of the panel's context menu. Frames are taken at
// 60 per second on the board's thread and encoded on a worker thread; the sound is taken from the
// mixer as the audio output pulls it. A frame that cannot be queued in time (the encoder is
// behind) is counted, and the count is shown when the recording stops; frames whose time passed
// while the board's thread was busy hold the picture taken right after, and are counted apart.
class LiveRecorder : public QObject {
    Q_OBJECT
public:
    static constexpr int kFps = 60;

    explicit LiveRecorder(Board &board);
    ~LiveRecorder() override;

    QAction *startAction() const { return m_startAction; }
    QAction *stopAction() const { return m_stopAction; }

    // Asks for the file and starts; false when cancelled or the file cannot be made (a message
    // says why).
    bool startRecording();
    // Starts recording to path without asking.
    bool startRecordingTo(const QString &path);
    // Stops, finishes the file and shows what was recorded; false when the file could not be made.
    bool stopRecording();
    bool isRecording() const { return m_encoder != nullptr; }

    qint64 framesRecorded() const { return m_frames; }
    qint64 framesLate() const { return m_late; }
    // Frames whose time passed while the board's thread was busy: they hold the picture taken
    // right after (what the screen still showed).
    qint64 framesHeld() const { return m_held; }
    // The message shown at the last stop.
    const QString &lastReport() const { return m_report; }

private:
    void captureDue();
    void updateActions();

    Board &m_board;
    QPointer<QAction> m_startAction;
    QPointer<QAction> m_stopAction;
    QPointer<QAction> m_separator;
    std::unique_ptr<EncoderThread> m_encoder;
    QString m_path;
    QSize m_size;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_nextFrame = 0;
    qint64 m_frames = 0;
    qint64 m_late = 0;
    qint64 m_held = 0;
    QString m_report;
};

} // namespace record
