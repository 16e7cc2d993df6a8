// The options dialog's pairing of the stored options with its controls, and the copy of the
// value into the controls and out of them. The field tables (settingsfile/Fields.h) name no
// control; this file is the one place that says which control holds which field.

#include "optionsdialog/frmOption.h"

#include "optionsdialog/OptionIndex.h"
#include "optionsdialog/OptionWidgets.h"
#include "platform/Failure.h"
#include "settingsfile/Fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <cstring>

using namespace optionindex;
using optionsdialog::ColorButton;

// Copies the control pointers as they are now, so the page builders must have run first. The names
// are compared with the field tables' names character by character, and a field added to the
// dialog's blocks needs a line here with a control of the kind its table entry calls for.
void frmOption::bindControls()
{
    // Each stored option of blocks 1-6 and the control that holds it, by the field's name.
    m_controls = {
        {"FareDataFolder", Text2[FolderRoutes]},
        {"TapeDataFolder", Text2[FolderTape]},
        {"AutoSeiriNum", Check1},
        {"SeiriNumColorOff", Command5[BacklightOff]},
        {"SeiriNumColorOn1", Command5[BacklightOn1]},
        {"SeiriNumColorOn2", Command5[BacklightOn2]},
        {"SeiriNumStyle", Combo2},
        {"SeiriNumZero", Check2},
        {"PanelAuto", Option3[PanelAuto]},
        {"PanelEach", Option3[PanelEach]},
        {"PanelOffBuiltin", Option3[PanelOffBuiltin]},
        {"PanelOffUser", Option3[PanelOffUser]},
        {"PanelOn1Builtin", Option3[PanelOn1Builtin]},
        {"PanelOn1User", Option3[PanelOn1User]},
        {"PanelOn2Builtin", Option3[PanelOn2Builtin]},
        {"PanelOn2User", Option3[PanelOn2User]},
        {"PanelOffFile", txtSelectPanel[BacklightOff]},
        {"PanelOn1File", txtSelectPanel[BacklightOn1]},
        {"PanelOn2File", txtSelectPanel[BacklightOn2]},
        {"DegitBackColor", Command8[CellBack]},
        {"DegitBaseColor", Command8[CellUnlit]},
        {"DegitLitColor", Command8[CellLit]},
        {"InfoStopShow", Check3[InfoStop]},
        {"InfoStopCell", Combo4[InfoStopCell]},
        {"InfoStopFromZero", Check3[InfoStopFromZero]},
        {"InfoSeiriShow", Check3[InfoSeiri]},
        {"InfoSeiriCell", Combo4[InfoSeiriCell]},
        {"InfoKeitouShow", Check3[InfoKeitou]},
        {"InfoKeitouCell", Combo4[InfoKeitouCell]},
        {"InfoColumnShow", Check3[InfoColumn]},
        {"InfoColumnIndex", Combo4[InfoColumnIndex]},
        {"InfoColumnCell", Combo4[InfoColumnCell]},
        {"ChimeiBackColor", Command9[NameBack]},
        {"ChimeiForeColor", Command9[NameFore]},
        {"ChimeiFontMode", Combo3},
        {"ChimeiBold", Check4},
        {"TsugiwaModeIndex", Combo6},
        {"TsugiwaColorValue", Command9[NameTsugiwa]},
        {"TsugiwaFontIndex", Combo5},
        {"TsugiwaBoldCheck", Check5},
        {"SndKeitou", txtSelectSound[SoundKeitou]},
        {"SndReset", txtSelectSound[SoundReset]},
        {"StepSndAlways", Option2[StepAlways]},
        {"StepSndByColumn", Option2[StepByColumn]},
        {"StepSndSync", Option6[PlaySync]},
        {"StepSndAsync", Option6[PlayAsync]},
        {"StepSnd", txtSelectSound[StepSndAlways]},
        {"StepSndColumn", Combo1},
        {"StepSnd1", txtSelectSound[StepSndColumn1]},
        {"StepSnd2", txtSelectSound[StepSndColumn2]},
        {"StepSnd3", txtSelectSound[StepSndColumn3]},
        {"TapeSndAlways", Option2[TapeAlways]},
        {"TapeSndByFlag", Option2[TapeByFlag]},
        {"TapeSndSync", Option7[PlaySync]},
        {"TapeSndAsync", Option7[PlayAsync]},
        {"TapeSnd", txtSelectSound[TapeSndAlways]},
        {"TapeSnd1", txtSelectSound[TapeSndFlag1]},
        {"TapeSnd2", txtSelectSound[TapeSndFlag2]},
        {"TapeSnd3", txtSelectSound[TapeSndFlag3]},
        {"UseSeiriPrev", chkUseSeiriPrev},
        {"SeiriPlgFile", txtSeiriPlgDir},
        {"DateEachPrint", Option4[DateEachPrint]},
        {"DateAtKeitou", Option4[DateAtKeitou]},
        {"DateFixed", Option4[DateFixed]},
        {"FixedDate", Label10},
    };
}

// Searches the pairs in order, so the first of two entries with one name wins. A field without an
// entry gives nullptr.
QWidget *frmOption::control(const settingsfields::Field &f) const
{
    // strcmp compares the characters, not the addresses: equal literals in two source files need
    // not be one object.
    for (const auto &[name, widget] : m_controls)
        if (std::strcmp(name, f.name) == 0)
            return widget;
    return nullptr;
}

namespace {

using settingsfields::Field;

// The control of a field as the kind its table entry says; a table naming the wrong control is a
// programming error.
template <class W> W *controlOf(const frmOption &dialog, const Field &f)
{
    // The cast gives null both for a field without a control and for a control of another class.
    // The assertion below reports either by the field's name, but only in builds that keep Qt's
    // assertions.
    W *w = qobject_cast<W *>(dialog.control(f));
    Q_ASSERT_X(w, "frmOption", f.name);
    return w;
}

// Reads the controls into fields.
class FromControls {
public:
    explicit FromControls(const frmOption &dialog)
        : m_d(dialog)
    {
    }
    // The greyed state is stored as 2, so the value is not a plain yes or no.
    void check(const Field &f, qint16 &v) { v = optionsdialog::checkValue(controlOf<QCheckBox>(m_d, f)); }
    void choice(const Field &f, qint16 &v)
    {
        // A selected button is stored as -1 and an unselected one as 0.
        v = optionsdialog::optionValue(controlOf<QAbstractButton>(m_d, f));
    }
    void list(const Field &f, qint16 &v) { v = optionsdialog::listIndex(controlOf<QComboBox>(m_d, f)); }
    void colour(const Field &f, qint32 &v)
    {
        // The button keeps its top byte zero, so the signed value is never negative.
        v = static_cast<qint32>(controlOf<ColorButton>(m_d, f)->BackColor());
    }
    void text(const Field &f, QString &v)
    {
        // Text fields sit in a line edit or, like FixedDate in Label10, in a label. The edit is
        // tried first with a plain cast, because controlOf would assert on the label.
        if (auto *edit = qobject_cast<QLineEdit *>(m_d.control(f)))
            v = edit->text();
        else
            v = controlOf<QLabel>(m_d, f)->text();
    }

private:
    const frmOption &m_d;
};

// Assigns fields to the controls; each assignment that changes a control fires its reactions. A
// value a control cannot hold leaves that control as it was.
class ToControls {
public:
    // The dialog is const here, yet its widgets can change: control() hands out non-const
    // pointers.
    explicit ToControls(const frmOption &dialog)
        : m_d(dialog)
    {
    }
    void check(const Field &f, qint16 v)
    {
        // A number other than 0, 1 or 2 throws in setCheckValue before the box is touched, and
        // assign drops the failure.
        assign([&] { optionsdialog::setCheckValue(controlOf<QCheckBox>(m_d, f), v); });
    }
    void choice(const Field &f, qint16 v)
    {
        // Needs no assign(), since setOptionValue takes every number. When all the fields of a
        // group hold 0, no button of it stays selected.
        optionsdialog::setOptionValue(controlOf<QAbstractButton>(m_d, f), v);
    }
    void list(const Field &f, qint16 v)
    {
        // In a list of three items -1 to 2 are taken; 3 throws, and the old selection stays.
        assign([&] { optionsdialog::setListIndex(controlOf<QComboBox>(m_d, f), v); });
    }
    void colour(const Field &f, qint32 v)
    {
        // The button drops the top byte, so a stored -1 (0xFFFFFFFF) shows as 0x00FFFFFF, white.
        controlOf<ColorButton>(m_d, f)->setBackColor(static_cast<quint32>(v));
    }
    void text(const Field &f, const QString &v)
    {
        if (auto *edit = qobject_cast<QLineEdit *>(m_d.control(f)))
            edit->setText(v);
        else
            controlOf<QLabel>(m_d, f)->setText(v);
    }

private:
    template <class F> static void assign(F &&set)
    {
        // Only Failure is swallowed, so that one bad stored value does not stop the fields after
        // it from loading; other exceptions pass through.
        try {
            set();
        } catch (const platform::Failure &) {
        }
    }

    const frmOption &m_d;
};

} // namespace

// Overwrites just the fields the visit reaches and leaves the rest of into alone, which is why
// okClicked passes a copy of the whole value.
void frmOption::GetOptionInfo(Options &into) const
{
    FromControls from(*this);
    settingsfields::visitDialogBlocks(from, into);
}

void frmOption::loadValue()
{
    // A copy, so that the reactions fired by the assignments below cannot alter what is still to
    // be assigned.
    const Options from = *m_value;
    ToControls to(*this);
    settingsfields::visitDialogBlocks(to, from);
    // ColorButton sends no signal when its colour changes, so the sample cell has to be refreshed
    // by hand.
    updateSampleCell();
}
