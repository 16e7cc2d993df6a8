/*
 * Drives the reading-table dialog through its widgets, then follows its result into the speech
 * engine. The dialog gets a table together with the state of its load, and shows a note when that
 * load lost something. It hands back an edited table only after its readings pass the check in
 * accept(). In the engine test a file on disk feeds the engine, the engine feeds a dialog, and
 * applyReadingTable takes the dialog back. A second engine on the same paths then shows what was
 * really saved.
 */
#include "platform/MessageBox.h"
#include "speech/JapaneseSpeech.h"
#include "speech/VoiceDialog.h"
#include "TestSupport.h"
#include "MessageBoxRecorder.h"

#include <QFile>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// The first callback captures this, so the object has to outlive whatever holds the SpeechOutput.
// The engine test declares it before both engines, so it is destroyed after them.
struct RecordingOutput {
    int played = 0;
    SpeechOutput output()
    {
        return {[this](std::vector<float>, int) { ++played; }, [] {}};
    }
};

JapaneseSpeech::Paths pathsIn(const QString &dir)
{
    JapaneseSpeech::Paths p;
    p.voiceSettingsFile = dir + QStringLiteral("/test.voice");
    p.readingTableFile = dir + QStringLiteral("/test.yomi");
    return p;
}

ReadingTable tableOf(std::initializer_list<std::pair<const char *, const char *>> rows)
{
    QList<ReadingTable::Entry> entries;
    for (const auto &[surface, kana] : rows)
        entries.append({QString::fromUtf8(surface), QString::fromUtf8(kana)});
    ReadingTable table;
    table.setEntries(entries);
    return table;
}

// The cell must already hold an item, since item() returns null for an empty cell and the result
// is used unchecked. Column 0 is the written form, column 1 its reading.
void setCell(QTableWidget *table, int row, int column, const QString &text)
{
    table->item(row, column)->setText(text);
}

TEST(VoiceDialog, ReadingTableIsShownEditedAndChecked)
{
    platform::MessageBoxRecorder boxes;
    const ReadingTable start = tableOf({{"東町", "ヒガシマチ"}, {"新田", "シンデン"}});
    VoiceDialog dialog(nullptr, QStringLiteral("音声の調節"), VoiceSettings(),
                       VoiceSettings::LoadResult::Loaded, start, ReadingTable::LoadResult::Loaded);
    QTableWidget *table = dialog.tableWidget();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("東町"));
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("シンデン"));
    EXPECT_FALSE(dialog.tableChanged());
    EXPECT_EQ(dialog.readingTable(), start);

    // Add a row and fill it in; edit another; delete the first.
    dialog.addButton()->click();
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_TRUE(dialog.tableChanged());
    setCell(table, 2, 0, QStringLiteral("桜橋"));
    setCell(table, 2, 1, QStringLiteral("サクラバシ"));
    setCell(table, 1, 1, QStringLiteral("ニッタ"));
    // The current cell and the selection both point at row 0, so the delete button has one clear
    // target.
    table->setCurrentCell(0, 0);
    table->selectRow(0);
    dialog.deleteButton()->click();
    // Deleting row 0 moves the old rows 1 and 2 up to 0 and 1, so the edited 新田 now comes first
    // and the added 桜橋 last.
    EXPECT_EQ(dialog.readingTable(), tableOf({{"新田", "ニッタ"}, {"桜橋", "サクラバシ"}}));

    // A reading that is not kana keeps the dialog open and says which row.
    dialog.show();
    setCell(table, 0, 1, QStringLiteral("nitta"));
    dialog.accept();
    // This means something only because the dialog was shown before: one that was not shown would
    // be invisible whatever accept() did.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(boxes.entries().size(), 1);
    // The message counts rows from 1, so table row 0 is reported as "1 行目".
    EXPECT_TRUE(boxes.entries().at(0).text.contains(QStringLiteral("1 行目")))
        << boxes.entries().at(0).text.toStdString();
    EXPECT_EQ(table->currentRow(), 0);

    // Hiragana passes as kana too. The box count stays at 1 below, so the second accept() raised
    // no message.
    setCell(table, 0, 1, QStringLiteral("にった"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(boxes.entries().size(), 1);
}

TEST(VoiceDialog, SaysWhenTheReadingFileCouldNotBeRead)
{
    // The state is given to the dialog separately from the file's content. In the last case "bad
    // line" has no tab and "nitta" is not kana, so two of the three lines are refused and the note
    // says 2.
    struct Case {
        ReadingTable::LoadResult state;
        const char *content;
        const char *expected; // empty: no note
    } cases[] = {
        {.state = ReadingTable::LoadResult::Loaded, .content = "東町\tヒガシマチ\n", .expected = ""},
        {.state = ReadingTable::LoadResult::Missing, .content = "", .expected = ""},
        {.state = ReadingTable::LoadResult::Damaged,
         .content = "",
         .expected = "読み方の表のファイルが読めない"},
        {.state = ReadingTable::LoadResult::Loaded,
         .content = "東町\tヒガシマチ\nbad line\n新田\tnitta\n",
         .expected = "2 行は読めなかった"},
    };
    const QString path = testsupport::tempFolder() + QStringLiteral("/d.yomi");
    for (const Case &c : cases) {
        ReadingTable table;
        QFile f(path);
        // All cases share one path, so the previous content must be cut off, and the file closed
        // before load() reads it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        table.load(path);
        VoiceDialog dialog(nullptr, QStringLiteral("音声の調節"), VoiceSettings(),
                           VoiceSettings::LoadResult::Loaded, table, c.state);
        if (*c.expected)
            EXPECT_TRUE(dialog.stateText().contains(QString::fromUtf8(c.expected)))
                << dialog.stateText().toStdString();
        else
            EXPECT_TRUE(dialog.stateText().isEmpty()) << dialog.stateText().toStdString();
    }
}

TEST(SpeechReadingTable, LoadedAtStartAppliedAndSavedOnlyWhenChanged)
{
    RecordingOutput out;
    const QString dir = testsupport::tempFolder();
    const JapaneseSpeech::Paths paths = pathsIn(dir);
    {
        QFile f(paths.readingTableFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("東町\tヒガシマチ\n");
    }
    auto engine = JapaneseSpeech::create(out.output(), paths);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->readingTableState(), ReadingTable::LoadResult::Loaded);
    EXPECT_EQ(engine->reading(QStringLiteral("東町")), QStringLiteral("ヒガシマチ"));

    // Accepting the dialog without touching the table leaves the file as it is.
    {
        // This rewrites the file behind the engine's back. The engine's table does not contain the
        // note, so the note survives only if nothing is saved over it.
        QFile f(paths.readingTableFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("東町\tヒガシマチ\n# the user's own note\n");
    }
    VoiceDialog untouched(nullptr, QStringLiteral("音声の調節"), engine->voice(), engine->voiceFileState(),
                          engine->readingTable(), engine->readingTableState());
    engine->applyReadingTable(untouched);
    {
        QFile f(paths.readingTableFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().contains("the user's own note"));
    }

    // An edited table is used at once and saved for the next start.
    VoiceDialog edited(nullptr, QStringLiteral("音声の調節"), engine->voice(), engine->voiceFileState(),
                       engine->readingTable(), engine->readingTableState());
    edited.addButton()->click();
    // The engine's table has one entry, so the added row has index 1.
    setCell(edited.tableWidget(), 1, 0, QStringLiteral("新田"));
    setCell(edited.tableWidget(), 1, 1, QStringLiteral("ニッタ"));
    engine->applyReadingTable(edited);
    EXPECT_EQ(engine->reading(QStringLiteral("新田")), QStringLiteral("ニッタ"));
    // The first engine is gone before the second starts, so what the second one knows must come
    // from the file.
    engine.reset();
    auto again = JapaneseSpeech::create(out.output(), paths);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->readingTable(), tableOf({{"東町", "ヒガシマチ"}, {"新田", "ニッタ"}}));
    EXPECT_EQ(again->reading(QStringLiteral("次は新田です")), QStringLiteral("ツギワニッタデス"));
}

} // namespace
