#pragma once

// Named indices of the options dialog's control arrays, for the places that pick one control of
// an array. The arrays keep the indices of the dialog's layout, so the names map one-to-one to
// the controls (see docs/hacking.md, "The windows' indexed controls").
namespace optionindex {

// Option1 / Frame1: the pages.
enum Page : int {
    PageFolders = 0,
    PagePanel = 1,
    PageDigits = 2,
    PageStopName = 3,
    PageSounds = 4,
    PagePreview = 5
};

// Text2, Command3, Command10: the data folders.
enum Folder : int { FolderRoutes = 0, FolderTape = 1 };

// Command5, txtSelectPanel, Command6: one per backlight mode (Backlight, settingsfile/Records.h).

// Option3: how the panel pictures are chosen, and per mode built-in or the user's picture.
enum PanelChoice : int {
    PanelAuto = 0,
    PanelEach = 1,
    PanelOn1User = 2,
    PanelOn1Builtin = 3,
    PanelOn2Builtin = 4,
    PanelOn2User = 5,
    PanelOffUser = 6,
    PanelOffBuiltin = 7,
};

// Command8: the digit cells' colours.
enum CellColour : int { CellBack = 0, CellUnlit = 1, CellLit = 2 };

// Command9: the stop-name display's colours.
enum NameColour : int { NameBack = 0, NameFore = 1, NameTsugiwa = 2 };

// Check3: the information digits, and counting the stop's position from 0.
enum InfoCheck : int { InfoStop = 0, InfoSeiri = 1, InfoKeitou = 2, InfoColumn = 3, InfoStopFromZero = 4 };

// Combo4: the cell of each information digit, and the data column of InfoColumn.
enum InfoList : int {
    InfoStopCell = 0,
    InfoSeiriCell = 1,
    InfoKeitouCell = 2,
    InfoColumnCell = 3,
    InfoColumnIndex = 4
};

// txtSelectSound, cmdSelectSound: the sound slots (there is no slot 2).
enum SoundSlot : int {
    SoundKeitou = 0,
    SoundReset = 1,
    TapeSndAlways = 3,
    TapeSndFlag1 = 4,
    TapeSndFlag2 = 5,
    TapeSndFlag3 = 6,
    StepSndAlways = 7,
    StepSndColumn1 = 8,
    StepSndColumn2 = 9,
    StepSndColumn3 = 10,
};

// Option2: always the one sound, or chosen by a data column (steps) or a line's flag (announcements).
enum SoundChoice : int { StepAlways = 0, StepByColumn = 1, TapeAlways = 2, TapeByFlag = 3 };

// Option5 / Frame2: the sub-pages of the sounds page.
enum SoundPage : int { SoundPageTape = 0, SoundPageStep = 1 };

// Option6 (steps) and Option7 (announcements): play the sound to its end, or alongside.
enum SoundWait : int { PlaySync = 0, PlayAsync = 1 };

// Option4: the ticket date.
enum TicketDate : int { DateEachPrint = 0, DateAtKeitou = 1, DateFixed = 2 };

} // namespace optionindex
