// Saving and loading the settings file with a started board, and the bytes alone.
#include "control/Board.h"
#include "control/SettingsIo.h"
#include "control/frmCtl.h"
#include "panel/Form1.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "optionsdialog/frmOption.h"
#include "settingsfile/mdlIniIoEx.h"
#include "widgets/M_Degit.h"
#include "MessageBoxRecorder.h"
#include "PanelWidgets.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// A board whose options are those of a typical operator: folders and sounds with Japanese
// names, changed colours and lists, per-cell settings.
struct TypicalBoard {
    TypicalBoard()
    {
        // Set before the board starts, so that paths worked out from the program's own place lead
        // into the temporary folder.
        platform::setProgramPathOverride(dir.path() + QStringLiteral("/miratos"));
        board.start();
        frmOption &o = board.optionsDialog();
        o.Text2[0]->setText(QStringLiteral("/home/運転士/運賃データ"));
        o.Text2[1]->setText(QStringLiteral("/home/運転士/案内データ"));
        // Index 2 is left out, so that sound keeps what the started board gave it; %1 becomes the
        // index, so k = 3 names チャイム3.wav.
        for (int k : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10})
            o.txtSelectSound[k]->setText(QStringLiteral("/home/運転士/音/チャイム%1.wav").arg(k));
        o.Command8[2]->setBackColor(0x0000FF00);
        o.Combo3->setCurrentIndex(1);
        o.Combo6->setCurrentIndex(2);
        o.Check3[0]->setChecked(true);
        // As the dialog's "OK" leaves them.
        o.GetOptionInfo(board.optionValues());
        board.control().setHScrollValue(0, 40);
        // Cells count from 1 here; n % 3 spreads the values 1, 2, 0 in turn, so cell 3 gets 0 and
        // cell 23 gets 2.
        for (int n = 1; n <= 23; ++n)
            testsupport::widgets(board.panel())
                .Degit[static_cast<size_t>(n)]
                ->setFillZero(static_cast<qint16>(n % 3));
        // Leaves a complete file on disk, which BM_LoadSettings then reads.
        mdlIniIoEx::SaveSettings(board);
    }

    // The order of the members matters: the folder and the recorder are made before the board and
    // destroyed after it, so both are there through its whole life.
    QTemporaryDir dir;
    platform::MessageBoxRecorder messages;
    Board board;
};

// Looks only after the timed loop and gives the first message as the error; messages from the
// setup in TypicalBoard count too.
void reportMessages(benchmark::State &state, const platform::MessageBoxRecorder &messages)
{
    if (!messages.entries().isEmpty())
        state.SkipWithError(messages.entries().front().text.toStdString().c_str());
}

void BM_SaveSettings(benchmark::State &state)
{
    TypicalBoard t;
    for (auto _ : state)
        mdlIniIoEx::SaveSettings(t.board);
    reportMessages(state, t.messages);
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMillisecond);

void BM_LoadSettings(benchmark::State &state)
{
    TypicalBoard t;
    for (auto _ : state)
        mdlIniIoEx::LoadSettings(t.board);
    reportMessages(state, t.messages);
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMillisecond);

void BM_EncodeRecords(benchmark::State &state)
{
    TypicalBoard t;
    const mdlIniIoEx::SettingsRecords records = t.board.optionValues();
    for (auto _ : state)
        benchmark::DoNotOptimize(mdlIniIoEx::encodeRecords(records));
}
BENCHMARK(BM_EncodeRecords)->Unit(benchmark::kMicrosecond);

void BM_DecodeRecords(benchmark::State &state)
{
    TypicalBoard t;
    const QByteArray bytes = mdlIniIoEx::encodeRecords(t.board.optionValues());
    for (auto _ : state) {
        // Fresh records each time, so nothing carries over from the previous decode; making them
        // is part of the measured time.
        mdlIniIoEx::SettingsRecords records;
        mdlIniIoEx::decodeRecords(bytes, records);
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(BM_DecodeRecords)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // The final 0 keeps a value already in the environment, so another platform can be chosen from
    // outside. QApplication reads it when constructed, so it must be set first.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    QApplication app(argc, argv);
    Board::prepareApplication(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
