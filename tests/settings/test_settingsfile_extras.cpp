// Texts that code page 932 cannot hold: the settings file keeps its bytes ("?" for such a
// character), the extras file beside it keeps the whole text, and a load puts it back.

#include "TestSupport.h"
#include "test_settingsfile_support.h"

#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/Time.h"
#include "settingsfile/Records.h"
#include "optionsdialog/frmOption.h"
#include "settingsfile/mdlIniIoEx.h"
#include "FakeClock.h"
#include "MessageBoxRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>

using mdlIniIoEx::SettingsRecords;

namespace {

// Gives write access to a text of the records by its table name. The result refers into r, so
// assigning to it changes r itself, and r has to outlive the reference.
QString &field(SettingsRecords &r, const char *name)
{
    // These table names are also the keys under "texts" in the extras file, so a renamed entry
    // breaks the rows here as well as the files already saved.
    for (const mdlIniIoEx::TextField &f : mdlIniIoEx::textFields())
        if (qstrcmp(f.name, name) == 0)
            return f.field(r);
    ADD_FAILURE() << "no text field " << name;
    // ADD_FAILURE does not end the test, so the caller still needs something to assign to. The
    // static outlives the call, and a write to it leaves r untouched.
    static QString none;
    return none;
}

// Gives each test the path of a settings file and of the extras file beside it. Nothing is written
// here; a test makes the files by saving.
class SettingsExtras : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder has to start out empty, because one test compares its whole listing with the
        // files a save leaves behind.
        folder = testsupport::tempFolder();
        path = folder + QStringLiteral("/miratos.in4");
        // Spelled out by hand as the settings file's name plus "x", not taken from extrasPath(),
        // so a change of the naming rule shows up as failures here.
        extras = folder + QStringLiteral("/miratos.in4x");
    }

    // The records are loaded into a freshly made object, so a text that differs from the default
    // can only have come from the files. Both files stay in the folder for the test to look at.
    SettingsRecords saveAndLoad(const SettingsRecords &saved)
    {
        mdlIniIoEx::saveRecordsFile(path, saved);
        SettingsRecords loaded;
        mdlIniIoEx::loadRecordsFile(path, loaded);
        return loaded;
    }

    QString folder;
    QString path;
    QString extras;
};

// One text to put through a save and a load. The field must be a name that textFields() lists, or
// field() reports a failure.
struct PathRow {
    const char *field;
    QString text;
    // Also the expected presence of the extras file after the save: true means it must exist,
    // false that it must not.
    bool outsideCp932;
};

const std::vector<PathRow> &pathRows()
{
    // "𠮷" lies outside the Basic Multilingual Plane and takes two UTF-16 units in a QString, so it
    // catches code that handles one QChar at a time, where "ü" would not. The half-width kana and
    // "①" in the last row look unusual but are within code page 932. The order matters: the first
    // row without such characters comes after rows that leave an extras file behind.
    static const std::vector<PathRow> rows = {
        {.field = "FareDataFolder", .text = QStringLiteral("/home/ü/路線"), .outsideCp932 = true},
        {.field = "TapeDataFolder", .text = QStringLiteral("/home/𠮷田/放送"), .outsideCp932 = true},
        {.field = "PanelOn1File", .text = QStringLiteral("/pictures/Ünter/on1.bmp"), .outsideCp932 = true},
        {.field = "StepSnd2", .text = QStringLiteral("/音/𠮷/チャイム.wav"), .outsideCp932 = true},
        {.field = "TapeSnd", .text = QStringLiteral("/snd/naïve ü 𠮷.wav"), .outsideCp932 = true},
        {.field = "SeiriPlgFile", .text = QStringLiteral("/plug/𠮷野/Classic.4SP"), .outsideCp932 = true},
        // Pure code page 932 texts need nothing beside the settings file.
        {.field = "FareDataFolder", .text = QStringLiteral("/home/bus/路線"), .outsideCp932 = false},
        {.field = "SndKeitou", .text = QStringLiteral("/音声/ﾁｬｲﾑ①.wav"), .outsideCp932 = false},
    };
    return rows;
}

} // namespace

TEST_F(SettingsExtras, PathsComeBackWholeAfterARestart)
{
    // The rows share one path, so each save meets the files of the row before. The seventh row
    // passes only if its save removes the extras file left by the sixth.
    for (const PathRow &row : pathRows()) {
        SettingsRecords saved = settingstest::everyFieldChanged();
        field(saved, row.field) = row.text;
        const SettingsRecords loaded = saveAndLoad(saved);

        // The settings file's bytes are those of the layout, the lossy form included.
        EXPECT_EQ(settingstest::fileBytes(path), mdlIniIoEx::encodeRecords(saved)) << row.field;
        // Checked in both directions: a missing extras file would lose the text, and a needless
        // one would be left beside a settings file that is already complete.
        EXPECT_EQ(QFileInfo::exists(extras), row.outsideCp932) << row.text.toStdString();
        // Comparing the whole records also catches a kept text that is put back into the wrong
        // field.
        EXPECT_EQ(loaded, saved) << row.text.toStdString();
        // field() needs records it may change, and the loaded ones are const.
        SettingsRecords copy = loaded;
        EXPECT_EQ(field(copy, row.field), row.text);
    }
}

TEST_F(SettingsExtras, TheSettingsFileAloneHoldsQuestionMarks)
{
    SettingsRecords saved;
    field(saved, "FareDataFolder") = QStringLiteral("/home/ü/路線");
    mdlIniIoEx::saveRecordsFile(path, saved);
    // The removal fails if there is no such file, so this also proves that the save had written
    // one.
    ASSERT_TRUE(QFile::remove(extras));
    SettingsRecords loaded;
    mdlIniIoEx::loadRecordsFile(path, loaded);
    // The loss is per character: "ü" becomes "?", while "路線" comes back intact. A missing extras
    // file is no error for the load.
    EXPECT_EQ(loaded.folderInfo.FareDataFolder, QStringLiteral("/home/?/路線"));
}

TEST_F(SettingsExtras, TheExtrasFileHoldsOnlyTheTextsTheSettingsFileCannot)
{
    SettingsRecords saved;
    saved.folderInfo.FareDataFolder = QStringLiteral("/home/ü/路線");
    // This text fits code page 932, so its name must be absent from the keys checked below.
    saved.folderInfo.TapeDataFolder = QStringLiteral("/home/bus/放送");
    saved.soundInfo.StepSnd3 = QStringLiteral("/𠮷.wav");
    mdlIniIoEx::saveRecordsFile(path, saved);
    // Text that does not parse gives a null document, which the isObject() check then stops.
    const QJsonDocument doc = QJsonDocument::fromJson(settingstest::fileBytes(extras));
    ASSERT_TRUE(doc.isObject());
    EXPECT_EQ(doc.object().value(QStringLiteral("format")).toString(),
              QStringLiteral("miratos-settings-extra"));
    // A load passes over a file with another format or version, so changing either value here
    // makes the extras files already saved unreadable.
    EXPECT_EQ(doc.object().value(QStringLiteral("version")).toInt(), 1);
    const QJsonObject texts = doc.object().value(QStringLiteral("texts")).toObject();
    // QJsonObject returns its keys sorted, so the expected list is in alphabetical order, not in
    // the order of the assignments.
    EXPECT_EQ(texts.keys(), (QStringList{QStringLiteral("FareDataFolder"), QStringLiteral("StepSnd3")}));
    EXPECT_EQ(texts.value(QStringLiteral("FareDataFolder")).toString(), QStringLiteral("/home/ü/路線"));
    EXPECT_EQ(texts.value(QStringLiteral("StepSnd3")).toString(), QStringLiteral("/𠮷.wav"));
    // The full listing also shows that the save leaves no temporary file behind.
    EXPECT_EQ(settingstest::folderEntries(folder),
              (QStringList{QStringLiteral("miratos.in4"), QStringLiteral("miratos.in4x")}));

    // A later save with nothing to keep there removes it.
    saved.folderInfo.FareDataFolder = QStringLiteral("/home/bus/路線");
    // An empty text loses nothing in code page 932, so it needs no entry either.
    saved.soundInfo.StepSnd3.clear();
    mdlIniIoEx::saveRecordsFile(path, saved);
    EXPECT_EQ(settingstest::folderEntries(folder), QStringList{QStringLiteral("miratos.in4")});
}

// The settings file wins wherever it no longer holds the lossy form of the kept text: another
// program edited it, or the extras file does not belong to it.
TEST_F(SettingsExtras, ASettingsFileEditedElsewhereWins)
{
    struct Row {
        const char *what;
        QString stored;
        QString expected;
    };
    // The kept text is "/home/ü/路線", whose lossy form is "/home/?/路線". A stored "/home/?/放送" also
    // has a question mark but differs from that form, so it stays as it is. Just the last row
    // matches exactly and gets its "ü" back.
    const std::vector<Row> rows = {
        {.what = "another code page 932 text",
         .stored = QStringLiteral("/home/bus/路線"),
         .expected = QStringLiteral("/home/bus/路線")},
        {.what = "another lossy text",
         .stored = QStringLiteral("/home/?/放送"),
         .expected = QStringLiteral("/home/?/放送")},
        {.what = "emptied", .stored = QString(), .expected = QString()},
        {.what = "the same lossy form",
         .stored = QStringLiteral("/home/?/路線"),
         .expected = QStringLiteral("/home/ü/路線")},
    };
    for (const Row &row : rows) {
        SettingsRecords saved;
        saved.folderInfo.FareDataFolder = QStringLiteral("/home/ü/路線");
        // Saved anew for each row, so that both files belong together again before the settings
        // file is changed.
        mdlIniIoEx::saveRecordsFile(path, saved);
        SettingsRecords edited = saved;
        edited.folderInfo.FareDataFolder = row.stored;
        // Written as raw bytes, because saveRecordsFile() would bring the extras file into line
        // with the edited records and there would be no mismatch left to test.
        settingstest::writeBytes(path, mdlIniIoEx::encodeRecords(edited));
        SettingsRecords loaded;
        mdlIniIoEx::loadRecordsFile(path, loaded);
        EXPECT_EQ(loaded.folderInfo.FareDataFolder, row.expected) << row.what;
    }
}

TEST_F(SettingsExtras, ADamagedExtrasFileIsPassedOver)
{
    struct Row {
        const char *what;
        QByteArray bytes;
    };
    // Each row spoils one thing. Where the path is still in the JSON, as with another version, a
    // load that skipped the check would bring back the "ü" and fail the comparison below.
    const std::vector<Row> rows = {
        {.what = "not JSON",
         .bytes = "{\"format\": \"miratos-settings-extra\", \"version\": 1, \"texts\": {"},
        {.what = "not an object", .bytes = "[\"/home/ü/路線\"]"},
        {.what = "another format",
         .bytes = R"({"format": "x", "version": 1, "texts": {"FareDataFolder": "/home/ü/路線"}})"},
        {.what = "another version", .bytes = R"({"format": "miratos-settings-extra", "version": 2,
            "texts": {"FareDataFolder": "/home/ü/路線"}})"},
        {.what = "texts not an object",
         .bytes = R"({"format": "miratos-settings-extra", "version": 1, "texts": "/home/ü/路線"})"},
        {.what = "a value that is no text", .bytes = R"({"format": "miratos-settings-extra", "version": 1,
            "texts": {"FareDataFolder": 7}})"},
        {.what = "an unknown field", .bytes = R"({"format": "miratos-settings-extra", "version": 1,
            "texts": {"FareFolder": "/home/ü/路線"}})"},
        {.what = "empty", .bytes = ""},
    };
    // One text that depends on the extras file and one that does not: the first must fall back to
    // its lossy form, the second must load unharmed.
    SettingsRecords saved;
    saved.folderInfo.FareDataFolder = QStringLiteral("/home/ü/路線");
    saved.soundInfo.SndReset = QStringLiteral("リセット.wav");
    for (const Row &row : rows) {
        // The save comes first, since it writes a good extras file that the row's bytes then
        // replace.
        mdlIniIoEx::saveRecordsFile(path, saved);
        settingstest::writeBytes(extras, row.bytes);
        SettingsRecords loaded;
        EXPECT_NO_THROW(mdlIniIoEx::loadRecordsFile(path, loaded)) << row.what;
        EXPECT_EQ(loaded.folderInfo.FareDataFolder, QStringLiteral("/home/?/路線")) << row.what;
        EXPECT_EQ(loaded.soundInfo.SndReset, QStringLiteral("リセット.wav")) << row.what;
    }
    // A folder in its place is passed over too.
    QFile::remove(extras);
    // Making the folder fails while a file of that name exists, hence the removal before it. The
    // settings file is still the one saved for the last row.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("miratos.in4x")));
    SettingsRecords loaded;
    EXPECT_NO_THROW(mdlIniIoEx::loadRecordsFile(path, loaded));
    EXPECT_EQ(loaded.folderInfo.FareDataFolder, QStringLiteral("/home/?/路線"));

    // So is a FIFO, without waiting for a writer.
    ASSERT_TRUE(QDir(folder).rmdir(QStringLiteral("miratos.in4x")));
    // Opening a FIFO for reading normally blocks until something opens it for writing. Nothing
    // does here, so a load that opened it that way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(extras).constData(), 0600), 0);
    SettingsRecords fromFifo;
    EXPECT_NO_THROW(mdlIniIoEx::loadRecordsFile(path, fromFifo));
    EXPECT_EQ(fromFifo.folderInfo.FareDataFolder, QStringLiteral("/home/?/路線"));
}

// The options dialog's controls through a save and a load, as at shutdown and the next start.
TEST_F(SettingsExtras, TheDialogsPathsSurviveARestart)
{
    platform::FakeClock clock;
    clock.setNow(QDateTime(QDate(2024, 3, 7), QTime(9, 30)));
    struct Row {
        const char *what;
        // A function rather than a pointer, because the same control has to be found in two
        // separate dialogs.
        std::function<QLineEdit *(frmOption &)> control;
        QString text;
    };
    // Step sound n sits at txtSelectSound[n + 7], so step sound 3 is index 10. The last row
    // repeats the first control with a text that fits code page 932, at a time when the row before
    // has left an extras file.
    const std::vector<Row> rows = {
        {.what = "route folder",
         .control = [](frmOption &d) { return d.Text2[0]; },
         .text = QStringLiteral("/home/ü/路線")},
        {.what = "announcement folder",
         .control = [](frmOption &d) { return d.Text2[1]; },
         .text = QStringLiteral("/home/𠮷/放送")},
        {.what = "OFF picture",
         .control = [](frmOption &d) { return d.txtSelectPanel[0]; },
         .text = QStringLiteral("/ü/off.bmp")},
        {.what = "reset sound",
         .control = [](frmOption &d) { return d.txtSelectSound[1]; },
         .text = QStringLiteral("/𠮷/reset.wav")},
        {.what = "step sound 3",
         .control = [](frmOption &d) { return d.txtSelectSound[10]; },
         .text = QStringLiteral("/ü/3.wav")},
        {.what = "plug-in",
         .control = [](frmOption &d) { return d.txtSeiriPlgDir; },
         .text = QStringLiteral("/𠮷/x.4SP")},
        {.what = "control",
         .control = [](frmOption &d) { return d.Text2[0]; },
         .text = QStringLiteral("/home/bus/路線")},
    };
    for (const Row &row : rows) {
        {
            // The inner block destroys this dialog before the next one is made, so the text can
            // reach the second dialog only through the files.
            frmOption before;
            row.control(before)->setText(row.text);
            SettingsRecords saved;
            before.GetOptionInfo(saved);
            mdlIniIoEx::saveRecordsFile(path, saved);
        }
        frmOption after;
        SettingsRecords loaded;
        mdlIniIoEx::loadRecordsFile(path, loaded);
        // The records do not touch the controls by themselves; this step carries them into the new
        // dialog.
        settingstest::loadIntoDialog(after, loaded);
        EXPECT_EQ(row.control(after)->text(), row.text) << row.what;
    }
}

// "OK" says which texts the settings file itself cannot hold, once for each new set of them.
TEST(OptionDialogOk, WarnsAboutTextsTheSettingsFileCannotHold)
{
    platform::FakeClock clock;
    clock.setNow(QDateTime(QDate(2024, 3, 7), QTime(9, 30)));
    // Collects the message boxes so that the loop can count them and read their icon, buttons and
    // text.
    platform::MessageBoxRecorder messages;
    struct Row {
        const char *what;
        std::function<void(frmOption &)> edit;
        bool warns;
        QString named; // the item the warning names
    };
    // The rows build on each other and cannot be reordered, as each edit stays in the dialog. The
    // fourth row changes nothing: the "ü" is still in the route folder, but it was already
    // reported, so OK must stay silent. The fifth adds "𠮷" in another field, which makes a new set
    // and brings a new warning.
    const std::vector<Row> rows = {
        {.what = "nothing outside code page 932", .edit = [](frmOption &) {}, .warns = false, .named = {}},
        {.what = "a code page 932 folder",
         .edit = [](frmOption &d) { d.Text2[0]->setText(QStringLiteral("/home/bus/路線")); },
         .warns = false,
         .named = {}},
        {.what = "ü in the route folder",
         .edit = [](frmOption &d) { d.Text2[0]->setText(QStringLiteral("/home/ü/路線")); },
         .warns = true,
         .named = QStringLiteral("運賃データのフォルダー（「ü」）: /home/ü/路線")},
        {.what = "the same text again", .edit = [](frmOption &) {}, .warns = false, .named = {}},
        {.what = "𠮷 in a step sound",
         .edit = [](frmOption &d) { d.txtSelectSound[9]->setText(QStringLiteral("/音/𠮷.wav")); },
         .warns = true,
         .named = QStringLiteral("送り・戻し時のサウンド「2」（「𠮷」）: /音/𠮷.wav")},
        {.what = "ü in the plug-in path",
         .edit = [](frmOption &d) { d.txtSeiriPlgDir->setText(QStringLiteral("/ü/a.4SP")); },
         .warns = true,
         .named = QStringLiteral("整理券プラグイン（「ü」）: /ü/a.4SP")},
        {.what = "ü in a panel picture",
         .edit = [](frmOption &d) { d.txtSelectPanel[2]->setText(QStringLiteral("/p/ü.bmp")); },
         .warns = true,
         .named = QStringLiteral("ON2の画像（「ü」）: /p/ü.bmp")},
    };
    const QString extrasName = QFileInfo(mdlIniIoEx::extrasPath(mdlIniIoEx::settingsPath())).fileName();
    ASSERT_TRUE(extrasName.endsWith(QStringLiteral(".in4x")));
    // One dialog serves all rows. A new one for each row would lose the earlier edits, and "the
    // same text again" would have nothing to be silent about.
    frmOption dlg;
    int applied = 0;
    // Counts how often OK hands the settings on, for the check after the loop.
    dlg.onSetProp = [&] { ++applied; };
    for (const Row &row : rows) {
        // Drops the box of the row before, so that the count below is for this click alone.
        messages.clear();
        // OK closes the dialog, so it is shown again for each row; otherwise the visibility check
        // after the click would pass without proving anything.
        dlg.show();
        row.edit(dlg);
        dlg.Command4->click();
        EXPECT_FALSE(dlg.isVisible()) << row.what << ": OK still closes the dialog";
        if (!row.warns) {
            EXPECT_TRUE(messages.entries().isEmpty()) << row.what;
            continue;
        }
        // Fatal, because first() must not be called on an empty list.
        ASSERT_EQ(messages.entries().size(), 1) << row.what;
        const auto &box = messages.entries().first();
        EXPECT_EQ(box.icon, platform::MsgIcon::Warning);
        EXPECT_EQ(box.buttons, platform::MsgButtons::Ok);
        // Looks for the item within the message, leaving the wording around it free. An item is
        // the label, the characters that do not fit, and the full text, as in "ON2の画像（「ü」）:
        // /p/ü.bmp".
        EXPECT_TRUE(box.text.contains(row.named)) << row.what << "\n" << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QStringLiteral("「") + extrasName + QStringLiteral("」")))
            << "names where the texts go";
    }
    // One call for each of the seven rows: the warning informs but does not keep the settings from
    // being applied.
    EXPECT_EQ(applied, static_cast<int>(rows.size()));
}
