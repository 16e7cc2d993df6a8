#include "control/SettingsIo.h"

#include "control/Board.h"
#include "control/frmCtl.h"
#include "panel/Form1.h"
#include "platform/Failure.h"
#include "platform/MessageBox.h"
#include "platform/OwnFiles.h"
#include "settings/DemoSettings.h"
#include "settings/frmOption.h"
#include "settings/mdlIniIoEx.h"
#include "widgets/ChimeiCtl_DX.h"
#include "widgets/M_Degit.h"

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
        Form1 &panel = board.panel();
        cellCount = kDegitCellCount;
        for (int n = 1; n <= kDegitCellCount; ++n) {
            DegitCellInfo &entry = degitCellInfo[n];
            entry.ZeroMode = panel.Degit[static_cast<size_t>(n)]->ZeroMode();
            entry.Shift = panel.Degit[static_cast<size_t>(n)]->Shift();
            entry.FillZero = panel.Degit[static_cast<size_t>(n)]->FillZero();
        }

        board.options().GetOptionInfo();
        board.control().GetCtrlDataInfo();
        panel.GetFormInfo();

        saveRecordsFile(path, stagedRecords());
    });
    if (failure)
        showFailure(*failure, path);
}

void LoadSettings(Board &board)
{
    const QString path = platform::ownFileToRead(QStringLiteral(".in4"));
    const auto failure = failureOf([&board, &path] {
        // What was read before a failure stays in the records.
        SettingsRecords records = stagedRecords();
        try {
            if (!useInstalledDemo(path, records))
                loadRecordsFile(path, records);
        } catch (...) {
            stageRecords(records);
            throw;
        }
        stageRecords(records);

        Form1 &panel = board.panel();
        for (int n = 1; n <= kDegitCellCount; ++n) {
            M_Degit *cell = panel.Degit[static_cast<size_t>(n)];
            const DegitCellInfo &entry = degitCellInfo[n];
            cell->setZeroMode(entry.ZeroMode);
            cell->setShift(entry.Shift);
            cell->setFillZero(entry.FillZero);
            cell->setBackColor(static_cast<quint32>(degitInfo.DegitBackColor));
            cell->setBaseForeColor(static_cast<quint32>(degitInfo.DegitBaseColor));
            cell->setDegitForeColor(static_cast<quint32>(degitInfo.DegitLitColor));
            cell->setValue(QStringLiteral(" "));
        }

        for (M_Degit *clock : panel.TimeDegit) {
            clock->setBackColor(static_cast<quint32>(degitInfo.DegitBackColor));
            clock->setBaseForeColor(static_cast<quint32>(degitInfo.DegitBaseColor));
            clock->setDegitForeColor(static_cast<quint32>(degitInfo.DegitLitColor));
        }

        // The name's own face and weight come with the dialog's values at the end.
        ChimeiCtl_DX *chimei = panel.ChimeiCtl;
        chimei->setBackColor(static_cast<quint32>(chimeiInfo.ChimeiBackColor));
        chimei->setForeColor(static_cast<quint32>(chimeiInfo.ChimeiForeColor));
        chimei->setTsugiwaMode(chimeiInfo.TsugiwaModeIndex);
        chimei->setTsugiwaColor(static_cast<quint32>(chimeiInfo.TsugiwaColorValue));
        chimei->setTsugiwaBold(chimeiInfo.TsugiwaBoldCheck != 0);
        chimei->setTsugiwaFontMode(chimeiInfo.TsugiwaFontIndex);

        board.options().SetOptionInfo();
        board.control().SetCtrlDataInfo();
        panel.SetFormInfo();
        board.options().SetProp();
    });
    // A file that is not there (or cannot be named) leaves the defaults without a word.
    if (failure && failure->code() != platform::FileNotFound &&
        failure->code() != platform::BadFileNameOrNumber)
        showFailure(*failure, path);
}

} // namespace mdlIniIoEx
