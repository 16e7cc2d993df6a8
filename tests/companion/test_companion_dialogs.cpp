/*
 * Drives the companion dialogs without a user. A test first installs a hook that receives the
 * dialog, reads what it shows, changes its controls and mostly accepts or rejects it; then it
 * calls the dialog function and checks the return value and the arguments passed by reference.
 * What the hook sees is copied into locals of the test, since the checks run after the call has
 * returned. The aliases of HookedDialogs give each dialog a suite name of its own over the same
 * fixture. Pattern matching and the system name need no hook.
 */
#include "companion/Companion.h"
#include "companion/DialogHook.h"

#include "platform/Colors.h"

#include "TestSupport.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Installs a hook for one test and removes it afterwards.
class HookedDialogs : public ::testing::Test {
protected:
    void hook(companion::DialogHook h) { companion::setDialogHook(std::move(h)); }
    // The hooks capture locals of the test by reference, so one left installed would refer to dead
    // variables in the next test.
    void TearDown() override { companion::setDialogHook({}); }
};

// Makes an empty file. A failed ASSERT_TRUE leaves only this helper: the test is marked as failed
// but runs on.
void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// The names a file dialog lists in its current folder, after the folder has loaded.
QStringList listedNames(QFileDialog &dlg)
{
    // Both are found inside Qt's own file dialog, the list by its object name. Without them the
    // result is empty, which fails the comparison in the caller.
    auto *model = dlg.findChild<QFileSystemModel *>();
    auto *view = dlg.findChild<QListView *>(QStringLiteral("listView"));
    if (!model || !view)
        return {};
    QElapsedTimer t;
    t.start();
    QStringList names;
    // QFileSystemModel reads folders in the background and delivers the entries through events, so
    // events are processed here for up to five seconds. The loop ends early once the folder has
    // nothing more to fetch and at least one name is listed; an empty list therefore takes the
    // full time.
    while (t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Taken again in each round, because an index may not outlive changes to its model.
        const QModelIndex root = view->rootIndex();
        QAbstractItemModel *shown = view->model();
        names.clear();
        for (int r = 0; r < shown->rowCount(root); ++r)
            names.append(shown->index(r, 0, root).data().toString());
        if (!model->canFetchMore(model->index(dlg.directory().absolutePath())) && !names.isEmpty())
            break;
    }
    // Makes the result independent of the view's order. Capitals sort before small letters, so
    // "A.WAV" comes before "b.wav".
    names.sort();
    return names;
}

} // namespace

using Dlg100 = HookedDialogs;

TEST_F(Dlg100, OkReturnsTheChoice)
{
    qint16 zeroMode = 0;
    qint16 shift = 0;
    qint16 fill = 0;
    // The limits start at -1, so a hook that never ran cannot pass for one that found 3 and 4.
    int shiftMax = -1;
    int fillMax = -1;
    QStringList descriptions;
    hook([&](QDialog &dlg) {
        for (int m = 0; m < 4; ++m)
            descriptions.append(dlg.findChild<QRadioButton *>(QStringLiteral("zeroMode%1").arg(m))->text());
        dlg.findChild<QRadioButton *>(QStringLiteral("zeroMode2"))->setChecked(true);
        auto *s = dlg.findChild<QSpinBox *>(QStringLiteral("shift"));
        auto *f = dlg.findChild<QSpinBox *>(QStringLiteral("fillZero"));
        shiftMax = s->maximum();
        fillMax = f->maximum();
        s->setValue(2);
        f->setValue(4);
        // Clicking the real button also tests that it is connected; other tests call accept()
        // directly.
        dlg.findChild<QDialogButtonBox *>(QStringLiteral("buttons"))->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(Call_dlg100(nullptr, 4, zeroMode, shift, fill), 1);
    EXPECT_EQ(zeroMode, 2);
    EXPECT_EQ(shift, 2);
    EXPECT_EQ(fill, 4);
    // With 4 as the second argument, shift ends at 3 and fillZero at 4. The 2 and 4 set by the
    // hook are within these limits, so the spin boxes do not clamp them.
    EXPECT_EQ(shiftMax, 3);
    EXPECT_EQ(fillMax, 4);
    ASSERT_EQ(descriptions.size(), 4);
    for (const QString &d : descriptions)
        EXPECT_GT(d.size(), 5);
    // The set drops duplicates, so a size of 4 means that no two descriptions are the same.
    EXPECT_EQ(QSet<QString>(descriptions.begin(), descriptions.end()).size(), 4);
}

TEST_F(Dlg100, StartsOnTheValuesPassedIn)
{
    // Three different values, so that two of them swapped on the way to the controls would show.
    qint16 zeroMode = 3;
    qint16 shift = 1;
    qint16 fill = 2;
    int shownMode = -1;
    int shownShift = -1;
    int shownFill = -1;
    hook([&](QDialog &dlg) {
        for (int m = 0; m < 4; ++m)
            if (dlg.findChild<QRadioButton *>(QStringLiteral("zeroMode%1").arg(m))->isChecked())
                shownMode = m;
        shownShift = dlg.findChild<QSpinBox *>(QStringLiteral("shift"))->value();
        shownFill = dlg.findChild<QSpinBox *>(QStringLiteral("fillZero"))->value();
        dlg.accept();
    });
    EXPECT_EQ(Call_dlg100(nullptr, 3, zeroMode, shift, fill), 1);
    EXPECT_EQ(shownMode, 3);
    EXPECT_EQ(shownShift, 1);
    EXPECT_EQ(shownFill, 2);
    EXPECT_EQ(zeroMode, 3);
}

TEST_F(Dlg100, CancelLeavesTheValuesPassedIn)
{
    // Values outside the dialog's ranges come back untouched on cancel.
    qint16 zeroMode = -1;
    // A spin box clamps what it is given, and its maximum is 3 for this second argument. A 7 that
    // comes back as 7 was therefore left alone, not read from the control.
    qint16 shift = 7;
    qint16 fill = 9;
    hook([&](QDialog &dlg) {
        dlg.findChild<QRadioButton *>(QStringLiteral("zeroMode1"))->setChecked(true);
        dlg.findChild<QSpinBox *>(QStringLiteral("shift"))->setValue(0);
        dlg.findChild<QDialogButtonBox *>(QStringLiteral("buttons"))
            ->button(QDialogButtonBox::Cancel)
            ->click();
    });
    // Only 1 means OK; which other value a cancel returns is left open.
    EXPECT_NE(Call_dlg100(nullptr, 4, zeroMode, shift, fill), 1);
    EXPECT_EQ(zeroMode, -1);
    EXPECT_EQ(shift, 7);
    EXPECT_EQ(fill, 9);
}

TEST_F(Dlg100, ClosedWithoutAnswerIsCancel)
{
    qint16 zeroMode = 1;
    qint16 shift = 0;
    qint16 fill = 0;
    // This hook neither accepts nor rejects. The call must still return, and must not report OK.
    hook([](QDialog &) {});
    EXPECT_NE(Call_dlg100(nullptr, 4, zeroMode, shift, fill), 1);
    EXPECT_EQ(zeroMode, 1);
}

using Dlg110 = HookedDialogs;

TEST_F(Dlg110, ShowsTheTextModallyOverTheOwner)
{
    QWidget owner;
    QString shown;
    QWidget *parent = nullptr;
    bool modal = false;
    hook([&](QDialog &dlg) {
        shown = dlg.findChild<QLabel *>(QStringLiteral("text"))->text();
        parent = dlg.parentWidget();
        // Window and application modality both pass.
        modal = dlg.windowModality() != Qt::NonModal;
        dlg.accept();
    });
    Call_dlg110(&owner, QStringLiteral("ミラトス\nバージョン 1.0.0"));
    EXPECT_EQ(shown, QStringLiteral("ミラトス\nバージョン 1.0.0"));
    EXPECT_EQ(parent, &owner);
    EXPECT_TRUE(modal);
}

using Dlg111 = HookedDialogs;

TEST_F(Dlg111, ChosenDateFillsTheRecord)
{
    SystemTime t{};
    // A field the calendar does not set; it must keep its value when the date is filled in.
    t.wHour = 11;
    hook([](QDialog &dlg) {
        dlg.findChild<QCalendarWidget *>(QStringLiteral("calendar"))->setSelectedDate(QDate(2024, 3, 7));
        dlg.accept();
    });
    EXPECT_NE(Call_dlg111(nullptr, t), 0);
    EXPECT_EQ(t.wYear, 2024);
    EXPECT_EQ(t.wMonth, 3);
    EXPECT_EQ(t.wDay, 7);
    // Weekdays count from Sunday as 0.
    EXPECT_EQ(t.wDayOfWeek, 4); // a Thursday
    EXPECT_EQ(t.wHour, 11);
}

TEST_F(Dlg111, StartsOnTheGivenDateAndCancelChangesNothing)
{
    SystemTime t{};
    t.wYear = 2001;
    t.wMonth = 12;
    t.wDay = 31;
    QDate shown;
    hook([&](QDialog &dlg) {
        auto *cal = dlg.findChild<QCalendarWidget *>(QStringLiteral("calendar"));
        shown = cal->selectedDate();
        // Moves the selection before rejecting, so that a date written back on cancel would show
        // up as 2020 instead of 2001.
        cal->setSelectedDate(QDate(2020, 1, 1));
        dlg.reject();
    });
    EXPECT_EQ(Call_dlg111(nullptr, t), 0);
    EXPECT_EQ(shown, QDate(2001, 12, 31));
    EXPECT_EQ(t.wYear, 2001);
    EXPECT_EQ(t.wMonth, 12);
    EXPECT_EQ(t.wDay, 31);
}

// One name against one or more patterns, separated in the text by single spaces.
struct MatchCase {
    const char *name;
    const char *patterns;
    bool matches;
};

class PatternMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(PatternMatch, IgnoresLetterCase)
{
    const MatchCase &c = GetParam();
    // One matching pattern is enough: "b.JPG" fails "*.bmp" but fits "*.jpg".
    EXPECT_EQ(
        companion::matchesPatterns(QString::fromUtf8(c.name), QString::fromUtf8(c.patterns).split(u' ')),
        c.matches);
}

// A pattern has to cover the whole name: "x.wav.txt" fails because text follows the extension, and
// "wav" because the dot is missing.
INSTANTIATE_TEST_SUITE_P(
    Names, PatternMatch,
    ::testing::Values(MatchCase{.name = "A.WAV", .patterns = "*.wav", .matches = true},
                      MatchCase{.name = "a.wav", .patterns = "*.WAV", .matches = true},
                      MatchCase{.name = "案内.Wav", .patterns = "*.wav", .matches = true},
                      MatchCase{.name = "x.wav.txt", .patterns = "*.wav", .matches = false},
                      MatchCase{.name = "wav", .patterns = "*.wav", .matches = false},
                      MatchCase{.name = "P.4sp", .patterns = "*.4SP", .matches = true},
                      MatchCase{.name = "b.JPG", .patterns = "*.bmp *.jpg", .matches = true},
                      MatchCase{.name = "b.jpeg", .patterns = "*.jpg", .matches = false}),
    [](const ::testing::TestParamInfo<MatchCase> &p) { return "Case" + std::to_string(p.index); });

using FileDialog = HookedDialogs;

TEST_F(FileDialog, ListsFilesOfAnyCaseAndReturnsTheChoice)
{
    const QString dir = testsupport::tempFolder();
    // The extensions mix capitals and small letters, and d.txt fits none of the filters, so it
    // must not appear in any list.
    for (const char *n : {"A.WAV", "b.wav", "c.Mid", "d.txt"})
        touch(dir + QLatin1Char('/') + QLatin1String(n));
    const QStringList filters = {QStringLiteral("Waveサウンド(*.wav)"), QStringLiteral("MIDIサウンド(*.mid)"),
                                 QStringLiteral("Sounds (*.wav *.mid)")};
    QStringList offered;
    QStringList listedWave;
    QStringList listedMidi;
    QStringList listedBoth;
    QString title;
    // Starts as true, the value the test rejects, so the check fails unless the hook has run.
    bool native = true;
    hook([&](QDialog &d) {
        // The hook is handed a plain QDialog. The cast is unchecked and relies on Kv3FileDlg
        // opening a QFileDialog.
        auto &dlg = static_cast<QFileDialog &>(d);
        title = dlg.windowTitle();
        native = dlg.testOption(QFileDialog::DontUseNativeDialog) == false;
        // The call below names no folder, so the hook has to move the dialog to the test's files
        // before listing them.
        dlg.setDirectory(dir);
        offered = dlg.nameFilters();
        listedWave = listedNames(dlg);
        dlg.selectNameFilter(dlg.nameFilters().at(1));
        listedMidi = listedNames(dlg);
        dlg.selectNameFilter(dlg.nameFilters().at(2));
        listedBoth = listedNames(dlg);
        dlg.selectFile(dir + QStringLiteral("/A.WAV"));
        d.accept();
    });
    const QString chosen = Kv3FileDlg(nullptr, filters, QStringLiteral("サウンドの選択"));
    EXPECT_EQ(title, QStringLiteral("サウンドの選択"));
    EXPECT_EQ(offered, filters) << "the filters are offered as given, in their order";
    EXPECT_FALSE(native);
    EXPECT_EQ(listedWave, (QStringList{QStringLiteral("A.WAV"), QStringLiteral("b.wav")}));
    EXPECT_EQ(listedMidi, QStringList{QStringLiteral("c.Mid")});
    EXPECT_EQ(listedBoth,
              (QStringList{QStringLiteral("A.WAV"), QStringLiteral("b.wav"), QStringLiteral("c.Mid")}));
    // Canonical paths resolve symbolic links, so a temporary folder reached through a link still
    // compares equal.
    EXPECT_EQ(QFileInfo(chosen).canonicalFilePath(),
              QFileInfo(dir + QStringLiteral("/A.WAV")).canonicalFilePath());
}

TEST_F(FileDialog, CancelGivesAnEmptyText)
{
    hook([](QDialog &d) { d.reject(); });
    EXPECT_EQ(
        Kv3FileDlg(nullptr, {QStringLiteral("ビットマップ(*.bmp)")}, QStringLiteral("パネル画像の選択")),
        QString());
}

TEST_F(FileDialog, FolderDialogReturnsTheFolder)
{
    const QString dir = testsupport::tempFolder();
    QDir(dir).mkdir(QStringLiteral("音声"));
    const QString sub = dir + QStringLiteral("/音声");
    QString title;
    // Starts on a mode other than the expected one, so the check depends on the hook.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    hook([&](QDialog &d) {
        auto &dlg = static_cast<QFileDialog &>(d);
        title = dlg.windowTitle();
        mode = dlg.fileMode();
        dlg.setDirectory(sub);
        // No entry is selected, so accepting has to yield the folder the dialog is in.
        d.accept();
    });
    const QString chosen = Kv3FolderDlg(nullptr, QStringLiteral("フォルダーを選択してください"));
    EXPECT_EQ(title, QStringLiteral("フォルダーを選択してください"));
    EXPECT_EQ(mode, QFileDialog::Directory);
    EXPECT_EQ(QFileInfo(chosen).canonicalFilePath(), QFileInfo(sub).canonicalFilePath());

    // Replaces the first hook for a second call within the same test.
    hook([](QDialog &d) { d.reject(); });
    EXPECT_EQ(Kv3FolderDlg(nullptr, QStringLiteral("フォルダーを選択してください")), QString());
}

using ChooseColor = HookedDialogs;

TEST_F(ChooseColor, TableEntriesAreTheCustomColours)
{
    std::array<qint32, 17> custom{};
    // Each entry has its own colour, with three different channels: entry 5 is 0x00060C12, which
    // is red 18, green 12 and blue 6. A shifted entry or swapped channels would show.
    for (int i = 0; i < 17; ++i)
        custom[static_cast<size_t>(i)] = 0x00010203 * (i + 1);
    custom[16] = 0x7F123456; // kept as it is, high byte and all
    // Red is the lowest byte: 0xF8 is 248, 0xD2 is 210 and 0x72 is 114, the colour expected as the
    // initial one.
    qint32 colour = 0x0072D2F8;
    QList<QColor> offered;
    QColor initial;
    hook([&](QDialog &d) {
        auto &dlg = static_cast<QColorDialog &>(d);
        initial = dlg.currentColor();
        // Qt keeps custom colours in one store for the whole program, not in the dialog, so the
        // table must have been copied there before the hook runs.
        for (int i = 0; i < 16; ++i)
            offered.append(QColorDialog::customColor(i));
        QColorDialog::setCustomColor(5, QColor(10, 20, 30)); // the user adds a custom colour
        dlg.setCurrentColor(QColor(0, 0, 255));
        dlg.accept();
    });
    EXPECT_EQ(Kv3ChooseColor(nullptr, colour, custom), 1);
    EXPECT_EQ(initial, QColor(248, 210, 114));
    ASSERT_EQ(offered.size(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(offered[i], platform::colorFromBgr(static_cast<quint32>(0x00010203 * (i + 1)))) << i;
    EXPECT_EQ(colour, 0x00FF0000); // blue, 0x00BBGGRR
    // The colour added by the hook, packed with blue on top: 30 is 0x1E, 20 is 0x14 and 10 is
    // 0x0A. The neighbour checked next must be unchanged.
    EXPECT_EQ(custom[5], 0x001E140A);
    EXPECT_EQ(custom[4], 0x00010203 * 5);
    EXPECT_EQ(custom[16], 0x7F123456);
}

TEST_F(ChooseColor, CancelChangesNothing)
{
    std::array<qint32, 17> custom{};
    custom.fill(0x00FFFFFF);
    qint32 colour = 0x00808080;
    hook([](QDialog &d) {
        auto &dlg = static_cast<QColorDialog &>(d);
        // Changes Qt's shared store at once, even though the dialog is then rejected; the caller's
        // table must not pick it up.
        QColorDialog::setCustomColor(0, QColor(1, 2, 3));
        dlg.setCurrentColor(QColor(255, 0, 0));
        dlg.reject();
    });
    EXPECT_EQ(Kv3ChooseColor(nullptr, colour, custom), 0);
    EXPECT_EQ(colour, 0x00808080);
    // The chooser's own texts are Japanese.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
    // Covers all 17 entries, including the last, which is not one of the 16 colours offered.
    for (qint32 c : custom)
        EXPECT_EQ(c, 0x00FFFFFF);
}

// The text depends on the machine, so the test asks only that there is one and that it is not this
// fixed name.
TEST(OsInfo, NamesTheSystem)
{
    EXPECT_FALSE(GetOsInfo().isEmpty());
    EXPECT_NE(GetOsInfo(), QStringLiteral("Windows Vista"));
}
