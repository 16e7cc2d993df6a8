/*
 * Records a running board to a real file through its context menu, then decodes that file to check
 * the number and size of its frames. A dialog hook answers the save dialog, a recorder catches the
 * message boxes, and the event loop is run by hand while the recording goes on. A second test
 * hands the recorder a .wav name directly and expects a refusal.
 */
#include "MediaDecode.h"
#include "MessageBoxRecorder.h"
#include "TestSupport.h"

#include "companion/DialogHook.h"
#include "control/Board.h"
#include "panel/Form1.h"
#include "record/Commands.h"
#include "record/LiveRecorder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QMenu>

namespace {

// The label must match exactly, down to the single "…" character; otherwise the result is null,
// which the caller has to check.
QAction *menuAction(Form1 &panel, const QString &text)
{
    for (QAction *action : panel.contextMenu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Sleeping would hold up the timers and events of this thread, so events are processed until the
// time is up.
void runFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(LiveRecording, TheMenuRecordsTheBoardAsShownUntilStopped)
{
    const QString folder = testsupport::tempFolder();
    const QString out = folder + QStringLiteral("/live.mp4");
    platform::MessageBoxRecorder messages;
    Board board;
    board.LoadSettings = {};
    board.start();
    board.panel().setZoom(2);
    record::installLiveRecording(board);
    QAction *start = menuAction(board.panel(), QStringLiteral("録画開始…"));
    QAction *stop = menuAction(board.panel(), QStringLiteral("録画停止"));
    ASSERT_NE(start, nullptr);
    ASSERT_NE(stop, nullptr);
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(stop->isEnabled());

    // The file dialog asks for a name to save under.
    companion::setDialogHook([&out](QDialog &dialog) {
        auto &files = static_cast<QFileDialog &>(dialog);
        EXPECT_EQ(files.acceptMode(), QFileDialog::AcceptSave);
        files.selectFile(out);
        // accept() is protected in QFileDialog but public in QDialog; being virtual, it still runs
        // the file dialog's own version.
        static_cast<QDialog &>(files).accept();
    });
    start->trigger();
    // The hook refers to a local variable, so it is taken out as soon as the dialog is done.
    companion::setDialogHook({});
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    runFor(300);
    // A zoom changed meanwhile keeps the file's size.
    board.panel().setZoom(1);
    runFor(300);
    stop->trigger();
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(stop->isEnabled());

    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("間に合わなかったフレーム: ")))
        << messages.texts().first().toStdString();
    const QList<QImage> frames = mediadecode::decodeFrames(out);
    // About 0.6 s at 60 frames per second, each the board at its zoom.
    EXPECT_GE(frames.size(), 20);
    ASSERT_FALSE(frames.isEmpty());
    // The zoom is back at 1 by now, so twice the size is what the board had when recording began.
    EXPECT_EQ(frames.first().size(), board.panel().size() * 2);
    EXPECT_EQ(frames.last().size(), frames.first().size());
}

TEST(LiveRecording, OnlyVideoFilesAreOffered)
{
    platform::MessageBoxRecorder messages;
    Board board;
    board.LoadSettings = {};
    board.start();
    record::LiveRecorder recorder(board);
    const QString out = testsupport::tempFolder() + QStringLiteral("/live.wav");
    EXPECT_FALSE(recorder.startRecordingTo(out));
    EXPECT_FALSE(recorder.isRecording());
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral(".mp4 か .mov")));
    // The name is refused before any file is created.
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
