/*
 * Drives settingsfields::takeDialogBlocks with options filled by hand and checks what arrives in a
 * second, default-built Options object. Each table row carries small functions that alter the
 * source and judge the result, so one loop serves every rule. The first test covers values that
 * are accepted or adjusted on the way; the second covers values that throw, and uses the two
 * callbacks to find how far the copy got. The last test checks the numbering of soundSlot apart
 * from any load.
 */
#include "platform/Failure.h"
#include "settingsfile/Fields.h"
#include "settingsfile/Records.h"
#include "settingsfile/TakeOptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A load takes each field as the options dialog's control would hold it.
TEST(TakeOptions, FieldsBecomeWhatTheirControlsWouldHold)
{
    // The two functions work on different objects: read alters the source before the copy, and
    // taken looks at the destination after it.
    struct Case {
        const char *what;
        std::function<void(Options &)> read;
        std::function<bool(const Options &)> taken;
    };
    const std::vector<Case> cases = {
        {.what = "a colour keeps its low 24 bits",
         .read = [](Options &o) { o.degitInfo.DegitLitColor = static_cast<qint32>(0xFF123456); },
         .taken = [](const Options &o) { return o.degitInfo.DegitLitColor == 0x00123456; }},
        {.what = "any selected value is -1",
         .read = [](Options &o) { o.seirikenInfo.DateFixed = 5; },
         .taken =
             [](const Options &o) {
                 // The value 5 arrives as -1, the form a selected button has. The other two values
                 // of the group are checked as well, since selecting one has to leave them at 0.
                 return o.seirikenInfo.DateFixed == -1 && o.seirikenInfo.DateEachPrint == 0 &&
                        o.seirikenInfo.DateAtKeitou == 0;
             }},
        {.what = "the last selected of a group wins",
         .read =
             [](Options &o) {
                 // Both values claim the selection. Sync is taken first and then loses it to
                 // Async, so the result is 0 and -1, whatever order these two assignments have.
                 o.soundInfo.StepSndSync = -1;
                 o.soundInfo.StepSndAsync = -1;
             },
         .taken =
             [](const Options &o) { return o.soundInfo.StepSndSync == 0 && o.soundInfo.StepSndAsync == -1; }},
        {.what = "a group may end with none selected",
         .read =
             [](Options &o) {
                 o.panelInfo.PanelOn1Builtin = 0;
                 o.panelInfo.PanelOn1User = 0;
             },
         .taken =
             [](const Options &o) {
                 return o.panelInfo.PanelOn1Builtin == 0 && o.panelInfo.PanelOn1User == 0;
             }},
        {.what = "groups are separate",
         .read = [](Options &o) { o.soundInfo.TapeSndByFlag = -1; },
         .taken =
             [](const Options &o) {
                 // The case never touches StepSndAlways, so its -1 shows that a selection among
                 // the tape sounds leaves the step sounds alone.
                 return o.soundInfo.TapeSndAlways == 0 && o.soundInfo.TapeSndByFlag == -1 &&
                        o.soundInfo.StepSndAlways == -1;
             }},
        {.what = "a text box's text is cut at its length",
         .read = [](Options &o) { o.soundInfo.StepSnd2 = QString(40000, QLatin1Char('x')); },
         .taken = [](const Options &o) { return o.soundInfo.StepSnd2 == QString(32767, QLatin1Char('x')); }},
        {.what = "the fixed date, shown in a label, is kept whole",
         .read = [](Options &o) { o.seirikenInfo.FixedDate = QString(40000, QLatin1Char('9')); },
         .taken = [](const Options &o) { return o.seirikenInfo.FixedDate.size() == 40000; }},
        {.what = "the last positions of the lists",
         .read =
             [](Options &o) {
                 // These are the highest accepted positions: one more in each list (12, 150, 3 and
                 // 4) is refused in the next test. The -1 means no selection and is accepted too.
                 o.panelInfo.SeiriNumStyle = 11;
                 o.degitInfo.InfoColumnIndex = 149;
                 o.chimeiInfo.TsugiwaModeIndex = 2;
                 o.chimeiInfo.TsugiwaFontIndex = 3;
                 o.soundInfo.StepSndColumn = -1;
             },
         .taken =
             [](const Options &o) {
                 return o.panelInfo.SeiriNumStyle == 11 && o.degitInfo.InfoColumnIndex == 149 &&
                        o.chimeiInfo.TsugiwaModeIndex == 2 && o.chimeiInfo.TsugiwaFontIndex == 3 &&
                        o.soundInfo.StepSndColumn == -1;
             }},
        {.what = "a greyed check box",
         .read = [](Options &o) { o.chimeiInfo.ChimeiBold = 2; },
         .taken = [](const Options &o) { return o.chimeiInfo.ChimeiBold == 2; }},
    };
    for (const Case &c : cases) {
        Options read;
        c.read(read);
        Options options;
        // Both objects are new for each row, so no row sees another's values. The empty braces
        // pass no callbacks, which the copy has to tolerate.
        settingsfields::takeDialogBlocks(options, read, {});
        EXPECT_TRUE(c.taken(options)) << c.what;
    }
}

// A refused field fails with code 9; the fields before it are taken, it and the rest are not, and
// the steps after its block do not run.
TEST(TakeOptions, ARefusedFieldStopsTheLoadThere)
{
    // The flag records on which side of the backlight step the refused field lies: true means the
    // step had already run when the copy stopped.
    struct Case {
        const char *what;
        std::function<void(Options &)> refuse;
        bool backlightReapplied;
    };
    // The panelInfo row alone expects no backlight step, because the copy stops before reaching
    // it. The other rows fail in blocks taken later.
    const std::vector<Case> cases = {
        {.what = "style 12",
         .refuse = [](Options &o) { o.panelInfo.SeiriNumStyle = 12; },
         .backlightReapplied = false},
        {.what = "cell -2",
         .refuse = [](Options &o) { o.degitInfo.InfoSeiriCell = -2; },
         .backlightReapplied = true},
        {.what = "prefix mode 3",
         .refuse = [](Options &o) { o.chimeiInfo.TsugiwaModeIndex = 3; },
         .backlightReapplied = true},
        {.what = "prefix font 4",
         .refuse = [](Options &o) { o.chimeiInfo.TsugiwaFontIndex = 4; },
         .backlightReapplied = true},
        {.what = "column 150",
         .refuse = [](Options &o) { o.soundInfo.StepSndColumn = 150; },
         .backlightReapplied = true},
        {.what = "check -1",
         .refuse = [](Options &o) { o.seirikenInfo.UseSeiriPrev = -1; },
         .backlightReapplied = true},
    };
    for (const Case &c : cases) {
        Options read;
        // These three values act as markers. The folder is taken before any refused field, the
        // plug-in path gives the reload step something to load, and the date comes after the last
        // refused field.
        read.folderInfo.FareDataFolder = QStringLiteral("/運賃");
        read.seirikenInfo.SeiriPlgFile = QStringLiteral("/plug/券.4SP");
        read.seirikenInfo.FixedDate = QStringLiteral("2031/01/02");
        c.refuse(read);
        Options options;
        bool reapplied = false;
        bool reloaded = false;
        try {
            settingsfields::takeDialogBlocks(options, read,
                                             {.reapplyBacklight = [&] { reapplied = true; },
                                              .reloadPlugin = [&](const QString &) { reloaded = true; }});
            // Reached when nothing was thrown. ADD_FAILURE does not leave the test, so the checks
            // below still run and show how far the copy went.
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const platform::Failure &f) {
            EXPECT_EQ(f.code(), platform::IndexOutOfRange) << c.what;
        }
        EXPECT_EQ(options.folderInfo.FareDataFolder, QStringLiteral("/運賃")) << c.what;
        EXPECT_EQ(reapplied, c.backlightReapplied) << c.what;
        // Holds even for the last row, whose refused field is in the same block as the plug-in
        // path: the reload waits until that block is complete.
        EXPECT_FALSE(reloaded) << c.what;
        EXPECT_TRUE(options.seirikenInfo.FixedDate.isEmpty()) << c.what << ": nothing after it";
    }
}

} // namespace

namespace {

// Each sound slot of the dialog holds its own text; slot 2 does not exist.
TEST(SoundSlots, EachSlotHoldsItsText)
{
    SoundInfo s;
    s.SndKeitou = QStringLiteral("keitou");
    s.SndReset = QStringLiteral("reset");
    s.TapeSnd = QStringLiteral("tape");
    s.TapeSnd1 = QStringLiteral("tape1");
    s.TapeSnd2 = QStringLiteral("tape2");
    s.TapeSnd3 = QStringLiteral("tape3");
    s.StepSnd = QStringLiteral("step");
    s.StepSnd1 = QStringLiteral("step1");
    s.StepSnd2 = QStringLiteral("step2");
    s.StepSnd3 = QStringLiteral("step3");
    // The position in this array is the slot number. The empty text at position 2 keeps the later
    // ones in step, so "tape" is slot 3 and "step3" is slot 10.
    const char *const expected[] = {"keitou", "reset", "",      "tape",  "tape1", "tape2",
                                    "tape3",  "step",  "step1", "step2", "step3"};
    for (int k = 0; k < 11; ++k)
        EXPECT_EQ(soundSlot(s, k), QString::fromLatin1(expected[k])) << k;
    // The numbers just outside both ends give an empty text, the same answer as the unused slot 2.
    EXPECT_TRUE(soundSlot(s, -1).isEmpty());
    EXPECT_TRUE(soundSlot(s, 11).isEmpty());
}

} // namespace
