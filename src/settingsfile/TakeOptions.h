#pragma once

#include "settingsfile/Records.h"

#include <QString>

#include <functional>

// Taking the options that were read into the board's value, as the options dialog's controls hold
// them: the dialog is not in the way of a load, but a value its controls would refuse is refused
// the same, at the same field and with the same code.
namespace settingsfields {

// Takes block from into into, field by field in file order:
//   a check box state outside 0..2 and a list position outside -1..count-1 are refused with
//     platform::Failure(IndexOutOfRange), the fields before it taken and the rest left as they were;
//   a selected option button (any value but 0) becomes -1 and unselects the others of its group;
//   a colour keeps its low 24 bits; a text box's text is cut at kTextBoxLength.
void take(FolderInfo &into, const FolderInfo &from);
void take(PanelInfo &into, const PanelInfo &from);
void take(DegitInfo &into, const DegitInfo &from);
void take(ChimeiInfo &into, const ChimeiInfo &from);
void take(SoundInfo &into, const SoundInfo &from);
void take(SeirikenInfo &into, const SeirikenInfo &from);

// What the board does between the blocks of a load.
struct LoadSteps {
    // The panel pictures were taken: the selected backlight mode shows them.
    std::function<void()> reapplyBacklight;
    // Last: the ticket plug-in of the non-empty path is loaded; a failure stays silent.
    std::function<void(const QString &path)> reloadPlugin;
};

// Blocks 1-6 of read into options, in order: the folders and the panel block, the backlight again,
// the digit, stop-name, sound and ticket-preview blocks, and the plug-in. A refused field ends it
// there (see take), with what came before taken and done.
void takeDialogBlocks(Options &options, const Options &read, const LoadSteps &steps);

} // namespace settingsfields
