/*
 * Turns the running board into a video file by polling a wall clock and handing each picture, with
 * its frame number, to an encoder thread. Starting opens the output, builds the encoder, hooks the
 * mixer's tap to it and sets the timer going; captureDue() then works out from the clock which
 * frames are owed. Stopping undoes this in reverse: timer, tap, then the encoder's finish. The
 * existence of m_encoder is the recording state itself, so the menu actions must be refreshed
 * whenever it is made or reset.
 */
#include "record/LiveRecorder.h"

#include "companion/DialogHook.h"
#include "control/Board.h"
#include "panel/Form1.h"
#include "platform/MessageBox.h"
#include "record/Commands.h"
#include "record/VirtualRun.h"
#include "sound/Mixer.h"
#include "sound/mdlSndAPI.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>

namespace record {

LiveRecorder::LiveRecorder(Board &board)
    : QObject(&board.panel())
    , m_board(board)
{
    // Without a context menu the action pointers stay null, which updateActions() allows for, and
    // recording can still be driven through the public methods.
    QMenu *menu = board.panel().contextMenu();
    if (menu != nullptr) {
        m_separator = menu->addSeparator();
        m_startAction = menu->addAction(QStringLiteral("録画開始…"));
        m_stopAction = menu->addAction(QStringLiteral("録画停止"));
        connect(m_startAction, &QAction::triggered, this, [this] { startRecording(); });
        connect(m_stopAction, &QAction::triggered, this, [this] { stopRecording(); });
    }
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LiveRecorder::captureDue);
    updateActions();
}

LiveRecorder::~LiveRecorder()
{
    // A recording still running at destruction is thrown away, not finished. The tap goes first
    // because its lambda holds a bare pointer to the encoder.
    if (m_encoder) {
        m_board.sound().mixer().setTap({});
        m_encoder->discard();
    }
}

void LiveRecorder::updateActions()
{
    if (m_startAction)
        m_startAction->setEnabled(!isRecording());
    if (m_stopAction)
        m_stopAction->setEnabled(isRecording());
}

bool LiveRecorder::startRecording()
{
    if (isRecording())
        return false;
    QFileDialog dialog(&m_board.panel(), QStringLiteral("録画の保存先"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(
        {QStringLiteral("MP4 動画 (*.mp4)"), QStringLiteral("透過つき QuickTime 動画 (*.mov)")});
    dialog.setDefaultSuffix(QStringLiteral("mp4"));
    if (const companion::DialogHook &hook = companion::dialogHook())
        hook(dialog);
    else
        dialog.exec();
    // The result is read from the dialog itself, so a hook that answers in place of exec() has to
    // leave the dialog accepted with a file selected.
    if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    return startRecordingTo(dialog.selectedFiles().first());
}

bool LiveRecorder::startRecordingTo(const QString &path)
{
    // Tested again because this can be called directly, and because the dialog runs an event loop
    // in which another recording could have begun.
    if (isRecording())
        return false;
    OutputKind kind;
    QString why;
    // kind is set only when outputKindOf() succeeds, so the order of these tests matters.
    if (!outputKindOf(path, &kind, &why) || (kind != OutputKind::Mp4 && kind != OutputKind::Mov)) {
        platform::messageBox(&m_board.panel(),
                             QStringLiteral("録画は .mp4 か .mov のファイルに書きます。\n%1").arg(path),
                             QString(), platform::MsgIcon::Warning);
        return false;
    }
    std::unique_ptr<Output> output = makeOutput(path, kind);
    // The output is opened before any member changes, so a failure leaves the recorder as it was.
    if (!output->open(m_board.panel().size(), kFps)) {
        platform::messageBox(&m_board.panel(),
                             QStringLiteral("録画を始められません。\n%1\n%2").arg(path, output->error()),
                             QString(), platform::MsgIcon::Critical);
        return false;
    }
    m_path = path;
    m_size = m_board.panel().size();
    // A fifth of a second of frames queued: a frame that finds the queue full is late.
    m_encoder = std::make_unique<EncoderThread>(std::move(output), kFps / 5);
    m_frames = 0;
    m_late = 0;
    m_held = 0;
    m_nextFrame = 0;
    EncoderThread *encoder = m_encoder.get();
    m_board.sound().mixer().setTap(
        [encoder](const float *samples, int frames) { encoder->pushSound(samples, frames); });
    m_clock.start();
    // The timer only polls: frame numbers come from m_clock, so an uneven 4 ms tick delays a
    // capture slightly but causes no drift. The direct call after it takes frame 0 at once.
    m_timer.start(4);
    captureDue();
    updateActions();
    return true;
}

void LiveRecorder::captureDue()
{
    if (!m_encoder)
        return;
    const qint64 due = m_clock.elapsed() * kFps / 1000;
    if (due < m_nextFrame)
        return;
    // Frames whose time passed while the board's thread was busy (a name being drawn) showed
    // what the screen showed meanwhile: the board as it is now, which nothing repainted since.
    QImage picture = panelPicture(m_board.panel());
    // A zoom changed while recording keeps the file's size: the board is drawn to it.
    if (picture.size() != m_size)
        picture = picture.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_ARGB32);
    // One picture fills every frame owed. With m_nextFrame at 3 and 100 ms elapsed, due is 100 *
    // 60 / 1000 = 6: frames 3, 4 and 5 count as held and 6 as current.
    for (qint64 k = m_nextFrame; k <= due; ++k) {
        if (k < due)
            ++m_held;
        // A frame the encoder has no room for is late: counted, never dropped silently.
        if (m_encoder->tryPushFrame(picture, k))
            ++m_frames;
        else
            ++m_late;
    }
    // Late frames are passed over as well, so their numbers stay missing from the file and later
    // pictures keep their proper times.
    m_nextFrame = due + 1;
}

bool LiveRecorder::stopRecording()
{
    if (!m_encoder)
        return false;
    m_timer.stop();
    m_board.sound().mixer().setTap({});
    const bool ok = m_encoder->finish();
    // The error text is copied out before the encoder that holds it is destroyed.
    const QString error = m_encoder->error();
    m_encoder.reset();
    updateActions();
    if (ok) {
        m_report =
            QStringLiteral("録画を保存しました。\n%1\n%2 フレーム（%3 秒）、間に合わなかったフレーム: %4")
                .arg(m_path)
                .arg(m_frames)
                .arg(double(m_nextFrame) / kFps, 0, 'f', 1)
                .arg(m_late);
        if (m_held > 0)
            m_report += QStringLiteral("\n盤面が描画中で前の絵のままのフレーム: %1").arg(m_held);
        platform::messageBox(&m_board.panel(), m_report, QString(),
                             m_late > 0 ? platform::MsgIcon::Warning : platform::MsgIcon::Information);
    } else {
        m_report = QStringLiteral("録画を保存できませんでした。\n%1\n%2").arg(m_path, error);
        platform::messageBox(&m_board.panel(), m_report, QString(), platform::MsgIcon::Critical);
    }
    return ok;
}

void installLiveRecording(Board &board)
{
    // The board's panel is the QObject parent and deletes the recorder, so the pointer need not be
    // kept.
    new LiveRecorder(board);
}

} // namespace record
