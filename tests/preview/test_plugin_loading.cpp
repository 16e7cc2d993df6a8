// Loading a ticket plug-in: the capability lines, the notes, the preview's size, the company list,
// and the options dialog's picker, forgetting and reload at start-up.

#include "PreviewFixture.h"
#include "TestSupport.h"

#include "companion/DialogHook.h"
#include "settingsfile/Records.h"
#include "settingsfile/TakeOptions.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace previewtest;

namespace {

// The lines come back in display order, so comparing two lists checks order and number as well as
// text.
QStringList listLines(const QListWidget *list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// The path comes back even when the file could not be opened. The QFile closes as it goes out of
// scope, so the bytes are on disk before the caller loads the file.
QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = testsupport::tempFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// The full set of ten lines. The four after the barcode line (count, scheme, route range, stop
// range) appear only when the plug-in can print barcodes.
const QStringList kBarcodeLines = {
    QStringLiteral("日付の印字 ---> 可能"),
    QStringLiteral("時刻の印字 ---> 可能"),
    QStringLiteral("系統番号の印字 ---> 可能"),
    QStringLiteral("停名の印字 ---> 可能"),
    QStringLiteral("バーコード印字 ---> 可能"),
    QStringLiteral("バーコード本数 ---> 1"),
    QStringLiteral("バーコード系統方式 ---> 系統番号＋往復フラグ"),
    QStringLiteral("設定可能な系統範囲 ---> 1 ～ 999"),
    QStringLiteral("停留所認識範囲 ---> 1 ～ 99"),
    QStringLiteral("社名切り替え:---> 可能"),
};

// Without barcodes the four detail lines are left out altogether, not shown as "不可", which leaves
// six.
const QStringList kMinimalLines = {
    QStringLiteral("日付の印字 ---> 不可"),     QStringLiteral("時刻の印字 ---> 不可"),
    QStringLiteral("系統番号の印字 ---> 不可"), QStringLiteral("停名の印字 ---> 可能"),
    QStringLiteral("バーコード印字 ---> 不可"), QStringLiteral("社名切り替え:---> 不可"),
};

} // namespace

TEST(PlgInfoLines, EachFieldDecidesItsLine)
{
    struct Case {
        const char *what;
        PlgInfo info;
        QStringList lines;
    };
    // The braces set every field to zero, so each case below names only the fields that matter to
    // it.
    PlgInfo none{};
    PlgInfo odd{}; // only exactly 1 counts as "can"
    odd.CanDate = 2;
    odd.CanTime = -1;
    odd.CanBarcode = 2;
    // This count must not show up: CanBarcode is 2, which is not 1, so the detail lines are left
    // out whatever the other barcode fields hold.
    odd.BarcodeCount = 3;
    // CorpCount is a count and not a flag: 5 gives "可能" here and 0 gives "不可" in the other cases.
    odd.CorpCount = 5;
    PlgInfo sequential{};
    sequential.CanBarcode = 1;
    sequential.BarcodeCount = 2;
    sequential.BarcodeMode = 1;
    // Only the upper end of the route range is a field; the line starts at 1 regardless. The stop
    // range prints both of its ends, so StopFrom 0 shows as 0.
    sequential.MaxKeitou = 99999;
    sequential.StopFrom = 0;
    sequential.StopTo = 300;
    sequential.CorpCount = 0;
    // A copy of the sequential case, so only the scheme and the count can change its lines. The
    // count of -1 is printed as it stands, without a range check.
    PlgInfo otherMode = sequential;
    otherMode.BarcodeMode = 0;
    otherMode.BarcodeCount = -1;

    // The shared end of the refusing lines. The company line has a colon and no space before the
    // arrow, unlike the others, so its text is joined without a blank.
    const QString no = QStringLiteral("---> 不可");
    const Case cases[] = {
        {.what = "nothing",
         .info = none,
         .lines = {QStringLiteral("日付の印字 ") + no, QStringLiteral("時刻の印字 ") + no,
                   QStringLiteral("系統番号の印字 ") + no, QStringLiteral("停名の印字 ") + no,
                   QStringLiteral("バーコード印字 ") + no, QStringLiteral("社名切り替え:") + no}},
        {.what = "values other than 1",
         .info = odd,
         .lines = {QStringLiteral("日付の印字 ") + no, QStringLiteral("時刻の印字 ") + no,
                   QStringLiteral("系統番号の印字 ") + no, QStringLiteral("停名の印字 ") + no,
                   QStringLiteral("バーコード印字 ") + no, QStringLiteral("社名切り替え:---> 可能")}},
        {.what = "sequential barcodes",
         .info = sequential,
         .lines = {QStringLiteral("日付の印字 ") + no, QStringLiteral("時刻の印字 ") + no,
                   QStringLiteral("系統番号の印字 ") + no, QStringLiteral("停名の印字 ") + no,
                   QStringLiteral("バーコード印字 ---> 可能"), QStringLiteral("バーコード本数 ---> 2"),
                   QStringLiteral("バーコード系統方式 ---> 連番式"),
                   QStringLiteral("設定可能な系統範囲 ---> 1 ～ 99999"),
                   QStringLiteral("停留所認識範囲 ---> 0 ～ 300"), QStringLiteral("社名切り替え:") + no}},
        {.what = "any mode but 1 is the route-flag scheme",
         .info = otherMode,
         .lines = {QStringLiteral("日付の印字 ") + no, QStringLiteral("時刻の印字 ") + no,
                   QStringLiteral("系統番号の印字 ") + no, QStringLiteral("停名の印字 ") + no,
                   QStringLiteral("バーコード印字 ---> 可能"), QStringLiteral("バーコード本数 ---> -1"),
                   QStringLiteral("バーコード系統方式 ---> 系統番号＋往復フラグ"),
                   QStringLiteral("設定可能な系統範囲 ---> 1 ～ 99999"),
                   QStringLiteral("停留所認識範囲 ---> 0 ～ 300"), QStringLiteral("社名切り替え:") + no}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mdlSeiriken::PlgInfoLines(c.info), c.lines) << c.what;
}

TEST_F(PreviewTest, PluginWithBarcodesGivesTenLinesNotesSizeAndCompanies)
{
    const QString path = samplePlugin("Nw7Barcode.4SP");
    // SetPlgin is called directly here, without the picker, and does all the work: lines, notes,
    // picture size and companies.
    ASSERT_TRUE(options->SetPlgin(path));
    EXPECT_EQ(listLines(options->List1), kBarcodeLines);
    EXPECT_TRUE(options->txtPlginComment->toPlainText().startsWith(
        QStringLiteral("NW-7 バーコード付きの整理券です。")));
    EXPECT_EQ(picture->size(), QSize(220, 115));
    EXPECT_EQ(picture->image().size(), QSize(220, 115));
    EXPECT_EQ(picture->pos(), QPoint(361, 26)) << "only the size changes";
    EXPECT_EQ(comboItems(companies),
              (QStringList{QStringLiteral("ミラトス交通"), QStringLiteral("ミラトス観光バス")}));
    // The company list is asked for once, with the path that was loaded.
    EXPECT_EQ(calls.listCalls, QStringList{path});
    EXPECT_TRUE(messages.entries().isEmpty());
}

TEST_F(PreviewTest, PluginWithoutBarcodesOrCompaniesGivesSixLinesAndNoListCall)
{
    // Both lists get an old entry first. Loading must rebuild the capability lines, but a plug-in
    // without companies must leave the company list as it was.
    companies->addItem(QStringLiteral("前の社名"));
    options->List1->addItem(QStringLiteral("old line"));
    ASSERT_TRUE(options->SetPlgin(samplePlugin("Minimal.4SP")));
    EXPECT_EQ(listLines(options->List1), kMinimalLines);
    EXPECT_EQ(options->txtPlginComment->toPlainText(),
              QStringLiteral("番号と乗車停留所だけの簡易な整理券です。"));
    EXPECT_EQ(picture->size(), QSize(150, 115));
    EXPECT_TRUE(calls.listCalls.isEmpty()) << "CorpCount 0: the company list is not asked for";
    EXPECT_EQ(comboItems(companies), QStringList{QStringLiteral("前の社名")});
}

TEST_F(PreviewTest, RefusedPluginChangesNothing)
{
    // A good plug-in is loaded first, so that there is something a refused one could spoil.
    options->SetPlgin(samplePlugin("Classic.4SP"));
    const QStringList lines = listLines(options->List1);
    const QString notes = options->txtPlginComment->toPlainText();
    const QStringList names = comboItems(companies);
    // Guards the comparisons below: had the first load failed, they would only compare empty lists
    // with empty lists.
    ASSERT_EQ(lines.size(), 6);

    // The text starts like a plug-in but its closing brace is missing, so parsing has to fail.
    const QString broken = writeFile(QStringLiteral("broken.4SP"), "{ \"format\": \"miratos-ticket\" ");
    // Three ways to be refused: a damaged file, a path that does not exist, and a folder in place
    // of a file.
    for (const QString &path : {broken, QStringLiteral("/no/such/file.4SP"), testsupport::tempFolder()}) {
        // The good load has recorded calls already. Cleared here, the list shows that the notes
        // are not even asked for once a file is refused.
        calls.commentCalls.clear();
        EXPECT_FALSE(options->SetPlgin(path)) << path.toStdString();
        EXPECT_TRUE(calls.commentCalls.isEmpty());
        EXPECT_EQ(listLines(options->List1), lines);
        EXPECT_EQ(options->txtPlginComment->toPlainText(), notes);
        EXPECT_EQ(picture->size(), QSize(220, 115));
        EXPECT_EQ(comboItems(companies), names);
    }
    // Emptied so that a call made for the empty path would be the only entry.
    calls.infoCalls.clear();
    EXPECT_FALSE(options->SetPlgin(QString()));
    EXPECT_TRUE(calls.infoCalls.isEmpty()) << "an empty path is not handed to the library";
    EXPECT_TRUE(messages.entries().isEmpty()) << "loading itself never shows a message";
}

TEST_F(PreviewTest, PickerCancelFailureAndSuccess)
{
    options->chkUseSeiriPrev->click();
    takeOptions();
    const QString classic = samplePlugin("Classic.4SP");
    const QString barcode = samplePlugin("Nw7Barcode.4SP");
    ASSERT_TRUE(options->SetPlgin(classic));
    options->txtSeiriPlgDir->setText(classic);
    takeOptions();
    // The starting point for the steps below: one company, which a cancelled dialog must keep and
    // a failed load must remove.
    ASSERT_EQ(companies->count(), 1);

    // Cancelled: nothing changes and nothing is said.
    companion::setDialogHook(pickFile(QString()));
    options->Command1->click();
    takeOptions();
    EXPECT_TRUE(messages.entries().isEmpty());
    EXPECT_EQ(options->txtSeiriPlgDir->text(), classic);
    EXPECT_EQ(comboItems(companies), QStringList{QStringLiteral("ミラトス交通")});
    EXPECT_EQ(listLines(options->List1).size(), 6);

    // Not a plug-in: the error box, the old path, an empty company list.
    const QString bogus = writeFile(QStringLiteral("bogus.4SP"), "not a ticket");
    // The hook writes the dialog's title and filters into these two through pointers, so they must
    // live until the click is over.
    QString title;
    QStringList filters;
    companion::setDialogHook(pickFile(bogus, &title, &filters));
    options->Command1->click();
    takeOptions();
    EXPECT_EQ(title, QStringLiteral("プラグインの選択"));
    ASSERT_EQ(filters.size(), 1);
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("整理券プラグイン(*.4SP)")));
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].text,
              QStringLiteral("指定したファイルはプラグインでないか、内容が不正です"));
    EXPECT_EQ(messages.entries()[0].title, QStringLiteral("プラグインロードエラー"));
    EXPECT_EQ(messages.entries()[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(messages.entries()[0].buttons, platform::MsgButtons::Ok);
    EXPECT_EQ(options->txtSeiriPlgDir->text(), classic);
    // SetPlgin alone leaves the companies alone when it refuses a file. The picker empties the
    // list itself, so a failed pick leaves no names while path and lines stay.
    EXPECT_EQ(companies->count(), 0);

    // A plug-in: its path, lines, size and the companies of that plug-in only. (Both samples are
    // of one size: another size first shows that the chosen one's is taken.)
    picture->setTicketSize(QSize(40, 30));
    // An entry of no plug-in at all: it must be gone after the pick, which shows that the list is
    // emptied and not added to.
    companies->addItem(QStringLiteral("残り"));
    companion::setDialogHook(pickFile(barcode));
    options->Command1->click();
    takeOptions();
    // Still the one message of the failed pick, so a successful one says nothing.
    EXPECT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(options->txtSeiriPlgDir->text(), barcode);
    EXPECT_EQ(listLines(options->List1), kBarcodeLines);
    EXPECT_EQ(picture->size(), QSize(220, 115));
    EXPECT_EQ(comboItems(companies),
              (QStringList{QStringLiteral("ミラトス交通"), QStringLiteral("ミラトス観光バス")}));
}

TEST_F(PreviewTest, ForgettingKeepsThePictureSizeAndCompanies)
{
    options->chkUseSeiriPrev->click();
    takeOptions();
    const QString path = samplePlugin("Nw7Barcode.4SP");
    ASSERT_TRUE(options->SetPlgin(path));
    options->txtSeiriPlgDir->setText(path);
    // Forgetting empties the path, the capability lines and the notes. The picture keeps the
    // ticket's size and the list both companies, since only loading or picking a plug-in changes
    // those.
    options->Command11->click();
    takeOptions();
    EXPECT_TRUE(options->txtSeiriPlgDir->text().isEmpty());
    EXPECT_EQ(options->List1->count(), 0);
    EXPECT_TRUE(options->txtPlginComment->toPlainText().isEmpty());
    EXPECT_EQ(picture->size(), QSize(220, 115));
    EXPECT_EQ(companies->count(), 2);
}

TEST_F(PreviewTest, SettingsLoadReloadsThePluginSilently)
{
    // What a load does with the dialog: the options taken, the plug-in reloaded last; then the
    // copy into the controls that showing the dialog makes.
    auto loadOptions = [this](const Options &read) {
        // The stored options go into the dialog's value, and reloadPlugin is called with the
        // stored path. The result of SetPlgin is dropped there, which is why a bad path raises no
        // message on this way.
        settingsfields::takeDialogBlocks(
            options->value(), read, {.reapplyBacklight = {}, .reloadPlugin = [this](const QString &path) {
                                         options->SetPlgin(path);
                                     }});
        // The controls follow the value only after this copy; without it the path box checked
        // below would still show its old text.
        options->loadValue();
    };
    Options stored;
    stored.seirikenInfo.UseSeiriPrev = 1;
    stored.seirikenInfo.SeiriPlgFile = samplePlugin("Classic.4SP");
    loadOptions(stored);
    EXPECT_EQ(listLines(options->List1).size(), 6);
    EXPECT_EQ(picture->size(), QSize(220, 115));
    EXPECT_EQ(comboItems(companies), QStringList{QStringLiteral("ミラトス交通")});
    EXPECT_EQ(companies->currentIndex(), -1) << "no company is chosen after a start";

    // A stored path that is no plug-in (any more) stays silent and keeps the path.
    options->List1->clear();
    stored.seirikenInfo.SeiriPlgFile = QStringLiteral("/gone/券.4SP");
    loadOptions(stored);
    EXPECT_TRUE(messages.entries().isEmpty());
    EXPECT_EQ(options->txtSeiriPlgDir->text(), QStringLiteral("/gone/券.4SP"));
    EXPECT_EQ(options->List1->count(), 0);
}

TEST_F(PreviewTest, HooksOutliveTheControlPanel)
{
    // The picture and the company list go with the panel, so both pointers are set to null and not
    // left dangling.
    panel.reset();
    picture = nullptr;
    companies = nullptr;
    // The other tests load this same file with success, so false here comes from the missing panel
    // and not from the file.
    EXPECT_FALSE(options->SetPlgin(samplePlugin("Classic.4SP")));
    EXPECT_NO_FATAL_FAILURE(options->onClearCompanyList());
}
