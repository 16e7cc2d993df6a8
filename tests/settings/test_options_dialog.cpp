/*
 * Drives the options dialog as a user would and checks what it shows, stores and reports. A
 * fixture builds one dialog for each test under a fixed clock with message boxes recorded, and a
 * hook installed before a click answers the chooser that the click opens. Settings travel from an
 * Options record into the dialog's value and its controls, and come back through GetOptionInfo or
 * the OK button. The first tests cover defaults, lists and enabling, the middle ones the choosers,
 * and the later ones loading and round trips. Two visitor classes near the end walk over the
 * stored fields to tie each one to its own control.
 */
#include "TestSupport.h"
#include "UrlRecorder.h"

#include "companion/DialogHook.h"
#include "platform/Failure.h"
#include "platform/MessageBox.h"
#include "platform/Time.h"
#include "platform/Colors.h"
#include "settingsfile/Records.h"
#include "optionsdialog/frmOption.h"
#include "settingsfile/Fields.h"
#include "settingsfile/TakeOptions.h"
#include "test_settingsfile_support.h"
#include "FakeClock.h"
#include "FilePick.h"
#include "MessageBoxRecorder.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <utility>

using optionsdialog::checkValue;
using optionsdialog::listIndex;
using optionsdialog::optionValue;
using settingstest::loadIntoDialog;

namespace {

class OptionDialog : public ::testing::Test {
protected:
    OptionDialog()
    {
        // The clock has to be set before the dialog exists, because the dialog takes its initial
        // date from it on creation: several tests expect "2024/03/07" without ever setting that
        // date.
        clock.setNow(QDateTime(QDate(2024, 3, 7), QTime(9, 30)));
        dlg = std::make_unique<frmOption>();
    }
    // The hook lives outside the fixture and often refers to locals of the test that set it, such
    // as the title and filter variables. Clearing it here keeps the next test from running a hook
    // whose variables are gone.
    ~OptionDialog() override { companion::setDialogHook({}); }

    // The page or sub-page in front: the one of the given frames that would show.
    int front(const auto &frames) const
    {
        // The result doubles as an error code: -1 means no frame would show, -2 that more than one
        // would. With frames 0 and 3 unhidden, the first sets 0 and the second turns it into -2,
        // where it stays, so comparing with a page index also proves that the other pages are
        // hidden.
        int inFront = -1;
        for (size_t k = 0; k < frames.size(); ++k)
            if (!frames[k]->isHidden())
                inFront = inFront == -1 ? static_cast<int>(k) : -2;
        return inFront;
    }
    // Shown on its page (the page itself may be behind another one).
    bool shown(const QWidget *w) const { return !w->isHidden(); }

    // Clock and recorder are declared ahead of the dialog, so they are in place while it is built
    // and are destroyed only after it. Keep dlg last.
    platform::FakeClock clock;
    platform::MessageBoxRecorder messages;
    std::unique_ptr<frmOption> dlg;
};

// Creates a one-byte file in an existing folder and returns its full path. The QFile is closed
// when the function returns, so callers can hand the path to a picker at once.
QString touch(const QString &folder, const QString &name)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    return path;
}

using testsupport::pickFile;

// Builds a hook that answers the colour chooser with the given colour, or cancels it when the
// colour is invalid, as a default-made QColor() is. The colour is captured by value, so the hook
// may outlive the caller's variable.
companion::DialogHook colourPick(const QColor &colour)
{
    return [=](QDialog &d) {
        // The cast works on a reference, so a dialog of another kind throws std::bad_cast and
        // fails the test instead of being answered wrongly.
        auto &cd = dynamic_cast<QColorDialog &>(d);
        if (!colour.isValid()) {
            cd.reject();
            return;
        }
        cd.setCurrentColor(colour);
        // QColorDialog makes its own done() protected, while QDialog's is public. Calling through
        // the base still reaches the override by virtual dispatch, and that override records the
        // current colour as the selected one.
        static_cast<QDialog &>(cd).done(QDialog::Accepted);
    };
}

QStringList items(const QComboBox *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

// Gives the texts "1" up to and including last, so numbers(3) is 1, 2, 3. The text at position n
// is n + 1, which matters because the options store positions, not the numbers shown.
QStringList numbers(int last)
{
    QStringList out;
    for (int n = 1; n <= last; ++n)
        out << QString::number(n);
    return out;
}

} // namespace

// Compares the state of an untouched dialog with a table. Radio buttons read -1 when selected and
// 0 when not, check boxes 0 or 1, and lists give their position or -1 for no selection. Colours
// hold blue in the high byte and red in the low one: 0x0000FFFF is yellow.
TEST_F(OptionDialog, DefaultsAfterLoad)
{
    struct Row {
        const char *what;
        // A closure rather than a value lets rows of different types share one table; it runs in
        // the loop at the end, and QVariant carries the result to the comparison.
        std::function<QVariant()> actual;
        QVariant expected;
    };
    const frmOption &d = *dlg;
    auto colour = [](const optionsdialog::ColorButton *b) { return QVariant(b->BackColor()); };
    const std::vector<Row> rows = {
        {.what = "caption",
         .actual = [&] { return d.windowTitle(); },
         .expected = QStringLiteral("オプション")},
        {.what = "page in front", .actual = [&] { return front(d.Frame1); }, .expected = 0},
        {.what = "Option1(0)", .actual = [&] { return optionValue(d.Option1[0]); }, .expected = -1},
        {.what = "Check1", .actual = [&] { return checkValue(d.Check1); }, .expected = 1},
        {.what = "Frame3 enabled", .actual = [&] { return d.Frame3->isEnabled(); }, .expected = true},
        {.what = "Command5(0)", .actual = [&] { return colour(d.Command5[0]); }, .expected = 0x00FFFFFFu},
        {.what = "Command5(1)", .actual = [&] { return colour(d.Command5[1]); }, .expected = 0x00C0FFC0u},
        {.what = "Command5(2)", .actual = [&] { return colour(d.Command5[2]); }, .expected = 0x00C0FFC0u},
        {.what = "Combo2", .actual = [&] { return listIndex(d.Combo2); }, .expected = 0},
        {.what = "Check2", .actual = [&] { return checkValue(d.Check2); }, .expected = 0},
        {.what = "Option3(0)", .actual = [&] { return optionValue(d.Option3[0]); }, .expected = -1},
        {.what = "Option3(1)", .actual = [&] { return optionValue(d.Option3[1]); }, .expected = 0},
        {.what = "Option3(7)", .actual = [&] { return optionValue(d.Option3[7]); }, .expected = -1},
        {.what = "Option3(6)", .actual = [&] { return optionValue(d.Option3[6]); }, .expected = 0},
        {.what = "Option3(3)", .actual = [&] { return optionValue(d.Option3[3]); }, .expected = -1},
        {.what = "Option3(2)", .actual = [&] { return optionValue(d.Option3[2]); }, .expected = 0},
        {.what = "Option3(4)", .actual = [&] { return optionValue(d.Option3[4]); }, .expected = -1},
        {.what = "Option3(5)", .actual = [&] { return optionValue(d.Option3[5]); }, .expected = 0},
        {.what = "Frame6 shown",
         .actual = [&] { return shown(d.Frame6[0]) || shown(d.Frame6[1]) || shown(d.Frame6[2]); },
         .expected = false},
        {.what = "Frame6 enabled",
         .actual =
             [&] { return d.Frame6[0]->isEnabled() || d.Frame6[1]->isEnabled() || d.Frame6[2]->isEnabled(); },
         .expected = false},
        {.what = "Command8(0)", .actual = [&] { return colour(d.Command8[0]); }, .expected = 0x00808080u},
        {.what = "Command8(1)", .actual = [&] { return colour(d.Command8[1]); }, .expected = 0x00969696u},
        {.what = "Command8(2)", .actual = [&] { return colour(d.Command8[2]); }, .expected = 0x0072D2F8u},
        {.what = "sample back",
         .actual = [&] { return QVariant(d.M_Degit1->BackColor()); },
         .expected = 0x00808080u},
        {.what = "sample unlit",
         .actual = [&] { return QVariant(d.M_Degit1->BaseForeColor()); },
         .expected = 0x00969696u},
        {.what = "sample lit",
         .actual = [&] { return QVariant(d.M_Degit1->DegitForeColor()); },
         .expected = 0x0072D2F8u},
        {.what = "sample size", .actual = [&] { return d.M_Degit1->DegitSize(); }, .expected = 0},
        {.what = "sample value", .actual = [&] { return d.M_Degit1->Value().toInt(); }, .expected = 123},
        {.what = "Check3(0..4)",
         .actual =
             [&] {
                 // One number stands for the whole group: the box states are not negative, so the
                 // sum is 0 only when each box is off.
                 int sum = 0;
                 for (const QCheckBox *c : d.Check3)
                     sum += checkValue(c);
                 return sum;
             },
         .expected = 0},
        {.what = "Combo4(0..4)",
         .actual =
             [&] {
                 QStringList s;
                 for (const QComboBox *c : d.Combo4)
                     s << c->currentText();
                 return s.join(',');
             },
         .expected = QStringLiteral("1,1,1,1,1")},
        {.what = "Combo4 enabled",
         .actual =
             [&] {
                 // Becomes true as soon as one list is enabled, so the expected false covers the
                 // whole group.
                 bool any = false;
                 for (const QComboBox *c : d.Combo4)
                     any = any || c->isEnabled();
                 return any;
             },
         .expected = false},
        {.what = "Check3(4) enabled", .actual = [&] { return d.Check3[4]->isEnabled(); }, .expected = false},
        {.what = "Command9(0)", .actual = [&] { return colour(d.Command9[0]); }, .expected = 0x00808080u},
        {.what = "Command9(1)", .actual = [&] { return colour(d.Command9[1]); }, .expected = 0x0000FFFFu},
        {.what = "Command9(2)", .actual = [&] { return colour(d.Command9[2]); }, .expected = 0x0000FFFFu},
        {.what = "Combo3", .actual = [&] { return listIndex(d.Combo3); }, .expected = -1},
        {.what = "Combo6", .actual = [&] { return listIndex(d.Combo6); }, .expected = -1},
        {.what = "Combo5", .actual = [&] { return listIndex(d.Combo5); }, .expected = -1},
        {.what = "Check4", .actual = [&] { return checkValue(d.Check4); }, .expected = 0},
        {.what = "Check5", .actual = [&] { return checkValue(d.Check5); }, .expected = 0},
        {.what = "Option5(1)", .actual = [&] { return optionValue(d.Option5[1]); }, .expected = -1},
        {.what = "sound sub-page in front", .actual = [&] { return front(d.Frame2); }, .expected = 1},
        {.what = "Option6(0)", .actual = [&] { return optionValue(d.Option6[0]); }, .expected = 0},
        {.what = "Option6(1)", .actual = [&] { return optionValue(d.Option6[1]); }, .expected = -1},
        {.what = "Option2(0)", .actual = [&] { return optionValue(d.Option2[0]); }, .expected = -1},
        {.what = "Option2(1)", .actual = [&] { return optionValue(d.Option2[1]); }, .expected = 0},
        {.what = "Option2(2)", .actual = [&] { return optionValue(d.Option2[2]); }, .expected = -1},
        {.what = "Option2(3)", .actual = [&] { return optionValue(d.Option2[3]); }, .expected = 0},
        {.what = "Option7(0)", .actual = [&] { return optionValue(d.Option7[0]); }, .expected = -1},
        {.what = "Option7(1)", .actual = [&] { return optionValue(d.Option7[1]); }, .expected = 0},
        {.what = "Combo1",
         .actual = [&] { return d.Combo1->currentText(); },
         .expected = QStringLiteral("1")},
        {.what = "chkUseSeiriPrev", .actual = [&] { return checkValue(d.chkUseSeiriPrev); }, .expected = 0},
        {.what = "Frame10 shown or enabled",
         .actual = [&] { return shown(d.Frame10) || d.Frame10->isEnabled(); },
         .expected = false},
        {.what = "Frame7 shown or enabled",
         .actual = [&] { return shown(d.Frame7) || d.Frame7->isEnabled(); },
         .expected = false},
        {.what = "Option4(0)", .actual = [&] { return optionValue(d.Option4[0]); }, .expected = -1},
        {.what = "Option4(1)", .actual = [&] { return optionValue(d.Option4[1]); }, .expected = 0},
        {.what = "Option4(2)", .actual = [&] { return optionValue(d.Option4[2]); }, .expected = 0},
        {.what = "Label10",
         .actual = [&] { return d.Label10->text(); },
         .expected = QStringLiteral("2024/03/07")},
        {.what = "texts",
         .actual =
             [&] {
                 // Joins the contents of the text boxes; the result is empty only if each of them
                 // is, so one row covers them all.
                 QString all;
                 for (const QLineEdit *e : d.Text2)
                     all += e->text();
                 // This array can hold null entries, hence the test before use. The other two text
                 // box arrays are read without one.
                 for (const QLineEdit *e : d.txtSelectSound)
                     if (e)
                         all += e->text();
                 for (const QLineEdit *e : d.txtSelectPanel)
                     all += e->text();
                 return all + d.txtSeiriPlgDir->text();
             },
         .expected = QString()},
    };
    // The expectation does not stop the test, so one run reports each wrong row by its name.
    for (const Row &row : rows)
        EXPECT_EQ(row.actual(), row.expected) << row.what;
}

// Ties the dialog's initial state to the default member values of the records, so a default
// changed on only one side is noticed here.
TEST_F(OptionDialog, FreshDialogCollectsTheRecordDefaults)
{
    SeirikenInfo expected;
    // The date is the one default that the record does not supply itself; the dialog fills it from
    // the clock.
    expected.FixedDate = QStringLiteral("2024/03/07");
    // Both what the controls hold and the value the dialog put them into at its creation.
    Options collected;
    dlg->GetOptionInfo(collected);
    for (const Options *o : {&collected, &dlg->value()}) {
        EXPECT_EQ(o->folderInfo, FolderInfo{});
        EXPECT_EQ(o->panelInfo, PanelInfo{});
        EXPECT_EQ(o->degitInfo, DegitInfo{});
        EXPECT_EQ(o->chimeiInfo, ChimeiInfo{});
        EXPECT_EQ(o->soundInfo, SoundInfo{});
        EXPECT_EQ(o->seirikenInfo, expected);
    }
}

// The order of the items is part of the stored format, since a record keeps the position in the
// list. Inserting or moving an item would change the meaning of saved settings. The lengths matter
// as well: Combo2 has 12 items, so 11 is its highest valid position.
TEST_F(OptionDialog, ListItems)
{
    EXPECT_EQ(items(dlg->Combo2), (QStringList{
                                      QStringLiteral("1,2,3... 23 （既定の表示）"),
                                      QStringLiteral("0,1,2... 22"),
                                      QStringLiteral("「なし」、1,2... 22"),
                                      QStringLiteral("「なし」、2,3... 23"),
                                      QStringLiteral("「無券」、1,2... 22"),
                                      QStringLiteral("「無券」、2,3... 23"),
                                      QStringLiteral("「券なし」、1,2... 22"),
                                      QStringLiteral("「券なし」、2,3... 23"),
                                      QStringLiteral("「券無し」、1,2... 22"),
                                      QStringLiteral("「券無し」、2,3... 23"),
                                      QStringLiteral("(無地)、1,2... 22"),
                                      QStringLiteral("(無地)、2,3... 23"),
                                  }));
    // The first four lists count to 23 and the fifth to 150, so their highest positions are 22 and
    // 149. Position 22 shows the text "23".
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(items(dlg->Combo4[k]), numbers(23)) << k;
    EXPECT_EQ(items(dlg->Combo4[4]), numbers(150));
    EXPECT_EQ(items(dlg->Combo1), numbers(150));
    EXPECT_EQ(items(dlg->Combo3), (QStringList{QStringLiteral("ゴシック体"), QStringLiteral("明朝体"),
                                               QStringLiteral("漢字はゴシック、それ以外は明朝"),
                                               QStringLiteral("漢字は明朝、それ以外はゴシック"),
                                               QStringLiteral("英数字はゴシック、それ以外は明朝")}));
    EXPECT_EQ(items(dlg->Combo6), (QStringList{QStringLiteral("「次は」表示なし"),
                                               QStringLiteral("「次は」を表示（「は」が小さい）"),
                                               QStringLiteral("「次は」を表示（同じ大きさ）")}));
    EXPECT_EQ(items(dlg->Combo5),
              (QStringList{QStringLiteral("すべてゴシック体"), QStringLiteral("「は」だけ明朝体"),
                           QStringLiteral("すべて明朝体"), QStringLiteral("「は」だけゴシック体")}));
}

TEST_F(OptionDialog, PageButtonsBringTheirPageToTheFront)
{
    // The order jumps back and forth and ends on page 2, which is not the page a new dialog starts
    // with. The reopening check below can then tell a remembered page from a reset one.
    for (int k : {3, 0, 5, 1, 4, 2}) {
        dlg->Option1[k]->click();
        EXPECT_EQ(front(dlg->Frame1), k);
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ(optionValue(dlg->Option1[j]), j == k ? -1 : 0);
    }
    // Hidden and shown again, the dialog reopens on the page last chosen.
    dlg->show();
    // OK is used to hide the dialog, as it would be in normal use, and the second show() must
    // leave the page choice alone.
    dlg->Command4->click();
    dlg->show();
    EXPECT_EQ(front(dlg->Frame1), 2);
    dlg->hide();

    // Sub-page 1 is in front at the start, so choosing 0 first makes both clicks cause a real
    // change.
    dlg->Option5[0]->click();
    EXPECT_EQ(front(dlg->Frame2), 0);
    dlg->Option5[1]->click();
    EXPECT_EQ(front(dlg->Frame2), 1);
}

// Checks that each box switches its dependent controls on and off, and then that boxes do not
// affect one another's controls.
TEST_F(OptionDialog, CheckBoxesEnableTheirControls)
{
    struct Case {
        const char *name;
        QCheckBox *box;
        std::vector<QWidget *> targets;
    };
    frmOption &d = *dlg;
    const std::vector<Case> cases = {
        {.name = "Check1", .box = d.Check1, .targets = {d.Frame3}},
        {.name = "Check3(0)", .box = d.Check3[0], .targets = {d.Combo4[0], d.Check3[4]}},
        {.name = "Check3(1)", .box = d.Check3[1], .targets = {d.Combo4[1]}},
        {.name = "Check3(2)", .box = d.Check3[2], .targets = {d.Combo4[2]}},
        {.name = "Check3(3)", .box = d.Check3[3], .targets = {d.Combo4[3], d.Combo4[4]}},
    };
    for (const Case &c : cases) {
        // Two clicks take a box through both states whatever it starts with: Check1 begins checked
        // and goes off, then on, while the Check3 boxes go on, then off. Each box is back in its
        // first state afterwards.
        for (int round = 0; round < 2; ++round) {
            c.box->click();
            const bool on = c.box->isChecked();
            for (QWidget *w : c.targets)
                EXPECT_EQ(w->isEnabled(), on) << c.name << " round " << round;
        }
    }
    // Only the targets move: "0から数える" changes nothing else.
    d.Check3[0]->click();
    // This box responds only because the click before it enabled it: click() does nothing on a
    // disabled button. After the loop the Check3 boxes were all off, so the lists of boxes 1 and 3
    // are expected to be still disabled.
    d.Check3[4]->click();
    EXPECT_TRUE(d.Combo4[0]->isEnabled());
    EXPECT_FALSE(d.Combo4[1]->isEnabled());
    EXPECT_FALSE(d.Combo4[3]->isEnabled());
}

// The buttons of Option3 form separate pairs: 0 with 1, 7 with 6, 3 with 2 and 4 with 5, where the
// first of each is selected at the start. Button 1 shows the picture groups, button 0 hides them.
TEST_F(OptionDialog, PanelChoiceShowsAndHidesThePictureGroups)
{
    dlg->Option3[1]->click();
    for (QGroupBox *g : dlg->Frame6) {
        EXPECT_TRUE(shown(g));
        EXPECT_TRUE(g->isEnabled());
    }
    // These two buttons can be clicked only after button 1 has enabled the groups. Choosing 6 has
    // to release 7, while 3, in a pair that was not touched, stays selected.
    dlg->Option3[6]->click();
    dlg->Option3[5]->click();
    EXPECT_EQ(optionValue(dlg->Option3[1]), -1) << "the four groups are independent";
    EXPECT_EQ(optionValue(dlg->Option3[7]), 0);
    EXPECT_EQ(optionValue(dlg->Option3[3]), -1);

    dlg->Option3[0]->click();
    for (QGroupBox *g : dlg->Frame6) {
        EXPECT_FALSE(shown(g));
        EXPECT_FALSE(g->isEnabled());
    }
    EXPECT_EQ(optionValue(dlg->Option3[6]), -1) << "the choices inside are kept";
    EXPECT_EQ(optionValue(dlg->Option3[5]), -1);
}

TEST_F(OptionDialog, PreviewSwitchShowsThePluginAndDateGroups)
{
    dlg->chkUseSeiriPrev->click();
    EXPECT_TRUE(shown(dlg->Frame10) && dlg->Frame10->isEnabled());
    EXPECT_TRUE(shown(dlg->Frame7) && dlg->Frame7->isEnabled());
    dlg->chkUseSeiriPrev->click();
    // With "or" inside the false expectation, a group passes only if it is both hidden and
    // disabled.
    EXPECT_FALSE(shown(dlg->Frame10) || dlg->Frame10->isEnabled());
    EXPECT_FALSE(shown(dlg->Frame7) || dlg->Frame7->isEnabled());
}

// Fixes the order inside the OK button: the callback runs once while the dialog is still on
// screen, and the dialog hides after it returns.
TEST_F(OptionDialog, OkAppliesThenHides)
{
    int applied = 0;
    bool visibleWhileApplying = false;
    dlg->onSetProp = [&] {
        ++applied;
        visibleWhileApplying = dlg->isVisible();
    };
    dlg->show();
    dlg->Command4->click();
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(visibleWhileApplying);
    EXPECT_FALSE(dlg->isVisible());

    // Called directly, SetProp runs the same callback even with the dialog hidden, so code other
    // than the button can apply the settings.
    dlg->SetProp();
    EXPECT_EQ(applied, 2);
}

// Escape and close() would normally dismiss a QDialog. Here both must leave it open and apply
// nothing, so that edits can never be left on the controls without passing through OK.
TEST_F(OptionDialog, OkIsTheOnlyWayOut)
{
    int applied = 0;
    dlg->onSetProp = [&] { ++applied; };
    dlg->show();
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());
    dlg->close();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dlg->windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(applied, 0);
    dlg->Command4->click();
    EXPECT_FALSE(dlg->isVisible());
}

// The text boxes and folder buttons share an index, so each button must fill its own box. Paths
// are compared as QDir objects, which makes spelling differences such as a trailing slash
// irrelevant.
TEST_F(OptionDialog, FolderPicker)
{
    const QString folder = testsupport::tempFolder();
    for (int k = 0; k < 2; ++k) {
        QString title;
        companion::setDialogHook(pickFile(folder, &title));
        dlg->Command3[k]->click();
        EXPECT_EQ(title, QStringLiteral("フォルダーを選択してください"));
        EXPECT_EQ(QDir(dlg->Text2[k]->text()), QDir(folder)) << k;

        // An empty path makes pickFile cancel the dialog. The box already holds the folder by now,
        // so a cancel that cleared it would show.
        companion::setDialogHook(pickFile(QString()));
        dlg->Command3[k]->click();
        EXPECT_EQ(QDir(dlg->Text2[k]->text()), QDir(folder)) << "cancel keeps the text";
    }
}

TEST_F(OptionDialog, SoundAndPicturePickers)
{
    const QString folder = testsupport::tempFolder();
    const QString wav = touch(folder, QStringLiteral("チャイム.wav"));
    const QString bmp = touch(folder, QStringLiteral("panel.bmp"));
    // Index 2 is left out: the sound arrays are used with a gap, which is why other loops over the
    // text boxes test for null.
    for (int k : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10}) {
        QString title;
        QStringList filters;
        companion::setDialogHook(pickFile(wav, &title, &filters));
        dlg->cmdSelectSound[k]->click();
        EXPECT_EQ(title, QStringLiteral("サウンドの選択"));
        // A fatal check, because the next lines index into the list and would read past its end if
        // a filter were absent.
        ASSERT_EQ(filters.size(), 2);
        EXPECT_TRUE(filters[0].startsWith(QStringLiteral("Waveサウンド(*.wav)")));
        EXPECT_TRUE(filters[1].startsWith(QStringLiteral("MIDIサウンド(*.mid)")));
        EXPECT_EQ(dlg->txtSelectSound[k]->text(), wav) << k;

        companion::setDialogHook(pickFile(QString()));
        dlg->cmdSelectSound[k]->click();
        EXPECT_EQ(dlg->txtSelectSound[k]->text(), wav) << "cancel keeps slot " << k;
    }
    // The picture buttons sit in the groups that only count while pictures are set one by one.
    companion::setDialogHook([](QDialog &) { ADD_FAILURE() << "a disabled picker opened"; });
    // The picture groups are still disabled, so this click must open nothing; the hook just
    // installed fails the test if a dialog appears. The click after it selects picture-by-picture
    // mode, which makes the loop below possible.
    dlg->Command6[0]->click();
    dlg->Option3[1]->click();
    for (int k = 0; k < 3; ++k) {
        QString title;
        QStringList filters;
        companion::setDialogHook(pickFile(bmp, &title, &filters));
        dlg->Command6[k]->click();
        EXPECT_EQ(title, QStringLiteral("パネル画像の選択"));
        ASSERT_EQ(filters.size(), 3);
        EXPECT_TRUE(filters[0].startsWith(QStringLiteral("ビットマップ(*.bmp)")));
        EXPECT_TRUE(filters[1].startsWith(QStringLiteral("GIF画像(*.gif)")));
        EXPECT_TRUE(filters[2].startsWith(QStringLiteral("JPEG画像(*.jpg)")));
        EXPECT_EQ(dlg->txtSelectPanel[k]->text(), bmp);

        companion::setDialogHook(pickFile(QString()));
        dlg->Command6[k]->click();
        EXPECT_EQ(dlg->txtSelectPanel[k]->text(), bmp);
    }
}

// Each filter names its patterns once, as the user reads them in the list of file types.
TEST_F(OptionDialog, PickersOfferTheirFiltersAsWritten)
{
    struct Row {
        const char *what;
        QPushButton *button;
        QStringList filters;
    };
    // The picture button reacts only in picture-by-picture mode, and the plug-in button needs the
    // preview switch that is clicked after the table. Without these clicks no dialog would open
    // and the filter list would stay empty.
    dlg->Option3[1]->click();
    const std::vector<Row> rows = {
        {.what = "sound",
         .button = dlg->cmdSelectSound[8],
         .filters = {QStringLiteral("Waveサウンド(*.wav)"), QStringLiteral("MIDIサウンド(*.mid)")}},
        {.what = "picture",
         .button = dlg->Command6[1],
         .filters = {QStringLiteral("ビットマップ(*.bmp)"), QStringLiteral("GIF画像(*.gif)"),
                     QStringLiteral("JPEG画像(*.jpg)")}},
        {.what = "plug-in", .button = dlg->Command1, .filters = {QStringLiteral("整理券プラグイン(*.4SP)")}},
    };
    dlg->chkUseSeiriPrev->click();
    for (const Row &row : rows) {
        QStringList filters;
        // The hook copies the filters out and then cancels, so the fields keep their contents. The
        // whole list is compared here, where the other picker tests look only at how each filter
        // begins.
        companion::setDialogHook(pickFile(QString(), nullptr, &filters));
        row.button->click();
        EXPECT_EQ(filters, row.filters) << row.what;
    }
}

// A picker opens where the field's current value lies, or as near to it as exists.
TEST_F(OptionDialog, PickersOpenInTheFolderOfTheCurrentValue)
{
    // Builds a small tree with nested, sibling and absent folders. Only a.wav is a real file; the
    // picture and plug-in rows name files that do not exist, because the folder alone decides
    // where the picker opens.
    const QString root = testsupport::tempFolder();
    QDir(root).mkpath(QStringLiteral("音/チャイム"));
    QDir(root).mkpath(QStringLiteral("路線"));
    QDir(root).mkpath(QStringLiteral("pictures"));
    const QString sounds = root + QStringLiteral("/音/チャイム");
    const QString wav = touch(sounds, QStringLiteral("a.wav"));
    dlg->Option3[1]->click();
    dlg->chkUseSeiriPrev->click();

    struct Row {
        const char *what;
        // Runs just before the row's click and not while the table is built, since several rows
        // write different values into the same text box.
        std::function<void()> prepare;
        QPushButton *button;
        QString expected;
    };
    // The rows share one dialog and depend on their order. The last row, for example, finds the
    // route folder that the row before it wrote into Text2[0]. Keep this in mind when moving or
    // inserting rows.
    const std::vector<Row> rows = {
        {.what = "sound file",
         .prepare = [&] { dlg->txtSelectSound[8]->setText(wav); },
         .button = dlg->cmdSelectSound[8],
         .expected = sounds},
        {.what = "missing sound file in an existing folder",
         .prepare = [&] { dlg->txtSelectSound[8]->setText(sounds + QStringLiteral("/gone.wav")); },
         .button = dlg->cmdSelectSound[8],
         .expected = sounds},
        {.what = "sound in a missing folder: its nearest existing parent",
         .prepare = [&] { dlg->txtSelectSound[8]->setText(root + QStringLiteral("/音/消えた/b/c.wav")); },
         .button = dlg->cmdSelectSound[8],
         .expected = root + QStringLiteral("/音")},
        {.what = "empty slot: the folder of another sound slot",
         .prepare =
             [&] {
                 // Slot 8 still holds the missing path from the previous row. Clearing it leaves
                 // slot 4 as the only sound slot with a value, so button 9, whose own slot is
                 // empty, can take its folder from nowhere else.
                 dlg->txtSelectSound[8]->clear();
                 dlg->txtSelectSound[4]->setText(wav);
             },
         .button = dlg->cmdSelectSound[9],
         .expected = sounds},
        {.what = "no sound anywhere: the home folder",
         .prepare =
             [&] {
                 for (QLineEdit *e : dlg->txtSelectSound)
                     if (e)
                         e->clear();
             },
         .button = dlg->cmdSelectSound[0],
         .expected = QDir::homePath()},
        {.what = "panel picture",
         .prepare = [&] { dlg->txtSelectPanel[2]->setText(root + QStringLiteral("/pictures/on2.bmp")); },
         .button = dlg->Command6[2],
         .expected = root + QStringLiteral("/pictures")},
        {.what = "plug-in",
         .prepare = [&] { dlg->txtSeiriPlgDir->setText(root + QStringLiteral("/路線/x.4SP")); },
         .button = dlg->Command1,
         .expected = root + QStringLiteral("/路線")},
        {.what = "route folder: the folder itself",
         .prepare = [&] { dlg->Text2[0]->setText(root + QStringLiteral("/路線")); },
         .button = dlg->Command3[0],
         .expected = root + QStringLiteral("/路線")},
        {.what = "empty announcement folder: the route folder",
         .prepare = [&] { dlg->Text2[1]->clear(); },
         .button = dlg->Command3[1],
         .expected = root + QStringLiteral("/路線")},
    };
    for (const Row &row : rows) {
        row.prepare();
        QString opened;
        // Cancels again and writes the folder the picker started in to opened, so the click leaves
        // the prepared values as they are for later rows.
        companion::setDialogHook(pickFile(QString(), nullptr, nullptr, &opened));
        row.button->click();
        EXPECT_EQ(QDir(opened), QDir(row.expected)) << row.what << ": " << opened.toStdString();
    }
}

// The note under the pre-announcement slots stays clear of them, shows all its lines and stays
// inside its sub-page.
TEST_F(OptionDialog, AnnouncementNoteLeavesTheSlotsFree)
{
    dlg->Option1[4]->click();
    dlg->Option5[0]->click();
    const QLabel *note = dlg->Label1[7];
    const QWidget *page = dlg->Frame2[0];
    // geometry() is measured from the parent widget. Rectangles can be compared only between
    // children of the same parent, so this check and the one in the loop are fatal.
    ASSERT_EQ(note->parentWidget(), page);
    const QRect noteRect = note->geometry();
    struct Row {
        const char *what;
        const QWidget *widget;
    };
    const std::vector<Row> rows = {
        {.what = "「1」の場合", .widget = dlg->Label1[9]},
        {.what = "slot 4", .widget = dlg->txtSelectSound[4]},
        {.what = "button 4", .widget = dlg->cmdSelectSound[4]},
        {.what = "「2」の場合", .widget = dlg->Label1[10]},
        {.what = "slot 5", .widget = dlg->txtSelectSound[5]},
        {.what = "button 5", .widget = dlg->cmdSelectSound[5]},
        {.what = "「3」の場合", .widget = dlg->Label1[11]},
        {.what = "slot 6", .widget = dlg->txtSelectSound[6]},
        {.what = "button 6", .widget = dlg->cmdSelectSound[6]},
        {.what = "flag option", .widget = dlg->Option2[3]},
        {.what = "always option", .widget = dlg->Option2[2]},
        {.what = "slot 3", .widget = dlg->txtSelectSound[3]},
    };
    for (const Row &row : rows) {
        ASSERT_EQ(row.widget->parentWidget(), page) << row.what;
        EXPECT_FALSE(noteRect.intersects(row.widget->geometry()))
            << row.what << " " << row.widget->geometry().y() << "+" << row.widget->geometry().height()
            << " note at " << noteRect.y();
    }
    // For wrapped text heightForWidth gives the height needed at that width. A label that is lower
    // than this would cut off its last lines, for instance after the text has been made longer.
    EXPECT_GE(noteRect.height(), note->heightForWidth(noteRect.width())) << "every line of the note shows";
    EXPECT_TRUE(page->contentsRect().contains(noteRect))
        << noteRect.bottom() << " in a page ending at " << page->contentsRect().bottom();
}

TEST_F(OptionDialog, ColourButtonsUseTheChooser)
{
    int applied = 0;
    dlg->onSetProp = [&] { ++applied; };
    std::vector<optionsdialog::ColorButton *> all;
    // Collects the buttons of three groups into one list, so that the same pick and cancel steps
    // run on each.
    for (const auto &group : {dlg->Command5, dlg->Command8, dlg->Command9})
        all.insert(all.end(), group.begin(), group.end());
    int n = 0;
    for (optionsdialog::ColorButton *b : all) {
        // The running number makes each colour different: button 0 gets (10, 20, 200) and button 3
        // gets (13, 20, 197). A button that received its neighbour's colour would therefore not
        // match.
        const QColor chosen(10 + n, 20, 200 - n);
        companion::setDialogHook(colourPick(chosen));
        b->click();
        EXPECT_EQ(b->BackColor(), platform::bgrFromColor(chosen)) << n;
        companion::setDialogHook(colourPick(QColor()));
        b->click();
        EXPECT_EQ(b->BackColor(), platform::bgrFromColor(chosen)) << "cancel keeps colour " << n;
        ++n;
    }
    EXPECT_EQ(applied, 0) << "nothing reaches the display before OK";
}

// The sample cell mirrors the Command8 buttons at once, without OK: button 0 gives the background
// and button 2 the lit digits. Blue reads back as 0x00FF0000 and red as 0x000000FF, since blue
// sits in the high byte.
TEST_F(OptionDialog, DigitColoursFollowOnTheSampleCell)
{
    companion::setDialogHook(colourPick(QColor(0, 0, 255)));
    dlg->Command8[0]->click();
    companion::setDialogHook(colourPick(QColor(255, 0, 0)));
    dlg->Command8[2]->click();
    EXPECT_EQ(dlg->M_Degit1->BackColor(), 0x00FF0000u);
    EXPECT_EQ(dlg->M_Degit1->DegitForeColor(), 0x000000FFu);
    // The properties alone would not prove that the cell was redrawn, so the picture is examined
    // too: a corner for the background, then the whole area for at least one pixel in the exact
    // lit colour.
    const QImage cell = dlg->M_Degit1->image();
    EXPECT_EQ(cell.pixelColor(0, cell.height() - 1), QColor(0, 0, 255)) << "background corner";
    bool litSeen = false;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            litSeen = litSeen || cell.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(litSeen);

    // A cancelled chooser still refreshes the sample from the buttons.
    dlg->M_Degit1->setBackColor(0);
    companion::setDialogHook(colourPick(QColor()));
    dlg->Command8[1]->click();
    // The sample was forced to black above, so the blue can only have been read from button 0,
    // even though button 1 was clicked and its chooser cancelled.
    EXPECT_EQ(dlg->M_Degit1->BackColor(), 0x00FF0000u);
}

TEST_F(OptionDialog, ColourChooserKeepsTheCustomTable)
{
    // Qt's chooser has 16 custom colours, 0 to 15. Entry 16 lies beyond them and must come through
    // the exchange unchanged, so it is marked with a value of its own here.
    dlg->value().custColors[16] = 0x123456;
    companion::setDialogHook([](QDialog &d) {
        auto &cd = dynamic_cast<QColorDialog &>(d);
        QColorDialog::setCustomColor(0, QColor(1, 2, 3));
        cd.setCurrentColor(QColor(1, 2, 3));
        static_cast<QDialog &>(cd).done(QDialog::Accepted);
    });
    dlg->Command9[1]->click();
    // The custom table is written to the value as soon as the chooser closes, without waiting for
    // OK. QColor(1, 2, 3) becomes 0x00030201, with red in the lowest byte.
    EXPECT_EQ(dlg->value().custColors[0], 0x00030201);
    EXPECT_EQ(dlg->value().custColors[16], 0x123456);
}

TEST_F(OptionDialog, DatePicker)
{
    // Moves today away from the date that will be picked, and the label is set to a third date
    // below. The expected text can then come only from the calendar, not from the clock or the old
    // label.
    clock.setNow(QDateTime(QDate(2025, 1, 1), QTime(8, 0)));
    companion::setDialogHook([](QDialog &d) {
        d.findChild<QCalendarWidget *>(QStringLiteral("calendar"))->setSelectedDate(QDate(2024, 3, 7));
        d.accept();
    });
    // Enables the date group, without which the button that opens the calendar would ignore the
    // click.
    dlg->chkUseSeiriPrev->click();
    dlg->Label10->setText(QStringLiteral("1999/12/31"));
    dlg->Command7->click();
    EXPECT_EQ(dlg->Label10->text(), QStringLiteral("2024/03/07"));

    companion::setDialogHook([](QDialog &d) { d.reject(); });
    dlg->Label10->setText(QStringLiteral("1999/12/31"));
    dlg->Command7->click();
    EXPECT_EQ(dlg->Label10->text(), QStringLiteral("1999/12/31"));
}

// Follows a plug-in path from the picker through the loader callback to the text box. The box
// changes only when the loader returns true; cancel, refusal and acceptance are run in turn on the
// same dialog, so the counters add up from step to step.
TEST_F(OptionDialog, PluginPicker)
{
    const QString folder = testsupport::tempFolder();
    const QString plugin = touch(folder, QStringLiteral("ticket.4SP"));
    QStringList loaded;
    int cleared = 0;
    bool accept = false;
    // Stands in for the loader: it notes each path and answers with the current state of accept,
    // which is captured by reference so that the test can switch from refusal to acceptance later.
    dlg->onSetPlgin = [&](const QString &path, QListWidget *, QPlainTextEdit *) {
        loaded << path;
        return accept;
    };
    dlg->onClearCompanyList = [&] { ++cleared; };
    dlg->txtSeiriPlgDir->setText(QStringLiteral("old.4SP"));
    dlg->chkUseSeiriPrev->click();

    // Cancelled: nothing at all.
    companion::setDialogHook(pickFile(QString()));
    dlg->Command1->click();
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_EQ(cleared, 0);
    EXPECT_TRUE(messages.entries().isEmpty());

    // Refused by the loader: the message, the old path kept, the company list emptied.
    QString title;
    QStringList filters;
    companion::setDialogHook(pickFile(plugin, &title, &filters));
    dlg->Command1->click();
    EXPECT_EQ(title, QStringLiteral("プラグインの選択"));
    ASSERT_EQ(filters.size(), 1);
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("整理券プラグイン(*.4SP)")));
    EXPECT_EQ(loaded, QStringList{plugin});
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(dlg->txtSeiriPlgDir->text(), QStringLiteral("old.4SP"));
    // Fatal, since the entry is read right after. The refusal must produce exactly one message.
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].text,
              QStringLiteral("指定したファイルはプラグインでないか、内容が不正です"));
    EXPECT_EQ(messages.entries()[0].title, QStringLiteral("プラグインロードエラー"));
    EXPECT_EQ(messages.entries()[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(messages.entries()[0].buttons, platform::MsgButtons::Ok);

    // Accepted: the path is taken.
    accept = true;
    // The hook from the refused attempt is still installed, so the same file is picked again and
    // only the loader's answer differs.
    dlg->Command1->click();
    EXPECT_EQ(dlg->txtSeiriPlgDir->text(), plugin);
    EXPECT_EQ(messages.entries().size(), 1);

    // An empty path never reaches the loader.
    EXPECT_FALSE(dlg->SetPlgin(QString()));
    // The two entries are the refused and the accepted attempt. SetPlgin returned false for the
    // empty path without calling the loader, so no third one was added.
    EXPECT_EQ(loaded.size(), 2);
}

TEST_F(OptionDialog, ForgetPluginClearsPathListAndNotes)
{
    dlg->txtSeiriPlgDir->setText(QStringLiteral("a.4SP"));
    dlg->List1->addItem(QStringLiteral("日付の印字 ---> 可能"));
    dlg->txtPlginComment->setPlainText(QStringLiteral("注意"));
    // The button that drops the plug-in is used with the preview switched on, as the other plug-in
    // buttons are.
    dlg->chkUseSeiriPrev->click();
    dlg->Command11->click();
    EXPECT_TRUE(dlg->txtSeiriPlgDir->text().isEmpty());
    EXPECT_EQ(dlg->List1->count(), 0);
    EXPECT_TRUE(dlg->txtPlginComment->toPlainText().isEmpty());
}

TEST_F(OptionDialog, OpenFolderOnlyForAnExistingFolder)
{
    const QString folder = testsupport::tempFolder();
    const QString file = touch(folder, QStringLiteral("run.sh"));
    QDir(folder).mkdir(QStringLiteral("運賃"));
    const QString sub = folder + QStringLiteral("/運賃");
    // Pairs a typed text with the folder that should open. Blank text, a missing path and a
    // regular file open nothing; a trailing slash on an existing folder is accepted.
    struct Case {
        QString text;
        QString opens; // empty: nothing is opened
    };
    const std::vector<Case> cases = {
        {.text = QString(), .opens = QString()},
        {.text = QStringLiteral("   "), .opens = QString()},
        {.text = folder + QStringLiteral("/missing"), .opens = QString()},
        {.text = file, .opens = QString()},
        {.text = sub, .opens = sub},
        {.text = sub + QLatin1Char('/'), .opens = sub},
    };
    for (int k = 0; k < 2; ++k) {
        for (const Case &c : cases) {
            // A new recorder for each case starts with an empty list, so the expected count is
            // simply 0 or 1 and nothing carries over from the case before.
            UrlRecorder recorder;
            dlg->Text2[k]->setText(c.text);
            dlg->Command10[k]->click();
            if (c.opens.isEmpty()) {
                EXPECT_TRUE(recorder.opened.isEmpty()) << c.text.toStdString();
            } else {
                ASSERT_EQ(recorder.opened.size(), 1) << c.text.toStdString();
                EXPECT_EQ(QDir(recorder.opened[0].toLocalFile()), QDir(c.opens));
            }
        }
    }
    // Refusing a path is silent: none of the cases above may bring up a message box.
    EXPECT_TRUE(messages.entries().isEmpty());
}

namespace {

// Every field away from its default; list indices include -1 where a list allows no selection.
Options filledRecords()
{
    Options r;
    // Names each member of Options in order of declaration, by reference, so that assigning to a
    // name fills r. Adding a member to Options stops this from compiling until the list is
    // extended. The blocks after seirikenInfo are bound only for that reason and keep their
    // defaults.
    auto &[folderInfo, panelInfo, degitInfo, chimeiInfo, soundInfo, seirikenInfo, ctrlDataInfo, formInfo,
           custColors, cellCount, degitCellInfo] = r;
    folderInfo = {QStringLiteral("/data/運賃"), QStringLiteral("/data/放送")};
    // The values are matched by position, so reordering the struct's members would shift them. The
    // option fields come in pairs with exactly one at -1; a pair with both selected would not
    // survive the round trip.
    panelInfo = {0,
                 0x00112233,
                 0x00445566,
                 0x00778899,
                 11,
                 1,
                 0,
                 -1,
                 0,
                 -1,
                 0,
                 -1,
                 -1,
                 0,
                 QStringLiteral("off.bmp"),
                 QStringLiteral("on1.gif"),
                 QStringLiteral("on2.jpg")};
    // 22 and 149 are the last positions of the 23-item and 150-item lists, and -1 leaves a list
    // without a selection, so both ends of the allowed range are tried.
    degitInfo = {0x00010203, 0x00040506, 0x00070809, 1, 22, 1, 1, 5, 1, -1, 1, 149, 7};
    chimeiInfo = {0x000A0B0C, 0x000D0E0F, 4, 1, 2, 0x00102030, 3, 1};
    soundInfo = {QStringLiteral("系統.wav"),
                 QStringLiteral("reset.wav"),
                 0,
                 -1,
                 -1,
                 0,
                 QStringLiteral("step.wav"),
                 -1,
                 QStringLiteral("1.wav"),
                 QStringLiteral("2.mid"),
                 QStringLiteral("3.wav"),
                 0,
                 -1,
                 0,
                 -1,
                 QStringLiteral("tape.wav"),
                 QStringLiteral("t1.wav"),
                 QStringLiteral("t2.wav"),
                 QStringLiteral("t3.mid")};
    seirikenInfo = {1, QStringLiteral("/plug/券.4SP"), 0, 0, -1, QStringLiteral("2023/12/31")};
    return r;
}

} // namespace

// Loads a full record and reads it back from the controls, comparing block by block so that a
// failure names the block. The dialog's own value is compared too, since it could differ from the
// controls.
TEST_F(OptionDialog, SetThenGetRestoresEveryField)
{
    const Options filled = filledRecords();
    loadIntoDialog(*dlg, filled);
    Options back;
    dlg->GetOptionInfo(back);
    // The value took every field, and the controls hold it.
    for (const Options *o : {&back, &dlg->value()}) {
        EXPECT_EQ(o->folderInfo, filled.folderInfo);
        EXPECT_EQ(o->panelInfo, filled.panelInfo);
        EXPECT_EQ(o->degitInfo, filled.degitInfo);
        EXPECT_EQ(o->chimeiInfo, filled.chimeiInfo);
        EXPECT_EQ(o->soundInfo, filled.soundInfo);
        EXPECT_EQ(o->seirikenInfo, filled.seirikenInfo);
    }

    // Copying it in fired the reactions.
    EXPECT_FALSE(dlg->Frame3->isEnabled());
    for (QGroupBox *g : dlg->Frame6)
        EXPECT_TRUE(shown(g) && g->isEnabled());
    for (QComboBox *c : dlg->Combo4)
        EXPECT_TRUE(c->isEnabled());
    EXPECT_TRUE(dlg->Check3[4]->isEnabled());
    EXPECT_TRUE(shown(dlg->Frame10) && shown(dlg->Frame7));
    EXPECT_EQ(dlg->M_Degit1->BackColor(), 0x00010203u);
    EXPECT_EQ(dlg->M_Degit1->BaseForeColor(), 0x00040506u);
    EXPECT_EQ(dlg->M_Degit1->DegitForeColor(), 0x00070809u);

    // And the defaults come back the same way.
    Options defaults;
    // The record has no date of its own by default, while a new dialog takes it from the clock; it
    // is set by hand here to make the two comparable.
    defaults.seirikenInfo.FixedDate = QStringLiteral("2024/03/07");
    loadIntoDialog(*dlg, defaults);
    // A second, untouched dialog supplies the reference, so going back to the defaults has to undo
    // the earlier load completely.
    frmOption fresh;
    Options freshValues;
    fresh.GetOptionInfo(freshValues);
    Options again;
    dlg->GetOptionInfo(again);
    EXPECT_EQ(again.seirikenInfo, freshValues.seirikenInfo);
    EXPECT_EQ(again.panelInfo, freshValues.panelInfo);
    for (QGroupBox *g : dlg->Frame6)
        EXPECT_FALSE(shown(g));
}

// The steps are callbacks that look at the dialog's value while it is only partly loaded. This
// proves the order: pictures first, then the backlight step, then the digit colours, and the
// plug-in after the date has arrived.
TEST_F(OptionDialog, LoadStepsComeInOrder)
{
    Options filled = filledRecords();
    Options &value = dlg->value();
    QStringList steps;
    settingsfields::LoadSteps loadSteps{
        .reapplyBacklight =
            [&] {
                steps << QStringLiteral("backlight");
                EXPECT_EQ(value.panelInfo.PanelOn2File, QStringLiteral("on2.jpg")) << "pictures taken first";
                EXPECT_EQ(value.panelInfo.PanelOn2User, 0);
                // The record being loaded has 0x00010203 here. Seeing the default 0x00808080 shows
                // that the digit block has not been copied yet.
                EXPECT_EQ(value.degitInfo.DegitBackColor, 0x00808080) << "digit colours come after";
            },
        .reloadPlugin =
            [&](const QString &path) {
                steps << QStringLiteral("plugin ") + path;
                EXPECT_EQ(value.seirikenInfo.FixedDate, QStringLiteral("2023/12/31"))
                    << "the plug-in comes last";
                EXPECT_EQ(value.seirikenInfo.SeiriPlgFile, path);
                dlg->SetPlgin(path);
            },
    };
    // The loader refuses, which would bring up an error message if the file came from the picker.
    // During a load the same refusal must stay quiet, as the check of the recorder below confirms.
    dlg->onSetPlgin = [&](const QString &, QListWidget *, QPlainTextEdit *) { return false; };
    int applied = 0;
    dlg->onSetProp = [&] { ++applied; };
    settingsfields::takeDialogBlocks(value, filled, loadSteps);
    EXPECT_EQ(steps, (QStringList{QStringLiteral("backlight"), QStringLiteral("plugin /plug/券.4SP")}));
    EXPECT_EQ(applied, 0);
    EXPECT_TRUE(messages.entries().isEmpty()) << "the reload stays silent";

    // An empty plug-in path is not handed to the loader.
    filled.seirikenInfo.SeiriPlgFile.clear();
    steps.clear();
    // The first version of this step expects the digit colours to be at their defaults, which is
    // no longer true after one load. It is replaced by one that only notes the call.
    loadSteps.reapplyBacklight = [&] { steps << QStringLiteral("backlight"); };
    settingsfields::takeDialogBlocks(value, filled, loadSteps);
    EXPECT_EQ(steps, QStringList{QStringLiteral("backlight")});
}

// Stored fields may contradict one another, but a group of radio buttons can have only one
// selected. Fields are applied in order, so the last one set to -1 wins: -1 and -1 become 0 and
// -1. With 0 and 0 nothing is selected, and that state is kept.
TEST_F(OptionDialog, OptionGroupsEndWithTheLastSelectedField)
{
    struct Case {
        qint16 autoField, eachField;
        qint16 autoAfter, eachAfter;
    };
    for (const Case &c : {Case{.autoField = 0, .eachField = 0, .autoAfter = 0, .eachAfter = 0},
                          Case{.autoField = -1, .eachField = -1, .autoAfter = 0, .eachAfter = -1},
                          Case{.autoField = 0, .eachField = -1, .autoAfter = 0, .eachAfter = -1},
                          Case{.autoField = -1, .eachField = 0, .autoAfter = -1, .eachAfter = 0}}) {
        Options stored;
        stored.panelInfo.PanelAuto = c.autoField;
        stored.panelInfo.PanelEach = c.eachField;
        loadIntoDialog(*dlg, stored);
        Options back;
        dlg->GetOptionInfo(back);
        EXPECT_EQ(back.panelInfo.PanelAuto, c.autoAfter) << c.autoField << "," << c.eachField;
        EXPECT_EQ(back.panelInfo.PanelEach, c.eachAfter) << c.autoField << "," << c.eachField;
        // The dialog's value is adjusted along with the controls, so it never keeps a combination
        // that they cannot show.
        EXPECT_EQ(dlg->value().panelInfo, back.panelInfo) << c.autoField << "," << c.eachField;
        // The picture groups are hidden only while button 0 is selected; with neither button
        // selected they are shown.
        EXPECT_EQ(shown(dlg->Frame6[0]), !dlg->Option3[0]->isChecked());
    }
}

// A check box has a third, greyed state stored as 2. It must survive loading and reading back
// without turning into 1, and it counts as on for the controls that depend on the box, as Frame3
// shows.
TEST_F(OptionDialog, GreyedCheckStateRoundTrips)
{
    Options stored;
    stored.chimeiInfo.ChimeiBold = 2;
    stored.panelInfo.AutoSeiriNum = 2;
    loadIntoDialog(*dlg, stored);
    EXPECT_TRUE(dlg->Frame3->isEnabled());
    Options back;
    dlg->GetOptionInfo(back);
    EXPECT_EQ(back.chimeiInfo.ChimeiBold, 2);
    EXPECT_EQ(back.panelInfo.AutoSeiriNum, 2);
}

// Each case lies just outside what its control accepts: position 12 in a list of 12, -2 where -1
// means no selection, or 3 where a check box ends at 2. The load has to throw instead of clamping
// the value.
TEST_F(OptionDialog, ValuesTheControlsCannotHoldFail)
{
    struct Case {
        const char *name;
        std::function<void(Options &)> set;
    };
    const std::vector<Case> cases = {
        {.name = "style 12", .set = [](Options &o) { o.panelInfo.SeiriNumStyle = 12; }},
        {.name = "style -2", .set = [](Options &o) { o.panelInfo.SeiriNumStyle = -2; }},
        {.name = "cell 23", .set = [](Options &o) { o.degitInfo.InfoStopCell = 23; }},
        {.name = "column 150", .set = [](Options &o) { o.soundInfo.StepSndColumn = 150; }},
        {.name = "font 5", .set = [](Options &o) { o.chimeiInfo.ChimeiFontMode = 5; }},
        {.name = "check 3", .set = [](Options &o) { o.panelInfo.SeiriNumZero = 3; }},
    };
    for (const Case &c : cases) {
        // Starts from default records each time, so the single field set by the case is the only
        // possible cause of the failure.
        Options stored;
        c.set(stored);
        try {
            settingsfields::takeDialogBlocks(dlg->value(), stored, {});
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const platform::Failure &f) {
            EXPECT_EQ(f.code(), platform::IndexOutOfRange) << c.name;
        }
    }
}

TEST_F(OptionDialog, EveryControlIsNamedForScreenReaders)
{
    // Asks for the name the way a screen reader does. A widget without an accessible interface
    // yields an empty text and so fails the same check as an unnamed one.
    auto name = [](QWidget *w) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        return iface ? iface->text(QAccessible::Name) : QString();
    };
    int checked = 0;
    for (QWidget *w : dlg->findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) ||
                             qobject_cast<QComboBox *>(w) || qobject_cast<QListWidget *>(w) ||
                             qobject_cast<QPlainTextEdit *>(w) || qobject_cast<M_Degit *>(w);
        // Inner parts of the compound controls are named by their owners.
        if (!control || qobject_cast<QComboBox *>(w->parentWidget()) ||
            qobject_cast<QAbstractScrollArea *>(w->parentWidget()) ||
            qobject_cast<QAbstractScrollArea *>(w->parentWidget() ? w->parentWidget()->parentWidget()
                                                                  : nullptr))
            continue;
        ++checked;
        // Lists report their current item as the name and their label through a relation.
        EXPECT_FALSE(w->accessibleName().trimmed().isEmpty()) << w->metaObject()->className();
        if (!qobject_cast<QComboBox *>(w)) {
            EXPECT_FALSE(name(w).trimmed().isEmpty()) << w->metaObject()->className();
        }
        // A button with visible text must be announced with just that text, so that what is heard
        // and what is seen agree.
        if (auto *b = qobject_cast<QAbstractButton *>(w); b && !b->text().isEmpty()) {
            EXPECT_EQ(name(w), b->text());
        }
    }
    // Guards the loop itself: if the filter above skipped too much, the checks inside would pass
    // without having looked at much.
    EXPECT_GT(checked, 80);

    struct Pair {
        QWidget *control;
        QString name;
    };
    frmOption &d = *dlg;
    // Having some name is not enough, so a sample of controls is checked for the right one. Most
    // of these have no text of their own and must take the wording from the label that describes
    // them.
    for (const Pair &p : std::vector<Pair>{
             {.control = d.Text2[0], .name = d.Label3[0]->text()},
             {.control = d.Text2[1], .name = d.Label3[1]->text()},
             {.control = d.Combo2, .name = QStringLiteral("整理券番号表示設定")},
             {.control = d.Command5[1], .name = QStringLiteral("ON1：")},
             {.control = d.Command8[2], .name = QStringLiteral("発光時の文字色：")},
             {.control = d.Command9[2], .name = QStringLiteral("「次は」の文字色：")},
             {.control = d.Combo6, .name = QStringLiteral("「次は」表示オプション：")},
             {.control = d.txtSelectSound[0], .name = QStringLiteral("系統設定時のサウンド：")},
             {.control = d.txtSelectSound[9], .name = QStringLiteral("「2」の場合")},
             {.control = d.txtSelectPanel[1], .name = QStringLiteral("ON1の画像：")},
             {.control = d.List1, .name = QStringLiteral("上記プラグインのプロパティ：")},
             {.control = d.txtPlginComment, .name = QStringLiteral("上記プラグインの特記事項：")},
             {.control = d.Label10, .name = QStringLiteral("2024/03/07")},
             {.control = d.Command11, .name = QStringLiteral("プラグインの指定を解除")},
         })
        EXPECT_EQ(qobject_cast<QComboBox *>(p.control) ? p.control->accessibleName() : name(p.control),
                  p.name);

    // The label beside a list is reported as its label.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(d.Combo6);
    bool labelled = false;
    // Asks only for the widgets that act as a label for the list; the list's own name would not
    // show this link.
    for (const auto &[other, relation] : list->relations(QAccessible::Label))
        labelled = labelled || other->object() == d.Label17;
    EXPECT_TRUE(labelled);
}

// Checks the painted result instead of the property. The page with these buttons has to be in
// front, or the grab would show another one. Button 1 keeps its default colour, so it also shows
// that its neighbours' colours do not spill over.
TEST_F(OptionDialog, ColourButtonsShowTheirColour)
{
    dlg->Option1[1]->click();
    dlg->Command5[0]->setBackColor(0x000000FF);
    dlg->Command5[2]->setBackColor(0x00FF0000);
    const QImage page = dlg->grab().toImage();
    auto centre = [&](QWidget *w) { return page.pixelColor(w->mapTo(dlg.get(), w->rect().center())); };
    EXPECT_EQ(centre(dlg->Command5[0]), QColor(255, 0, 0));
    EXPECT_EQ(centre(dlg->Command5[1]), QColor(0xC0, 0xFF, 0xC0));
    EXPECT_EQ(centre(dlg->Command5[2]), QColor(0, 0, 255));
}

namespace {

// Visits the dialog's fields with their controls, checking each control's kind and noting it.
class ControlCheck {
public:
    explicit ControlCheck(const frmOption &dialog)
        : m_d(dialog)
    {
    }
    using Field = settingsfields::Field;
    // The visit calls the method that matches a field's kind and passes the stored value, which is
    // not needed here. Only the field's description is used, to look up its control and compare
    // the widget's class with the kind.
    void check(Field f, const qint16 &) { expect<QCheckBox>(f); }
    void choice(Field f, const qint16 &) { expect<QRadioButton>(f); }
    void list(Field f, const qint16 &)
    {
        expect<QComboBox>(f);
        // The load refuses a position exactly when the list would.
        if (auto *list = qobject_cast<QComboBox *>(m_d.control(f))) {
            // Ties the limit used for loading to the real length of the list. If an item is added
            // to the list but the field's count stays the same, the new choice would be refused on
            // the next load; this check fails first.
            EXPECT_EQ(list->count(), f.count) << f.name;
        }
    }
    void colour(Field f, const qint32 &) { expect<optionsdialog::ColorButton>(f); }
    void text(Field f, const QString &)
    {
        // Two widget classes are allowed for text, a text box or the label that shows the date, so
        // this method does not go through expect and has to note the control itself.
        QWidget *w = m_d.control(f);
        EXPECT_TRUE(qobject_cast<QLineEdit *>(w) || qobject_cast<QLabel *>(w)) << f.name;
        // The load cuts a text where its text box would, and names the text boxes for the user.
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            EXPECT_EQ(edit->maxLength(), f.length) << f.name;
            EXPECT_TRUE(f.caption != nullptr) << f.name;
        } else {
            // A label has no maximum length, which its field expresses as 0.
            EXPECT_EQ(f.length, 0) << f.name;
        }
        note(f, w);
    }

    std::set<const QWidget *> controls;
    int fields = 0;

private:
    template <class W> void expect(const Field &f)
    {
        QWidget *w = m_d.control(f);
        EXPECT_TRUE(qobject_cast<W *>(w)) << f.name;
        note(f, w);
    }
    // Counts the field before looking at its control, so a missing control still counts. A set
    // refuses a second entry of the same pointer, and that is how two fields sharing one control
    // are found.
    void note(const Field &f, const QWidget *w)
    {
        ++fields;
        EXPECT_TRUE(w != nullptr) << f.name;
        EXPECT_TRUE(controls.insert(w).second) << f.name << " shares its control";
    }

    const frmOption &m_d;
};

// Changes each field's control, one after the other.
class ControlChange {
public:
    // The callback receives the field's name after each single change, before the next control is
    // touched, so the caller can check changes one at a time.
    ControlChange(frmOption &dialog, std::function<void(const char *)> after)
        : m_d(dialog)
        , m_after(std::move(after))
    {
    }
    using Field = settingsfields::Field;
    void check(Field f, const qint16 &)
    {
        auto *box = qobject_cast<QCheckBox *>(m_d.control(f));
        // A greyed box becomes checked as well, so the new state differs from the old one in all
        // three cases.
        box->setCheckState(box->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        m_after(f.name);
    }
    void choice(Field f, const qint16 &)
    {
        auto *button = qobject_cast<QAbstractButton *>(m_d.control(f));
        // A click could not deselect a radio button, so the value is set directly. In a pair where
        // the first is on, the first step leaves none selected and the second selects the other
        // button; the group's stored values change at each step.
        optionsdialog::setOptionValue(button, button->isChecked() ? 0 : -1);
        m_after(f.name);
    }
    void list(Field f, const qint16 &)
    {
        auto *list = qobject_cast<QComboBox *>(m_d.control(f));
        // From no selection, -1, this moves to position 1. For a list of at least three items the
        // result is always another valid position: in a list of three, 2 becomes 4 % 3 = 1.
        list->setCurrentIndex((list->currentIndex() + 2) % list->count());
        m_after(f.name);
    }
    void colour(Field f, const qint32 &v)
    {
        // Exclusive-or with a constant other than zero always gives a different number: 0x00808080
        // becomes 0x0092B4D6. The high byte stays as it is.
        qobject_cast<optionsdialog::ColorButton *>(m_d.control(f))
            ->setBackColor(static_cast<quint32>(v) ^ 0x00123456);
        m_after(f.name);
    }
    void text(Field f, const QString &)
    {
        // Putting the field's name into the text makes each one different, so a text that ended up
        // in another field would show. The label holds a date and gets a date instead.
        const QString text = QStringLiteral("/変更/") + QString::fromUtf8(f.name);
        if (auto *edit = qobject_cast<QLineEdit *>(m_d.control(f)))
            edit->setText(text);
        else
            qobject_cast<QLabel *>(m_d.control(f))->setText(QStringLiteral("2030/01/02"));
        m_after(f.name);
    }

private:
    frmOption &m_d;
    std::function<void(const char *)> m_after;
};

} // namespace

// Both numbers must agree: the first counts fields visited, the second distinct controls. A new
// stored option needs its own control, and both figures have to be raised with it.
TEST_F(OptionDialog, EveryStoredOptionHasAControlOfItsOwn)
{
    ControlCheck check(*dlg);
    settingsfields::visitDialogBlocks(check, std::as_const(dlg->value()));
    EXPECT_EQ(check.fields, 65);
    EXPECT_EQ(check.controls.size(), 65u);
}

TEST_F(OptionDialog, EveryChangeOfAControlReachesTheEditedValueAtOk)
{
    int changes = 0;
    Options before = dlg->value();
    // Runs after each single change. The value must still equal the earlier copy, then OK is
    // pressed, and now it must match the controls and differ from that copy. The copy is renewed
    // at the end, so each change is judged by itself.
    ControlChange change(*dlg, [&](const char *name) {
        ++changes;
        EXPECT_TRUE(before == dlg->value()) << name << ": the value waits for OK";
        dlg->Command4->click();
        // Begins as a copy of the value, so any part that GetOptionInfo leaves alone compares
        // equal and only what the controls supply is tested.
        Options collected = dlg->value();
        dlg->GetOptionInfo(collected);
        EXPECT_TRUE(collected == dlg->value()) << name << ": the value is what the controls hold";
        EXPECT_FALSE(before == dlg->value()) << name << ": the change reached the value";
        before = dlg->value();
    });
    // The visit walks over a separate copy because each OK press rewrites the dialog's value in
    // the middle of it.
    const Options fields = dlg->value();
    settingsfields::visitDialogBlocks(change, fields);
    EXPECT_EQ(changes, 65);
}

// Writing to the value does not touch the controls by itself; show() copies it over and lets the
// dependent controls react. The test therefore changes the value first and looks at the controls
// only after showing.
TEST_F(OptionDialog, ShowingCopiesTheValueIntoTheControls)
{
    dlg->value().folderInfo.FareDataFolder = QStringLiteral("/運賃");
    dlg->value().panelInfo.AutoSeiriNum = 0;
    dlg->value().chimeiInfo.ChimeiFontMode = 3;
    // The two step-sound options belong to one group, so they are changed together to keep just
    // one of them at -1.
    dlg->value().soundInfo.StepSndByColumn = -1;
    dlg->value().soundInfo.StepSndAlways = 0;
    dlg->value().degitInfo.DegitLitColor = 0x00010203;
    int reloads = 0;
    // The comma expression counts the call and then returns true, so the callback reports success
    // if it is ever reached.
    dlg->onSetPlgin = [&](const QString &, QListWidget *, QPlainTextEdit *) { return ++reloads, true; };
    dlg->show();
    EXPECT_EQ(dlg->Text2[0]->text(), QStringLiteral("/運賃"));
    EXPECT_FALSE(dlg->Check1->isChecked());
    EXPECT_FALSE(dlg->Frame3->isEnabled()) << "the reactions ran";
    EXPECT_EQ(dlg->Combo3->currentIndex(), 3);
    EXPECT_TRUE(dlg->Option2[1]->isChecked());
    EXPECT_EQ(dlg->M_Degit1->DegitForeColor(), 0x00010203u);
    EXPECT_EQ(reloads, 0) << "showing loads no plug-in";
    dlg->hide();
}
