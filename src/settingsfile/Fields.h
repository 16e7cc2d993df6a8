#pragma once

#include "settingsfile/OptionIndex.h"
#include "settingsfile/Records.h"

#include <concepts>
#include <type_traits>

// The field tables of the settings file: one visit() per block lists the block's fields once, in
// file order, each with its name and, for the options the dialog edits, the control that holds
// it. The encoder, the decoder and the options dialog's copy in and out are visitors of these
// tables, so a field added here is stored, read and edited alike.
//
// A visitor has one member per stored form, each taking the field's description and the field:
//   check(Field, qint16 &)    check box state 0/1 (2 greyed)
//   choice(Field, qint16 &)   option button, -1 selected, 0 not
//   list(Field, qint16 &)     list position, -1 for none
//   integer(Field, qint16 &)  any other 16-bit number
//   colour(Field, qint32 &)   0x00BBGGRR
//   longValue(Field, qint32 &) any other 32-bit number
//   text(Field, QString &)    length-prefixed code page 932 text
// The block may be const, and the fields then are.
namespace settingsfields {

namespace oi = optionindex;

// The options dialog's controls that hold stored options, by their names in the dialog.
enum class Ctl {
    None,
    Text2,
    Check1,
    Command5,
    Combo2,
    Check2,
    Option3,
    txtSelectPanel,
    Command8,
    Check3,
    Combo4,
    Command9,
    Combo3,
    Check4,
    Combo6,
    Combo5,
    Check5,
    txtSelectSound,
    Option2,
    Option6,
    Option7,
    Combo1,
    chkUseSeiriPrev,
    txtSeiriPlgDir,
    Option4,
    Label10,
};

// One control: an element of a control array, or a single control with index -1.
struct Control {
    Ctl id = Ctl::None;
    int index = -1;
};

struct Field {
    const char *name;
    // The dialog's control; Ctl::None for fields kept by other windows.
    Control control = {};
    // The entry of an array field: custom colour 0..16, fare cell 1..23; -1 otherwise.
    int element = -1;
};

template <class B, class T>
concept BlockOf = std::same_as<std::remove_const_t<B>, T>;

template <class Io, BlockOf<FolderInfo> B> void visit(Io &io, B &f)
{
    io.text({"FareDataFolder", {Ctl::Text2, oi::FolderRoutes}}, f.FareDataFolder);
    io.text({"TapeDataFolder", {Ctl::Text2, oi::FolderTape}}, f.TapeDataFolder);
}

template <class Io, BlockOf<PanelInfo> B> void visit(Io &io, B &p)
{
    io.check({"AutoSeiriNum", {Ctl::Check1}}, p.AutoSeiriNum);
    io.colour({"SeiriNumColorOff", {Ctl::Command5, oi::BacklightOff}}, p.SeiriNumColorOff);
    io.colour({"SeiriNumColorOn1", {Ctl::Command5, oi::BacklightOn1}}, p.SeiriNumColorOn1);
    io.colour({"SeiriNumColorOn2", {Ctl::Command5, oi::BacklightOn2}}, p.SeiriNumColorOn2);
    io.list({"SeiriNumStyle", {Ctl::Combo2}}, p.SeiriNumStyle);
    io.check({"SeiriNumZero", {Ctl::Check2}}, p.SeiriNumZero);
    io.choice({"PanelAuto", {Ctl::Option3, oi::PanelAuto}}, p.PanelAuto);
    io.choice({"PanelEach", {Ctl::Option3, oi::PanelEach}}, p.PanelEach);
    io.choice({"PanelOffBuiltin", {Ctl::Option3, oi::PanelOffBuiltin}}, p.PanelOffBuiltin);
    io.choice({"PanelOffUser", {Ctl::Option3, oi::PanelOffUser}}, p.PanelOffUser);
    io.choice({"PanelOn1Builtin", {Ctl::Option3, oi::PanelOn1Builtin}}, p.PanelOn1Builtin);
    io.choice({"PanelOn1User", {Ctl::Option3, oi::PanelOn1User}}, p.PanelOn1User);
    io.choice({"PanelOn2Builtin", {Ctl::Option3, oi::PanelOn2Builtin}}, p.PanelOn2Builtin);
    io.choice({"PanelOn2User", {Ctl::Option3, oi::PanelOn2User}}, p.PanelOn2User);
    io.text({"PanelOffFile", {Ctl::txtSelectPanel, oi::BacklightOff}}, p.PanelOffFile);
    io.text({"PanelOn1File", {Ctl::txtSelectPanel, oi::BacklightOn1}}, p.PanelOn1File);
    io.text({"PanelOn2File", {Ctl::txtSelectPanel, oi::BacklightOn2}}, p.PanelOn2File);
}

template <class Io, BlockOf<DegitInfo> B> void visit(Io &io, B &d)
{
    io.colour({"DegitBackColor", {Ctl::Command8, oi::CellBack}}, d.DegitBackColor);
    io.colour({"DegitBaseColor", {Ctl::Command8, oi::CellUnlit}}, d.DegitBaseColor);
    io.colour({"DegitLitColor", {Ctl::Command8, oi::CellLit}}, d.DegitLitColor);
    io.check({"InfoStopShow", {Ctl::Check3, oi::InfoStop}}, d.InfoStopShow);
    io.list({"InfoStopCell", {Ctl::Combo4, oi::InfoStopCell}}, d.InfoStopCell);
    io.check({"InfoStopFromZero", {Ctl::Check3, oi::InfoStopFromZero}}, d.InfoStopFromZero);
    io.check({"InfoSeiriShow", {Ctl::Check3, oi::InfoSeiri}}, d.InfoSeiriShow);
    io.list({"InfoSeiriCell", {Ctl::Combo4, oi::InfoSeiriCell}}, d.InfoSeiriCell);
    io.check({"InfoKeitouShow", {Ctl::Check3, oi::InfoKeitou}}, d.InfoKeitouShow);
    io.list({"InfoKeitouCell", {Ctl::Combo4, oi::InfoKeitouCell}}, d.InfoKeitouCell);
    io.check({"InfoColumnShow", {Ctl::Check3, oi::InfoColumn}}, d.InfoColumnShow);
    io.list({"InfoColumnIndex", {Ctl::Combo4, oi::InfoColumnIndex}}, d.InfoColumnIndex);
    io.list({"InfoColumnCell", {Ctl::Combo4, oi::InfoColumnCell}}, d.InfoColumnCell);
}

template <class Io, BlockOf<ChimeiInfo> B> void visit(Io &io, B &c)
{
    io.colour({"ChimeiBackColor", {Ctl::Command9, oi::NameBack}}, c.ChimeiBackColor);
    io.colour({"ChimeiForeColor", {Ctl::Command9, oi::NameFore}}, c.ChimeiForeColor);
    io.list({"ChimeiFontMode", {Ctl::Combo3}}, c.ChimeiFontMode);
    io.check({"ChimeiBold", {Ctl::Check4}}, c.ChimeiBold);
    io.list({"TsugiwaModeIndex", {Ctl::Combo6}}, c.TsugiwaModeIndex);
    io.colour({"TsugiwaColorValue", {Ctl::Command9, oi::NameTsugiwa}}, c.TsugiwaColorValue);
    io.list({"TsugiwaFontIndex", {Ctl::Combo5}}, c.TsugiwaFontIndex);
    io.check({"TsugiwaBoldCheck", {Ctl::Check5}}, c.TsugiwaBoldCheck);
}

template <class Io, BlockOf<SoundInfo> B> void visit(Io &io, B &s)
{
    io.text({"SndKeitou", {Ctl::txtSelectSound, oi::SoundKeitou}}, s.SndKeitou);
    io.text({"SndReset", {Ctl::txtSelectSound, oi::SoundReset}}, s.SndReset);
    io.choice({"StepSndAlways", {Ctl::Option2, oi::StepAlways}}, s.StepSndAlways);
    io.choice({"StepSndByColumn", {Ctl::Option2, oi::StepByColumn}}, s.StepSndByColumn);
    io.choice({"StepSndSync", {Ctl::Option6, oi::PlaySync}}, s.StepSndSync);
    io.choice({"StepSndAsync", {Ctl::Option6, oi::PlayAsync}}, s.StepSndAsync);
    io.text({"StepSnd", {Ctl::txtSelectSound, oi::StepSndAlways}}, s.StepSnd);
    io.list({"StepSndColumn", {Ctl::Combo1}}, s.StepSndColumn);
    io.text({"StepSnd1", {Ctl::txtSelectSound, oi::StepSndColumn1}}, s.StepSnd1);
    io.text({"StepSnd2", {Ctl::txtSelectSound, oi::StepSndColumn2}}, s.StepSnd2);
    io.text({"StepSnd3", {Ctl::txtSelectSound, oi::StepSndColumn3}}, s.StepSnd3);
    io.choice({"TapeSndAlways", {Ctl::Option2, oi::TapeAlways}}, s.TapeSndAlways);
    io.choice({"TapeSndByFlag", {Ctl::Option2, oi::TapeByFlag}}, s.TapeSndByFlag);
    io.choice({"TapeSndSync", {Ctl::Option7, oi::PlaySync}}, s.TapeSndSync);
    io.choice({"TapeSndAsync", {Ctl::Option7, oi::PlayAsync}}, s.TapeSndAsync);
    io.text({"TapeSnd", {Ctl::txtSelectSound, oi::TapeSndAlways}}, s.TapeSnd);
    io.text({"TapeSnd1", {Ctl::txtSelectSound, oi::TapeSndFlag1}}, s.TapeSnd1);
    io.text({"TapeSnd2", {Ctl::txtSelectSound, oi::TapeSndFlag2}}, s.TapeSnd2);
    io.text({"TapeSnd3", {Ctl::txtSelectSound, oi::TapeSndFlag3}}, s.TapeSnd3);
}

template <class Io, BlockOf<SeirikenInfo> B> void visit(Io &io, B &t)
{
    io.check({"UseSeiriPrev", {Ctl::chkUseSeiriPrev}}, t.UseSeiriPrev);
    io.text({"SeiriPlgFile", {Ctl::txtSeiriPlgDir}}, t.SeiriPlgFile);
    io.choice({"DateEachPrint", {Ctl::Option4, oi::DateEachPrint}}, t.DateEachPrint);
    io.choice({"DateAtKeitou", {Ctl::Option4, oi::DateAtKeitou}}, t.DateAtKeitou);
    io.choice({"DateFixed", {Ctl::Option4, oi::DateFixed}}, t.DateFixed);
    io.text({"FixedDate", {Ctl::Label10}}, t.FixedDate);
}

// Block 7 lives in the control panel; its own code copies it (frmCtl::GetCtrlDataInfo).
template <class Io, BlockOf<CtrlDataInfo> B> void visit(Io &io, B &c)
{
    io.integer({"EntryPanel"}, c.EntryPanel);
    io.longValue({"ScrollSpeedValue"}, c.ScrollSpeedValue);
    io.longValue({"ScrollWaitValue"}, c.ScrollWaitValue);
    io.check({"NightFare"}, c.NightFare);
    io.check({"PreviewOpen"}, c.PreviewOpen);
    io.longValue({"CtlLeft"}, c.CtlLeft);
    io.longValue({"CtlTop"}, c.CtlTop);
}

template <class Io, BlockOf<FormInfo> B> void visit(Io &io, B &f)
{
    io.longValue({"PanelLeft"}, f.PanelLeft);
    io.longValue({"PanelTop"}, f.PanelTop);
}

template <class Io, BlockOf<DegitCellInfo> B> void visit(Io &io, B &cell, int n)
{
    io.integer({"Shift", {}, n}, cell.Shift);
    io.integer({"ZeroMode", {}, n}, cell.ZeroMode);
    io.integer({"FillZero", {}, n}, cell.FillZero);
}

// The blocks the options dialog edits, 1 to 6, in file order.
template <class Io, BlockOf<Options> O> void visitDialogBlocks(Io &io, O &o)
{
    visit(io, o.folderInfo);
    visit(io, o.panelInfo);
    visit(io, o.degitInfo);
    visit(io, o.chimeiInfo);
    visit(io, o.soundInfo);
    visit(io, o.seirikenInfo);
}

// The whole file: blocks 1 to 11. The cell count (block 10) is visited as it stands; the encoder
// writes kDegitCellCount whatever it holds.
template <class Io, BlockOf<Options> O> void visit(Io &io, O &o)
{
    visitDialogBlocks(io, o);
    visit(io, o.ctrlDataInfo);
    visit(io, o.formInfo);
    for (int k = 0; k < kCustColorCount; ++k)
        io.longValue({"CustColors", {}, k}, o.custColors[static_cast<size_t>(k)]);
    io.cellCount({"CellCount"}, o.cellCount);
    for (int n = 1; n <= kDegitCellCount; ++n)
        visit(io, o.degitCellInfo[n], n);
}

} // namespace settingsfields
