#include "control/SettingsIo.h"

#include "control/Board.h"
#include "control/SetProp.h"
#include "control/frmCtl.h"
#include "panel/Form1.h"
#include "platform/Failure.h"
#include "platform/MessageBox.h"
#include "platform/OwnFiles.h"
#include "settingsfile/DemoSettings.h"
#include "optionsdialog/frmOption.h"
#include "settingsfile/Records.h"
#include "settingsfile/TakeOptions.h"
#include "settingsfile/mdlIniIoEx.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <functional>
#include <new>
#include <optional>

namespace mdlIniIoEx {

namespace {

// The message names the file, so that the user knows which one could not be read or written.
void showFailure(const platform::Failure &failure, const QString &path)
{
    platform::messageBox(
        nullptr, failureMessage(failure) + QStringLiteral("\r\nファイル:") + QDir::toNativeSeparators(path),
        QString(), platform::MsgIcon::None, platform::MsgButtons::Ok);
}

// An installed program started for the first time (no settings file anywhere) begins with the
// demo's settings, pointing at the demo data installed with it.
bool useInstalledDemo(const QString &path, SettingsRecords &records)
{
    const QString data = platform::installedDataFolder();
    if (data.isEmpty() || QFileInfo::exists(path))
        return false;
    QScreen *screen = QGuiApplication::primaryScreen();
    records = demoRecords(data, screen ? screen->geometry() : QRect());
    return true;
}

// Runs body and hands back the failure that ended it, if any: every failure counts, not only
// those of our own type.
std::optional<platform::Failure> failureOf(const std::function<void()> &body)
{
    try {
        body();
    } catch (const platform::Failure &failure) {
        return failure;
    } catch (const std::bad_alloc &) {
        return platform::Failure(platform::OutOfMemory);
    } catch (const std::exception &) {
        return platform::Failure(platform::InternalFailure);
    }
    return std::nullopt;
}

} // namespace

void SaveSettings(Board &board)
{
    const QString path = settingsPath();
    const auto failure = failureOf([&board, &path] {
        Options &options = board.optionValues();
        Form1 &panel = board.panel();
        options.cellCount = kDegitCellCount;
        panel.storeCells(options);

        // Blocks 1-6 are the options as the dialog left them; the windows give their own.
        board.control().GetCtrlDataInfo();
        panel.GetFormInfo(options.formInfo);

        saveRecordsFile(path, options, panel.boardView());
    });
    if (failure)
        showFailure(*failure, path);
}

namespace {

// The blocks no dialog edits, which a load takes as read: the control panel's and display panel's
// state, the custom colours, the cell count and the cells.
void takeWindowBlocks(Options &options, const Options &read)
{
    options.ctrlDataInfo = read.ctrlDataInfo;
    options.formInfo = read.formInfo;
    options.custColors = read.custColors;
    options.cellCount = read.cellCount;
    options.degitCellInfo = read.degitCellInfo;
}

void loadSettings(Board &board, const QString &path, bool mayUseDemo)
{
    const auto failure = failureOf([&board, &path, mayUseDemo] {
        Options &options = board.optionValues();
        // What was read before a failure stays; the dialog's blocks are taken as its controls
        // would hold them.
        Options read = options;
        BoardView view;
        try {
            if (!mayUseDemo || !useInstalledDemo(path, read))
                loadRecordsFile(path, read, &view);
        } catch (...) {
            takeWindowBlocks(options, read);
            throw;
        }
        takeWindowBlocks(options, read);

        Form1 &panel = board.panel();
        // The cells' own settings, the colours, every cell blank; the name's colours and prefix.
        panel.applyReadCells(read);

        // The dialog's blocks, as its controls would hold them, with the steps between them; the
        // dialog, when it is there, shows what was taken, also when a field was refused.
        frmCtl &control = board.control();
        try {
            settingsfields::takeDialogBlocks(
                options, read,
                {.reapplyBacklight = [&control] { control.Option4_Click(control.selectedBacklight()); },
                 .reloadPlugin = [&board](const QString &plugin) { board.reloadPlugin(plugin); }});
        } catch (...) {
            if (board.hasOptionsDialog())
                board.optionsDialog().loadValue();
            throw;
        }
        board.noteLoadedTexts();
        board.control().SetCtrlDataInfo();
        panel.setBoardView(view);
        panel.SetFormInfo(options.formInfo);
        SetProp(panel, options, control);
    });
    // A file that is not there (or cannot be named) leaves the defaults without a word.
    if (failure && failure->code() != platform::FileNotFound &&
        failure->code() != platform::BadFileNameOrNumber)
        showFailure(*failure, path);
}

} // namespace

void LoadSettings(Board &board)
{
    loadSettings(board, platform::ownFileToRead(QStringLiteral(".in4")), true);
}

void LoadSettingsFrom(Board &board, const QString &path)
{
    loadSettings(board, path, false);
}

} // namespace mdlIniIoEx
