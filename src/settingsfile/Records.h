#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// The records of the settings file, one per block, in file order; together they make the Options
// value. Field order and types are the file's: qint16 "Integer", qint32 "Long", QString a
// length-prefixed code page 932 text. Option fields keep the forms of their controls (check 0/1/2,
// option -1/0, list position with -1 for none). Defaults are what a first save writes when nothing
// was changed. The field tables of settingsfile/Fields.h list every field once.

// The board's backlight modes, numbered as the control panel's switch and the per-mode options of
// block 2 number them.
enum Backlight : int { BacklightOff = 0, BacklightOn1 = 1, BacklightOn2 = 2 };

// Block 1: data folders.
struct FolderInfo {
    QString FareDataFolder;
    QString TapeDataFolder;

    bool operator==(const FolderInfo &) const = default;
};

// Block 2: ticket-number labels and panel pictures.
struct PanelInfo {
    qint16 AutoSeiriNum = 1;
    qint32 SeiriNumColorOff = 0x00FFFFFF;
    qint32 SeiriNumColorOn1 = 0x00C0FFC0;
    qint32 SeiriNumColorOn2 = 0x00C0FFC0;
    qint16 SeiriNumStyle = 0;
    qint16 SeiriNumZero = 0;
    qint16 PanelAuto = -1;
    qint16 PanelEach = 0;
    qint16 PanelOffBuiltin = -1;
    qint16 PanelOffUser = 0;
    qint16 PanelOn1Builtin = -1;
    qint16 PanelOn1User = 0;
    qint16 PanelOn2Builtin = -1;
    qint16 PanelOn2User = 0;
    QString PanelOffFile;
    QString PanelOn1File;
    QString PanelOn2File;

    bool operator==(const PanelInfo &) const = default;
};

// Block 3: digit-cell colours and information digits.
struct DegitInfo {
    qint32 DegitBackColor = 0x00808080;
    qint32 DegitBaseColor = 0x00969696;
    qint32 DegitLitColor = 0x0072D2F8;
    qint16 InfoStopShow = 0;
    qint16 InfoStopCell = 0;
    qint16 InfoStopFromZero = 0;
    qint16 InfoSeiriShow = 0;
    qint16 InfoSeiriCell = 0;
    qint16 InfoKeitouShow = 0;
    qint16 InfoKeitouCell = 0;
    qint16 InfoColumnShow = 0;
    qint16 InfoColumnIndex = 0;
    qint16 InfoColumnCell = 0;

    bool operator==(const DegitInfo &) const = default;
};

// Block 4: stop-name display.
struct ChimeiInfo {
    qint32 ChimeiBackColor = 0x00808080;
    qint32 ChimeiForeColor = 0x0000FFFF;
    qint16 ChimeiFontMode = -1;
    qint16 ChimeiBold = 0;
    qint16 TsugiwaModeIndex = -1;
    qint32 TsugiwaColorValue = 0x0000FFFF;
    qint16 TsugiwaFontIndex = -1;
    qint16 TsugiwaBoldCheck = 0;

    bool operator==(const ChimeiInfo &) const = default;
};

// Block 5: sounds.
struct SoundInfo {
    QString SndKeitou;
    QString SndReset;
    qint16 StepSndAlways = -1;
    qint16 StepSndByColumn = 0;
    qint16 StepSndSync = 0;
    qint16 StepSndAsync = -1;
    QString StepSnd;
    qint16 StepSndColumn = 0;
    QString StepSnd1;
    QString StepSnd2;
    QString StepSnd3;
    qint16 TapeSndAlways = -1;
    qint16 TapeSndByFlag = 0;
    qint16 TapeSndSync = -1;
    qint16 TapeSndAsync = 0;
    QString TapeSnd;
    QString TapeSnd1;
    QString TapeSnd2;
    QString TapeSnd3;

    bool operator==(const SoundInfo &) const = default;
};

// Block 6: ticket preview. FixedDate is empty here; the board puts the day it starts on
// ("yyyy/mm/dd") into its value (a dialog standing alone the day it is made), until a load or the
// user replaces it.
struct SeirikenInfo {
    qint16 UseSeiriPrev = 0;
    QString SeiriPlgFile;
    qint16 DateEachPrint = -1;
    qint16 DateAtKeitou = 0;
    qint16 DateFixed = 0;
    QString FixedDate;

    bool operator==(const SeirikenInfo &) const = default;
};

// The values of the control panel's scroll bars, from the left end to the right: the scroll speed
// and the scroll start wait, as block 7 stores them.
struct ScrollRange {
    int left;
    int right;
};
constexpr ScrollRange kScrollSpeedRange{2000, 1};
constexpr ScrollRange kScrollWaitRange{3000, 0};

// Block 7: control panel state. Positions are twips.
struct CtrlDataInfo {
    qint16 EntryPanel = 0;
    qint32 ScrollSpeedValue = 1;
    qint32 ScrollWaitValue = 0;
    qint16 NightFare = 0;
    qint16 PreviewOpen = 0;
    qint32 CtlLeft = 0;
    qint32 CtlTop = 0;

    bool operator==(const CtrlDataInfo &) const = default;
};

// Block 8: display panel position, twips.
struct FormInfo {
    qint32 PanelLeft = 0;
    qint32 PanelTop = 0;

    bool operator==(const FormInfo &) const = default;
};

// Block 9: the custom-colour table handed to the colour chooser; stored and returned unchanged.
constexpr int kCustColorCount = 17;
using CustColors = std::array<qint32, kCustColorCount>;

// The fare cells of the display panel, Degit(1..23): the one count of them everywhere. Block 10
// always holds it (on reading it is skipped) and block 11 has one entry per cell.
constexpr qint16 kDegitCellCount = 23;

// Block 11 entry: per-cell options of a fare cell.
struct DegitCellInfo {
    qint16 Shift = 0;
    qint16 ZeroMode = 0;
    qint16 FillZero = 0;

    bool operator==(const DegitCellInfo &) const = default;
};

// The 23 cell entries, indexed 1..23 like the fare cells.
class DegitCellArray {
public:
    // n is 1..23; any other index throws platform::Failure(IndexOutOfRange).
    DegitCellInfo &operator[](int n);
    const DegitCellInfo &operator[](int n) const;
    static constexpr int size() { return kDegitCellCount; }
    bool operator==(const DegitCellArray &) const = default;

private:
    std::array<DegitCellInfo, kDegitCellCount> m_entries{};
};

// Every user option and the control panel's stored state, typed, in the settings file's forms:
// all eleven blocks as one value, in file order. The board owns one; the options dialog edits
// blocks 1-6, the windows fill blocks 7, 8 and 11 before a save and take them after a load.
struct Options {
    FolderInfo folderInfo;
    PanelInfo panelInfo;
    DegitInfo degitInfo;
    ChimeiInfo chimeiInfo;
    SoundInfo soundInfo;
    SeirikenInfo seirikenInfo;
    CtrlDataInfo ctrlDataInfo;
    FormInfo formInfo;
    // Read and written in place by the options dialog's colour chooser.
    CustColors custColors{};
    // As read; a save always writes kDegitCellCount.
    qint16 cellCount = kDegitCellCount;
    DegitCellArray degitCellInfo;

    bool operator==(const Options &) const = default;
};

// Option values in the form of their controls, as the readers of an option test them.
// An option button's field is selected when it is not 0 (the dialog stores -1).
constexpr bool isSelected(qint16 choice)
{
    return choice != 0;
}

// The text of sound slot k (the options dialog's txtSelectSound(k), k = 0, 1, 3..10); empty for
// slot 2, which does not exist, and for any other k.
QString soundSlot(const SoundInfo &sound, int k);

namespace mdlIniIoEx {

// The settings file's name for the value it holds.
using SettingsRecords = Options;

} // namespace mdlIniIoEx
