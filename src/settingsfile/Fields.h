#pragma once

#include "settingsfile/Records.h"

#include "route/RouteData.h"

#include <concepts>
#include <type_traits>

// The field tables of the settings file: one visit() per block lists the block's fields once, in
// file order, each with its name and what it may hold. The encoder, the decoder, the checks of a
// load (settingsfile/TakeOptions.h), the list of stored texts and the options dialog's copy in and
// out are visitors of these tables, so a field added here is stored, read, checked and edited
// alike. The options dialog pairs each field of blocks 1-6 with its control by name, beside itself.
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

// The lists an option chooses from, by their number of entries.
constexpr int kNumberingStyles = 12;              // the ticket-number labels' numbering styles
constexpr int kInfoCells = kDegitCellCount;       // an information digit's fare cell
constexpr int kDataColumns = route::kColumnCount; // a route's data column
constexpr int kNameFonts = 5;                     // the stop name's font options
constexpr int kPrefixModes = 3;                   // the "次は" modes
constexpr int kPrefixFonts = 4;                   // the "次は" font options

// The longest text a text box of the options dialog holds; a longer one is cut there.
constexpr int kTextBoxLength = 32767;

// Option buttons that exclude each other: selecting one leaves the others of its group unselected.
enum class Group {
    None,
    PanelChoice, // PanelAuto, PanelEach
    PanelOff,    // PanelOffBuiltin, PanelOffUser
    PanelOn1,    // PanelOn1Builtin, PanelOn1User
    PanelOn2,    // PanelOn2Builtin, PanelOn2User
    StepChoice,  // StepSndAlways, StepSndByColumn
    StepWait,    // StepSndSync, StepSndAsync
    TapeChoice,  // TapeSndAlways, TapeSndByFlag
    TapeWait,    // TapeSndSync, TapeSndAsync
    TicketDate,  // DateEachPrint, DateAtKeitou, DateFixed
};

struct Field {
    const char *name;
    // A list's number of entries: its positions are -1 (none) .. count - 1.
    int count = 0;
    // An option button's group.
    Group group = Group::None;
    // A text kept in a text box: its longest length, and the name the user knows it by.
    int length = 0;
    const char16_t *caption = nullptr;
    // A sound slot of the options dialog (txtSelectSound(k)); -1 for other fields.
    int soundSlot = -1;
    // The entry of an array field: custom colour 0..16, fare cell 1..23; -1 otherwise.
    int element = -1;
};

// A visitor that passes over every form; a visitor of some forms derives from it and hides those.
struct PassOver {
    template <class V> void check(const Field &, V &) {}
    template <class V> void choice(const Field &, V &) {}
    template <class V> void list(const Field &, V &) {}
    template <class V> void integer(const Field &, V &) {}
    template <class V> void colour(const Field &, V &) {}
    template <class V> void longValue(const Field &, V &) {}
    template <class V> void text(const Field &, V &) {}
    template <class V> void cellCount(const Field &, V &) {}
};

template <class B, class T>
concept BlockOf = std::same_as<std::remove_const_t<B>, T>;

template <class Io, BlockOf<FolderInfo> B> void visit(Io &io, B &f)
{
    io.text({.name = "FareDataFolder", .length = kTextBoxLength, .caption = u"運賃データのフォルダー"},
            f.FareDataFolder);
    io.text({.name = "TapeDataFolder", .length = kTextBoxLength, .caption = u"放送データのフォルダー"},
            f.TapeDataFolder);
}

template <class Io, BlockOf<PanelInfo> B> void visit(Io &io, B &p)
{
    io.check({.name = "AutoSeiriNum"}, p.AutoSeiriNum);
    io.colour({.name = "SeiriNumColorOff"}, p.SeiriNumColorOff);
    io.colour({.name = "SeiriNumColorOn1"}, p.SeiriNumColorOn1);
    io.colour({.name = "SeiriNumColorOn2"}, p.SeiriNumColorOn2);
    io.list({.name = "SeiriNumStyle", .count = kNumberingStyles}, p.SeiriNumStyle);
    io.check({.name = "SeiriNumZero"}, p.SeiriNumZero);
    io.choice({.name = "PanelAuto", .group = Group::PanelChoice}, p.PanelAuto);
    io.choice({.name = "PanelEach", .group = Group::PanelChoice}, p.PanelEach);
    io.choice({.name = "PanelOffBuiltin", .group = Group::PanelOff}, p.PanelOffBuiltin);
    io.choice({.name = "PanelOffUser", .group = Group::PanelOff}, p.PanelOffUser);
    io.choice({.name = "PanelOn1Builtin", .group = Group::PanelOn1}, p.PanelOn1Builtin);
    io.choice({.name = "PanelOn1User", .group = Group::PanelOn1}, p.PanelOn1User);
    io.choice({.name = "PanelOn2Builtin", .group = Group::PanelOn2}, p.PanelOn2Builtin);
    io.choice({.name = "PanelOn2User", .group = Group::PanelOn2}, p.PanelOn2User);
    io.text({.name = "PanelOffFile", .length = kTextBoxLength, .caption = u"バックライトOFF時の画像"},
            p.PanelOffFile);
    io.text({.name = "PanelOn1File", .length = kTextBoxLength, .caption = u"ON1の画像"}, p.PanelOn1File);
    io.text({.name = "PanelOn2File", .length = kTextBoxLength, .caption = u"ON2の画像"}, p.PanelOn2File);
}

template <class Io, BlockOf<DegitInfo> B> void visit(Io &io, B &d)
{
    io.colour({.name = "DegitBackColor"}, d.DegitBackColor);
    io.colour({.name = "DegitBaseColor"}, d.DegitBaseColor);
    io.colour({.name = "DegitLitColor"}, d.DegitLitColor);
    io.check({.name = "InfoStopShow"}, d.InfoStopShow);
    io.list({.name = "InfoStopCell", .count = kInfoCells}, d.InfoStopCell);
    io.check({.name = "InfoStopFromZero"}, d.InfoStopFromZero);
    io.check({.name = "InfoSeiriShow"}, d.InfoSeiriShow);
    io.list({.name = "InfoSeiriCell", .count = kInfoCells}, d.InfoSeiriCell);
    io.check({.name = "InfoKeitouShow"}, d.InfoKeitouShow);
    io.list({.name = "InfoKeitouCell", .count = kInfoCells}, d.InfoKeitouCell);
    io.check({.name = "InfoColumnShow"}, d.InfoColumnShow);
    io.list({.name = "InfoColumnIndex", .count = kDataColumns}, d.InfoColumnIndex);
    io.list({.name = "InfoColumnCell", .count = kInfoCells}, d.InfoColumnCell);
}

template <class Io, BlockOf<ChimeiInfo> B> void visit(Io &io, B &c)
{
    io.colour({.name = "ChimeiBackColor"}, c.ChimeiBackColor);
    io.colour({.name = "ChimeiForeColor"}, c.ChimeiForeColor);
    io.list({.name = "ChimeiFontMode", .count = kNameFonts}, c.ChimeiFontMode);
    io.check({.name = "ChimeiBold"}, c.ChimeiBold);
    io.list({.name = "TsugiwaModeIndex", .count = kPrefixModes}, c.TsugiwaModeIndex);
    io.colour({.name = "TsugiwaColorValue"}, c.TsugiwaColorValue);
    io.list({.name = "TsugiwaFontIndex", .count = kPrefixFonts}, c.TsugiwaFontIndex);
    io.check({.name = "TsugiwaBoldCheck"}, c.TsugiwaBoldCheck);
}

template <class Io, BlockOf<SoundInfo> B> void visit(Io &io, B &s)
{
    io.text(
        {.name = "SndKeitou", .length = kTextBoxLength, .caption = u"系統設定時のサウンド", .soundSlot = 0},
        s.SndKeitou);
    io.text(
        {.name = "SndReset", .length = kTextBoxLength, .caption = u"リセット時のサウンド", .soundSlot = 1},
        s.SndReset);
    io.choice({.name = "StepSndAlways", .group = Group::StepChoice}, s.StepSndAlways);
    io.choice({.name = "StepSndByColumn", .group = Group::StepChoice}, s.StepSndByColumn);
    io.choice({.name = "StepSndSync", .group = Group::StepWait}, s.StepSndSync);
    io.choice({.name = "StepSndAsync", .group = Group::StepWait}, s.StepSndAsync);
    io.text({.name = "StepSnd",
             .length = kTextBoxLength,
             .caption = u"送り・戻し時のサウンド（常に鳴らす）",
             .soundSlot = 7},
            s.StepSnd);
    io.list({.name = "StepSndColumn", .count = kDataColumns}, s.StepSndColumn);
    io.text({.name = "StepSnd1",
             .length = kTextBoxLength,
             .caption = u"送り・戻し時のサウンド「1」",
             .soundSlot = 8},
            s.StepSnd1);
    io.text({.name = "StepSnd2",
             .length = kTextBoxLength,
             .caption = u"送り・戻し時のサウンド「2」",
             .soundSlot = 9},
            s.StepSnd2);
    io.text({.name = "StepSnd3",
             .length = kTextBoxLength,
             .caption = u"送り・戻し時のサウンド「3」",
             .soundSlot = 10},
            s.StepSnd3);
    io.choice({.name = "TapeSndAlways", .group = Group::TapeChoice}, s.TapeSndAlways);
    io.choice({.name = "TapeSndByFlag", .group = Group::TapeChoice}, s.TapeSndByFlag);
    io.choice({.name = "TapeSndSync", .group = Group::TapeWait}, s.TapeSndSync);
    io.choice({.name = "TapeSndAsync", .group = Group::TapeWait}, s.TapeSndAsync);
    io.text({.name = "TapeSnd",
             .length = kTextBoxLength,
             .caption = u"放送前のサウンド（常に鳴らす）",
             .soundSlot = 3},
            s.TapeSnd);
    io.text(
        {.name = "TapeSnd1", .length = kTextBoxLength, .caption = u"放送前のサウンド「1」", .soundSlot = 4},
        s.TapeSnd1);
    io.text(
        {.name = "TapeSnd2", .length = kTextBoxLength, .caption = u"放送前のサウンド「2」", .soundSlot = 5},
        s.TapeSnd2);
    io.text(
        {.name = "TapeSnd3", .length = kTextBoxLength, .caption = u"放送前のサウンド「3」", .soundSlot = 6},
        s.TapeSnd3);
}

template <class Io, BlockOf<SeirikenInfo> B> void visit(Io &io, B &t)
{
    io.check({.name = "UseSeiriPrev"}, t.UseSeiriPrev);
    io.text({.name = "SeiriPlgFile", .length = kTextBoxLength, .caption = u"整理券プラグイン"},
            t.SeiriPlgFile);
    io.choice({.name = "DateEachPrint", .group = Group::TicketDate}, t.DateEachPrint);
    io.choice({.name = "DateAtKeitou", .group = Group::TicketDate}, t.DateAtKeitou);
    io.choice({.name = "DateFixed", .group = Group::TicketDate}, t.DateFixed);
    io.text({.name = "FixedDate"}, t.FixedDate);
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
    io.integer({.name = "Shift", .element = n}, cell.Shift);
    io.integer({.name = "ZeroMode", .element = n}, cell.ZeroMode);
    io.integer({.name = "FillZero", .element = n}, cell.FillZero);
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
        io.longValue({.name = "CustColors", .element = k}, o.custColors[static_cast<size_t>(k)]);
    io.cellCount({"CellCount"}, o.cellCount);
    for (int n = 1; n <= kDegitCellCount; ++n)
        visit(io, o.degitCellInfo[n], n);
}

} // namespace settingsfields
