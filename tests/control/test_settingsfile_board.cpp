// The settings file with the three windows: the first save, a full round trip, damaged files,
// failing saves, and the start-up and close that read and write it.

#include "TestSupport.h"
#include "UnwritableFolder.h"

#include "platform/Documents.h"

#include "control/Board.h"
#include "control/SettingsIo.h"
#include "control/frmCtl.h"
#include "panel/Form1.h"
#include "platform/Cp932.h"
#include "platform/Failure.h"
#include "platform/Files.h"
#include "platform/OwnFiles.h"
#include "platform/MessageBox.h"
#include "platform/Time.h"
#include "optionsdialog/frmOption.h"
#include "settingsfile/mdlIniIoEx.h"
#include "widgets/ChimeiCtl_DX.h"
#include "widgets/M_Degit.h"
#include "FakeClock.h"
#include "MessageBoxRecorder.h"
#include "PanelWidgets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Returns an empty array for a file that cannot be opened as well as for an empty one, so a test
// that must tell them apart checks existence or size too.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole file. A short write counts as a failure as well; the failure is recorded
// without stopping the test.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

// Pads to six digits, so 0x10 becomes "000010" and colours written one after another stay readable
// in a mismatch.
QString hex(quint32 v)
{
    return QStringLiteral("%1").arg(v, 6, 16, QLatin1Char('0'));
}

QString on(const QAbstractButton *b)
{
    return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

// Every value the settings file keeps, read from the controls that hold it.
QStringList storedState(Board &board)
{
    QStringList s;
    frmOption &o = board.optionsDialog();
    for (int k = 0; k < 2; ++k)
        s << QStringLiteral("Text2(%1)=").arg(k) + o.Text2[k]->text();
    s << QStringLiteral("Check1=") + on(o.Check1);
    for (int k = 0; k < 3; ++k)
        s << QStringLiteral("Command5(%1)=").arg(k) + hex(o.Command5[k]->BackColor());
    s << QStringLiteral("Combo2=%1").arg(o.Combo2->currentIndex());
    s << QStringLiteral("Check2=") + on(o.Check2);
    for (int k = 0; k < 8; ++k)
        s << QStringLiteral("Option3(%1)=").arg(k) + on(o.Option3[k]);
    for (int k = 0; k < 3; ++k)
        s << QStringLiteral("txtSelectPanel(%1)=").arg(k) + o.txtSelectPanel[k]->text();
    for (int k = 0; k < 3; ++k)
        s << QStringLiteral("Command8(%1)=").arg(k) + hex(o.Command8[k]->BackColor());
    for (int k = 0; k < 5; ++k)
        s << QStringLiteral("Check3(%1)=").arg(k) + on(o.Check3[k]);
    for (int k = 0; k < 5; ++k)
        s << QStringLiteral("Combo4(%1)=%2").arg(k).arg(o.Combo4[k]->currentIndex());
    for (int k = 0; k < 3; ++k)
        s << QStringLiteral("Command9(%1)=").arg(k) + hex(o.Command9[k]->BackColor());
    s << QStringLiteral("Combo3=%1").arg(o.Combo3->currentIndex());
    s << QStringLiteral("Check4=") + on(o.Check4);
    s << QStringLiteral("Combo6=%1").arg(o.Combo6->currentIndex());
    s << QStringLiteral("Combo5=%1").arg(o.Combo5->currentIndex());
    s << QStringLiteral("Check5=") + on(o.Check5);
    for (int k : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10})
        s << QStringLiteral("txtSelectSound(%1)=").arg(k) + o.txtSelectSound[k]->text();
    for (int k = 0; k < 4; ++k)
        s << QStringLiteral("Option2(%1)=").arg(k) + on(o.Option2[k]);
    for (int k = 0; k < 2; ++k)
        s << QStringLiteral("Option6(%1)=").arg(k) + on(o.Option6[k]);
    for (int k = 0; k < 2; ++k)
        s << QStringLiteral("Option7(%1)=").arg(k) + on(o.Option7[k]);
    s << QStringLiteral("Combo1=%1").arg(o.Combo1->currentIndex());
    s << QStringLiteral("chkUseSeiriPrev=") + on(o.chkUseSeiriPrev);
    s << QStringLiteral("txtSeiriPlgDir=") + o.txtSeiriPlgDir->text();
    for (int k = 0; k < 3; ++k)
        s << QStringLiteral("Option4(%1)=").arg(k) + on(o.Option4[k]);
    s << QStringLiteral("Label10=") + o.Label10->text();

    frmCtl &c = board.control();
    s << QStringLiteral("frmCtl.pos=%1,%2").arg(c.frameGeometry().left()).arg(c.frameGeometry().top());
    s << QStringLiteral("HScroll1(0)=%1").arg(c.HScrollValue(0));
    s << QStringLiteral("HScroll1(1)=%1").arg(c.HScrollValue(1));
    s << QStringLiteral("PickerMode=%1").arg(c.PickerMode);
    s << QStringLiteral("frmCtl.Check4=") + on(c.Check4);
    s << QStringLiteral("frmCtl.Check2=") + on(c.Check2);

    Form1 &p = board.panel();
    s << QStringLiteral("Form1.pos=%1,%2").arg(p.pos().x()).arg(p.pos().y());
    for (int n = 1; n <= 23; ++n) {
        const M_Degit *cell = testsupport::widgets(p).Degit[static_cast<size_t>(n)];
        s << QStringLiteral("Degit(%1)=%2,%3,%4")
                 .arg(n)
                 .arg(cell->Shift())
                 .arg(cell->ZeroMode())
                 .arg(cell->FillZero());
    }
    return s;
}

// What the display panel shows of the stored values after they were applied.
QStringList shownState(Board &board)
{
    QStringList s;
    Form1 &p = board.panel();
    for (int n = 1; n <= 23; ++n) {
        const M_Degit *cell = testsupport::widgets(p).Degit[static_cast<size_t>(n)];
        s << QStringLiteral("Degit(%1).colours=").arg(n) + hex(cell->BackColor()) +
                 hex(cell->BaseForeColor()) + hex(cell->DegitForeColor());
        s << QStringLiteral("lblSeiriNum(%1)=%2")
                 .arg(n)
                 .arg(testsupport::widgets(p).lblSeiriNum[static_cast<size_t>(n)]->isVisibleTo(&p));
    }
    for (const M_Degit *clock : testsupport::widgets(p).TimeDegit)
        s << QStringLiteral("TimeDegit.colours=") + hex(clock->BackColor()) + hex(clock->BaseForeColor()) +
                 hex(clock->DegitForeColor());
    const ChimeiCtl_DX *c = testsupport::widgets(p).ChimeiCtl;
    s << QStringLiteral("Chimei=") + hex(c->BackColor()) + hex(c->ForeColor()) +
             QStringLiteral(",%1,%2,%3,").arg(c->FontMode()).arg(c->FontBold()).arg(c->TsugiwaMode()) +
             hex(c->TsugiwaColor()) +
             QStringLiteral(",%1,%2").arg(c->TsugiwaFontMode()).arg(c->TsugiwaBold());
    s << QStringLiteral("Speed=%1,%2").arg(c->Speed()).arg(c->ScrollStartWait());
    s << QStringLiteral("labels=") + hex(p.seiriNumForeColor(1));
    return s;
}

// One flat colour fills the picture, so a single pixel later tells which of the three files was
// loaded. The path is returned to be put straight into the option's text.
QString writePicture(const QString &path, QRgb colour)
{
    QImage image(548, 285, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, "BMP"));
    return path;
}

// Sets every value the file keeps to something other than its default, the way the operator
// would leave it: the options dialog, the control panel, both window positions, the per-cell
// settings (different for every cell) and the colour chooser's custom colours.
void changeEverything(Board &board, const QString &folder)
{
    frmOption &o = board.optionsDialog();
    o.Text2[0]->setText(folder + QStringLiteral("/運賃データ"));
    o.Text2[1]->setText(folder + QStringLiteral("/音声ﾃﾞｰﾀ"));
    o.Check1->setChecked(false);
    for (int k = 0; k < 3; ++k)
        o.Command5[k]->setBackColor(0x00102030u + static_cast<quint32>(k));
    o.Combo2->setCurrentIndex(-1);
    o.Check2->setChecked(true);
    o.Option3[1]->setChecked(true);
    for (int k : {6, 2, 5})
        o.Option3[k]->setChecked(true);
    const QRgb pictures[3] = {qRgb(10, 0, 0), qRgb(0, 20, 0), qRgb(0, 0, 30)};
    for (int k = 0; k < 3; ++k)
        o.txtSelectPanel[k]->setText(
            writePicture(folder + QStringLiteral("/パネル%1.bmp").arg(k), pictures[k]));
    for (int k = 0; k < 3; ++k)
        o.Command8[k]->setBackColor(0x00405060u + static_cast<quint32>(k));
    for (int k = 0; k < 5; ++k)
        o.Check3[k]->setChecked(true);
    const int cells[5] = {-1, 22, 5, 7, 149};
    for (int k = 0; k < 5; ++k)
        o.Combo4[k]->setCurrentIndex(cells[k]);
    for (int k = 0; k < 3; ++k)
        o.Command9[k]->setBackColor(0x00708090u + static_cast<quint32>(k));
    o.Combo3->setCurrentIndex(2);
    o.Check4->setChecked(true);
    o.Combo6->setCurrentIndex(1);
    o.Combo5->setCurrentIndex(3);
    o.Check5->setChecked(true);
    for (int k : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10})
        o.txtSelectSound[k]->setText(folder + QStringLiteral("/音%1.wav").arg(k));
    o.Option2[1]->setChecked(true);
    o.Option2[3]->setChecked(true);
    o.Option6[0]->setChecked(true);
    o.Option7[1]->setChecked(true);
    o.Combo1->setCurrentIndex(-1);
    o.chkUseSeiriPrev->setChecked(true);
    o.txtSeiriPlgDir->setText(folder + QStringLiteral("/整理券.4SP"));
    o.Option4[2]->setChecked(true);
    o.Label10->setText(QStringLiteral("1999/12/31"));
    // As the dialog's "OK" leaves them.
    o.GetOptionInfo(board.optionValues());

    frmCtl &c = board.control();
    c.move(123, 456);
    c.setHScrollValue(0, 1500);
    c.setHScrollValue(1, 2500);
    c.Frame1_DblClick(1);
    c.Check4->click();
    c.Check2->setChecked(true);

    Form1 &p = board.panel();
    p.move(37, 61);
    for (int n = 1; n <= 23; ++n) {
        M_Degit *cell = testsupport::widgets(p).Degit[static_cast<size_t>(n)];
        cell->setShift(static_cast<qint16>(n % 3));
        cell->setZeroMode(static_cast<qint16>(n % 3 + 1));
        cell->setFillZero(static_cast<qint16>(n % 4));
    }
    for (int i = 0; i < kCustColorCount; ++i)
        board.optionValues().custColors[static_cast<size_t>(i)] = 0x00ABCD00 + i;
}

// Each test is a fresh process: the program lives in an empty temporary folder, the records
// hold their defaults, the clock says 2024-03-05 and the operator answers every question "Yes".
class SettingsFileBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testsupport::tempFolder();
        platform::setProgramPathOverride(folder + QStringLiteral("/miratos"));
        // The settings file takes the program's name with ".in4" added, in the program's folder.
        path = folder + QStringLiteral("/miratos.in4");
        clock.setNow(QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    }
    void TearDown() override
    {
        // As long as the board exists the path override must hold, so the board goes first.
        board.reset();
        platform::setProgramPathOverride(QString());
    }

    Board &start()
    {
        // Ends the old board before the new one is built; the assignment alone would let both
        // exist for a moment.
        board.reset();
        board = std::make_unique<Board>();
        board->start();
        // Counts from zero for each board, so "ended == 1" speaks about the latest start and not
        // about earlier rounds of a loop.
        ended = 0;
        board->control().hooks.EndProgram = [this] { ++ended; };
        return *board;
    }

    // The operator closes the control panel and confirms.
    void closeWithYes()
    {
        // The answer has to wait in the recorder beforehand, because the question is asked inside
        // close().
        messages.queueAnswer(platform::MsgResult::Yes);
        EXPECT_TRUE(board->control().close());
    }

    // The messages shown after the close confirmation.
    QStringList messagesAfterQuestion() const
    {
        // The question itself is recorded like any other message; with it removed, an empty list
        // means that the save had nothing to report.
        QStringList texts = messages.texts();
        texts.removeAll(QStringLiteral("ミラトスを終了しますか？"));
        return texts;
    }

    // A settings message with the line naming the file.
    static QString naming(const QString &message, const QString &file)
    {
        return message + QStringLiteral("\r\nファイル:") + file;
    }

    // Reads the state of a board started without a settings file. A file already there is moved
    // aside and put back, so a test can call this after its save. No board and no messages are
    // left, and the caller has to start() again.
    QStringList defaultState()
    {
        const QString saved = path + QStringLiteral(".kept");
        // The rename fails when there is no file yet, and then there is nothing to put back.
        const bool had = QFile::rename(path, saved);
        start();
        const QStringList state = storedState(*board) + shownState(*board);
        board.reset();
        if (had)
            QFile::rename(saved, path);
        messages.clear();
        return state;
    }

    platform::FakeClock clock;
    platform::MessageBoxRecorder messages;
    // The dialog's controls into the board's options, as its "OK" copies them.
    void takeOptions() { board->optionsDialog().GetOptionInfo(board->optionValues()); }

    std::unique_ptr<Board> board;
    QString folder;
    QString path;
    int ended = 0;
};

// The reference bytes of a first save with the control panel at 400, 300 and the clock at
// 2024-03-05; another position or date would give other bytes.
QByteArray goldenFile()
{
    return fileBytes(QStringLiteral(MIRATOS_SOURCE_DIR "/tests/settings/data/first_save.in4"));
}

// A whole file as a first save writes it: every block there, nothing after.
bool isCompleteSettingsFile(const QByteArray &bytes)
{
    // The size is compared and not the content, so windows may stand elsewhere. This works as long
    // as the texts have the lengths of a first save, because a longer text makes the file longer.
    if (bytes.size() != goldenFile().size())
        return false;
    // Decoding throws a Failure when a block is cut off or runs past the end; the size alone would
    // not show that.
    try {
        mdlIniIoEx::SettingsRecords records;
        mdlIniIoEx::decodeRecords(bytes, records);
    } catch (const platform::Failure &) {
        return false;
    }
    return true;
}

} // namespace

TEST_F(SettingsFileBoard, NoFileStartsSilentlyWithTheDefaults)
{
    start();
    EXPECT_TRUE(messages.entries().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(board->panel().pos(), QPoint(0, 0));
    EXPECT_EQ(board->optionsDialog().Label10->text(), QStringLiteral("2024/03/05"));
    EXPECT_EQ(platform::toCp932(board->optionsDialog().Label10->text()).size(), 10);
    for (int n = 1; n <= 23; ++n)
        EXPECT_TRUE(testsupport::widgets(board->panel())
                        .Degit[static_cast<size_t>(n)]
                        ->shownText()
                        .trimmed()
                        .isEmpty());
}

TEST_F(SettingsFileBoard, FirstSaveWithNothingChanged)
{
    start();
    // A pixel counts 15 twips: 400 * 15 = 6000 and 300 * 15 = 4500.
    board->control().move(400, 300); // the position held by the saved file: 6000, 4500 twips
    closeWithYes();
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(messagesAfterQuestion().isEmpty());

    const QByteArray bytes = fileBytes(path);
    ASSERT_EQ(bytes.size(), 396);
    // 0x17 is 23, the number of cells, stored with the low byte first. The six bytes after it are
    // the first cell's three 16-bit settings, all 0 by default.
    EXPECT_EQ(bytes.mid(256, 2), QByteArray("\x17\x00", 2));
    EXPECT_EQ(bytes.mid(258, 6), QByteArray(6, '\0'));
    EXPECT_EQ(bytes, goldenFile());
    // The complete listing also proves that no extras file and no temporary file were written.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("miratos.in4")});
}

TEST_F(SettingsFileBoard, EverySettingSurvivesARestart)
{
    const QStringList defaults = defaultState();

    start();
    changeEverything(*board, folder);
    const QStringList stored = storedState(*board);
    closeWithYes();
    ASSERT_TRUE(messagesAfterQuestion().isEmpty()) << messages.texts().join(u'|').toStdString();

    // Every stored value was changed, so none can come back by being the default; only the
    // middle one of the three date options is unselected both times.
    ASSERT_LT(stored.size(), defaults.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i] != QStringLiteral("Option4(1)=0")) {
            EXPECT_NE(stored[i], defaults[i]);
        }
    }
    const CustColors custom = board->optionValues().custColors;

    messages.clear();
    start();
    EXPECT_TRUE(messages.entries().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(storedState(*board), stored);
    EXPECT_EQ(board->optionValues().custColors, custom);
    EXPECT_EQ(board->optionValues().custColors[16], 0x00ABCD10);

    // The display panel shows what the dialog holds.
    Form1 &p = board->panel();
    for (int n = 1; n <= 23; ++n) {
        SCOPED_TRACE(n);
        const M_Degit *cell = testsupport::widgets(p).Degit[static_cast<size_t>(n)];
        EXPECT_EQ(cell->BackColor(), 0x00405060u);
        EXPECT_EQ(cell->BaseForeColor(), 0x00405061u);
        EXPECT_EQ(cell->DegitForeColor(), 0x00405062u);
        EXPECT_EQ(cell->Value(), QVariant(QStringLiteral(" ")));
        EXPECT_TRUE(cell->shownText().trimmed().isEmpty());
        EXPECT_FALSE(testsupport::widgets(p).lblSeiriNum[static_cast<size_t>(n)]->isVisibleTo(&p));
    }
    for (const M_Degit *timeCell : testsupport::widgets(p).TimeDegit)
        EXPECT_EQ(timeCell->DegitForeColor(), 0x00405062u);
    const ChimeiCtl_DX *c = testsupport::widgets(p).ChimeiCtl;
    EXPECT_EQ(c->BackColor(), 0x00708090u);
    EXPECT_EQ(c->ForeColor(), 0x00708091u);
    EXPECT_EQ(c->TsugiwaColor(), 0x00708092u);
    EXPECT_EQ(c->FontMode(), 2);
    EXPECT_TRUE(c->FontBold());
    EXPECT_EQ(c->TsugiwaMode(), 1);
    EXPECT_EQ(c->TsugiwaFontMode(), 3);
    EXPECT_TRUE(c->TsugiwaBold());
    EXPECT_EQ(c->Speed(), 1500);
    EXPECT_EQ(c->ScrollStartWait(), 2500);
    // Backlight OFF with its user picture and the OFF label colour.
    EXPECT_EQ(p.backgroundPicture().pixel(10, 10), qRgb(10, 0, 0));
    EXPECT_EQ(p.seiriNumForeColor(1), 0x00102030u);

    // Saving again with nothing changed writes the same bytes.
    const QByteArray first = fileBytes(path);
    closeWithYes();
    EXPECT_EQ(fileBytes(path), first);
}

TEST_F(SettingsFileBoard, ListIndicesOfMinusOneComeBack)
{
    // Never-touched lists hold -1, and other windows' values in the file put them back to -1.
    start();
    board->optionsDialog().Combo3->setCurrentIndex(4);
    takeOptions();
    closeWithYes();
    QByteArray bytes = fileBytes(path);
    ASSERT_EQ(bytes.mid(84, 2), QByteArray("\x04\x00", 2));
    bytes.replace(84, 2, testsupport::le16(-1));
    writeBytes(path, bytes);
    start();
    for (const QComboBox *list :
         {board->optionsDialog().Combo3, board->optionsDialog().Combo5, board->optionsDialog().Combo6})
        EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(testsupport::widgets(board->panel()).ChimeiCtl->FontMode(), -1);
}

TEST_F(SettingsFileBoard, ARouteFolderNamedInKanjiKeepsItsByteCount)
{
    start();
    board->optionsDialog().Text2[0]->setText(QStringLiteral("系統"));
    takeOptions();
    closeWithYes();
    const QByteArray bytes = fileBytes(path);
    EXPECT_EQ(bytes.left(6), QByteArray("\x04\x00\x8C\x6E\x93\x9D", 6));
    EXPECT_EQ(bytes.size(), 400);
    start();
    EXPECT_EQ(board->optionsDialog().Text2[0]->text(), QStringLiteral("系統"));
}

TEST_F(SettingsFileBoard, TheCountFieldDoesNotChangeTheCells)
{
    start();
    closeWithYes();
    QByteArray bytes = fileBytes(path);
    bytes.replace(256, 2, testsupport::le16(5));
    for (int n = 1; n <= 23; ++n)
        bytes.replace(258 + 6 * (n - 1), 6,
                      testsupport::le16(n % 3) + testsupport::le16(n % 3 + 1) + testsupport::le16(n % 4));
    writeBytes(path, bytes);

    messages.clear();
    start();
    EXPECT_TRUE(messages.entries().isEmpty());
    for (int n = 1; n <= 23; ++n) {
        SCOPED_TRACE(n);
        const M_Degit *cell = testsupport::widgets(board->panel()).Degit[static_cast<size_t>(n)];
        EXPECT_EQ(cell->Shift(), n % 3);
        EXPECT_EQ(cell->ZeroMode(), n % 3 + 1);
        EXPECT_EQ(cell->FillZero(), n % 4);
    }
}

// A damaged or short file is refused as a whole: one message, and the windows keep their
// defaults.
TEST_F(SettingsFileBoard, DamagedFilesShowTheMessageOnceAndKeepTheDefaults)
{
    // The good file holds values unlike the defaults, so a partly applied file would show in the
    // comparison below.
    start();
    changeEverything(*board, folder);
    closeWithYes();
    const QByteArray good = fileBytes(path);
    // Called after the save; defaultState() moves the file aside and puts it back.
    const QStringList defaults = defaultState();

    struct Case {
        const char *name;
        QByteArray bytes;
    };
    // The first two bytes are the length of the first text. 65535 is far more than the file holds,
    // so the read has to stop at once.
    QByteArray longText = good;
    longText.replace(0, 2, testsupport::le16(0xFFFF));
    // The cells end the file with 23 * 6 = 138 bytes, and their count takes 2 more. Cutting 7
    // bytes therefore hits the last two entries, and cutting 150 reaches 10 bytes into the custom
    // colours. An empty file counts as damaged, unlike a file that is not there.
    const Case cases[] = {
        {.name = "a text running past the end", .bytes = longText},
        {.name = "cut inside the cell entries", .bytes = good.left(good.size() - 7)},
        {.name = "cut inside the custom colours", .bytes = good.left(good.size() - 150)},
        {.name = "empty file", .bytes = QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path, c.bytes);
        messages.clear();
        start();
        // One message for the whole file, however many values could not be read.
        ASSERT_EQ(messages.entries().size(), 1);
        const auto &shown = messages.entries().front();
        EXPECT_TRUE(shown.text.startsWith(QStringLiteral("エラー Code:57\r\n内容:")))
            << shown.text.toStdString();
        // A description must follow the prefix; its wording is left open.
        EXPECT_GT(shown.text.size(), QStringLiteral("エラー Code:57\r\n内容:").size());
        EXPECT_EQ(shown.title, platform::applicationTitle());
        EXPECT_EQ(shown.buttons, platform::MsgButtons::Ok);
        // Stored and shown values are both compared, since the file has to be refused before its
        // first value reaches a window.
        EXPECT_EQ(storedState(*board) + shownState(*board), defaults);
    }
}

// A value a control refuses stops the load at that step: what came before stays applied, nothing
// after it runs.
TEST_F(SettingsFileBoard, AFailingApplyStepStopsTheRest)
{
    start();
    board->optionsDialog().Check1->setChecked(false);
    board->optionsDialog().Command8[0]->setBackColor(0x00111111);
    takeOptions();
    board->control().move(50, 60);
    board->panel().move(70, 80);
    closeWithYes();
    QByteArray bytes = fileBytes(path);
    bytes.replace(18, 2, testsupport::le16(40)); // a numbering style Combo2 does not have
    writeBytes(path, bytes);

    messages.clear();
    start();
    ASSERT_EQ(messages.texts(),
              QStringList{naming(QStringLiteral("エラー Code:9\r\n内容:") +
                                     platform::failureDescription(platform::IndexOutOfRange),
                                 path)});
    Form1 &p = board->panel();
    // Cells (step 4) and the dialog's first controls (step 7) were applied.
    EXPECT_EQ(testsupport::widgets(p).Degit[1]->BackColor(), 0x00111111u);
    EXPECT_FALSE(board->optionsDialog().Check1->isChecked());
    // The control panel (8), the panel's place (9) and the dialog's values on the panel (10) were not.
    EXPECT_NE(board->control().frameGeometry().topLeft(), QPoint(50, 60));
    EXPECT_EQ(p.pos(), QPoint(0, 0));
    EXPECT_TRUE(testsupport::widgets(p).lblSeiriNum[1]->isVisibleTo(&p));
}

TEST_F(SettingsFileBoard, AnsweringNoWritesNothing)
{
    start();
    // With "No" close() returns false: the window stays, nothing is saved and the end of the
    // program is not asked for.
    messages.queueAnswer(platform::MsgResult::No);
    EXPECT_FALSE(board->control().close());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(ended, 0);
}

// The disk refuses the bytes after the first hundred (a file-size limit stands in for a full
// disk): the message shows once, the previous file keeps every byte, and the program still ends.
TEST_F(SettingsFileBoard, ASaveFailingMidwayKeepsThePreviousFile)
{
    start();
    changeEverything(*board, folder);
    closeWithYes();
    const QByteArray previous = fileBytes(path);
    ASSERT_GT(previous.size(), 396);

    start();
    board->optionsDialog().Text2[0]->setText(QStringLiteral("/別の/フォルダ"));
    takeOptions();
    messages.clear();

    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    closeWithYes();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(messagesAfterQuestion(),
              QStringList{naming(QStringLiteral("エラー Code:57\r\n内容:") +
                                     platform::failureDescription(platform::DeviceIoFailure),
                                 path)});
    EXPECT_EQ(fileBytes(path), previous);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("miratos*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("miratos.in4")});
    EXPECT_EQ(ended, 1);
}

// Something that is not a regular settings file within the cap: the start-up neither blocks nor
// reads it and shows the access failure once; the save at the end leaves what is not a regular file
// in place with the same message, and replaces a regular file that was only too large.
TEST_F(SettingsFileBoard, NonFilesInPlaceOfTheSettingsFile)
{
    const QStringList defaults = defaultState();
    const QString accessFailure = naming(QStringLiteral("エラー Code:75\r\n内容:") +
                                             platform::failureDescription(platform::PathFileAccessFailure),
                                         path);
    // "replaced" tells the two outcomes apart: a regular file may be overwritten by the save,
    // whatever its size, while anything else stays where it is.
    struct Case {
        std::string what;
        std::function<bool()> make;
        bool replaced;
    };
    std::vector<Case> cases;
    for (const testsupport::NotADocument kind : testsupport::kNotDocuments)
        cases.push_back({.what = testsupport::nameOf(kind),
                         .make = [this, kind] { return testsupport::makeNotADocument(kind, path); },
                         .replaced = false});
    cases.push_back(
        {.what = "over the cap",
         .make = [this] { return testsupport::makeSizedFile(path, platform::caps::kSettingsFile + 1); },
         .replaced = true});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        messages.clear();
        {
            // The start-up opens the path, and opening something like a named pipe could wait
            // without end; the watchdog covers this call alone.
            testsupport::Watchdog watchdog(5000, "start-up with a " + c.what + " settings file");
            start();
        }
        EXPECT_EQ(messages.texts(), QStringList{accessFailure});
        EXPECT_EQ(storedState(*board) + shownState(*board), defaults);

        messages.clear();
        {
            // The save must not block on the same object either, so it gets a watchdog of its own.
            testsupport::Watchdog watchdog(5000, "save over a " + c.what + " settings file");
            closeWithYes();
        }
        EXPECT_EQ(ended, 1);
        if (c.replaced) {
            EXPECT_TRUE(messagesAfterQuestion().isEmpty());
            // The windows hold the defaults, so the new file has the size of a first save, which
            // isCompleteSettingsFile() relies on.
            EXPECT_TRUE(isCompleteSettingsFile(fileBytes(path)));
        } else {
            EXPECT_EQ(messagesAfterQuestion(), QStringList{accessFailure});
            EXPECT_FALSE(QFileInfo(path).isFile());
        }
        // QDir::System is needed to list pipes, sockets and broken links, which are otherwise left
        // out.
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.tmp-*")},
                                         QDir::AllEntries | QDir::Hidden | QDir::System),
                  QStringList())
            << "temporary file left";
        // Clears the place for the next kind: removeRecursively() takes away a folder, remove() a
        // single file or link.
        board.reset();
        QDir(path).removeRecursively();
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".loop"));
    }
}

// Every step of the save failing with every cause: the message of that step, the previous file
// whole, no temporary file left, and the program still ends.
TEST_F(SettingsFileBoard, SaveFailuresAtEachStep)
{
    start();
    changeEverything(*board, folder);
    closeWithYes();
    const QByteArray previous = fileBytes(path);
    ASSERT_GT(previous.size(), 396);
    const QString deviceFailure = naming(QStringLiteral("エラー Code:57\r\n内容:") +
                                             platform::failureDescription(platform::DeviceIoFailure),
                                         path);
    const QString accessFailure = naming(QStringLiteral("エラー Code:75\r\n内容:") +
                                             platform::failureDescription(platform::PathFileAccessFailure),
                                         path);
    for (const auto step : testsupport::kWriterSteps) {
        for (const int error : testsupport::kWriterErrors) {
            const std::string what =
                std::string(testsupport::nameOf(step)) + "/" + testsupport::errorName(error);
            start();
            board->optionsDialog().Text2[0]->setText(QStringLiteral("/別の/フォルダ"));
            takeOptions();
            messages.clear();
            {
                testsupport::FailingCalls calls(step, error);
                testsupport::InstalledCalls installed(&calls);
                closeWithYes();
            }
            EXPECT_EQ(messagesAfterQuestion(),
                      QStringList{step == testsupport::FailingCalls::Rename ? accessFailure : deviceFailure})
                << what;
            EXPECT_EQ(fileBytes(path), previous) << what;
            EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.in4*")}, QDir::Files | QDir::Hidden),
                      QStringList{QStringLiteral("miratos.in4")})
                << what;
            EXPECT_EQ(ended, 1) << what;
        }
    }
}

// A program name whose settings name fits but whose temporary name would not still saves, through a
// shorter temporary name; a settings name that cannot fit says the name is too long.
TEST_F(SettingsFileBoard, LongProgramNames)
{
    // A file name may have 255 bytes on the usual file systems. With ".in4", 245 makes 249, which
    // leaves 6 bytes for a temporary ending; 251 makes exactly 255; 252 makes 256, one too many.
    struct Case {
        int length; // bytes of the program's base name
        QString message;
    } cases[] = {
        {.length = 245, .message = QString()},
        {.length = 251, .message = QString()},
        {.length = 252, .message = QStringLiteral("エラー Code:52\r\n内容:ファイル名が長すぎます。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        const QString base = QString(c.length, QLatin1Char('b'));
        platform::setProgramPathOverride(folder + QLatin1Char('/') + base);
        const QString settings = folder + QLatin1Char('/') + base + QStringLiteral(".in4");
        messages.clear();
        start();
        // The start stays silent even for the name that is too long: with no file there it is an
        // ordinary first start, and the message belongs to the save.
        EXPECT_TRUE(messages.entries().isEmpty()) << messages.texts().join(u'|').toStdString();
        messages.clear();
        closeWithYes();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messagesAfterQuestion().isEmpty()) << messages.texts().join(u'|').toStdString();
            EXPECT_TRUE(isCompleteSettingsFile(fileBytes(settings)));
        } else {
            EXPECT_EQ(messagesAfterQuestion(), QStringList{naming(c.message, settings)});
        }
        EXPECT_EQ(ended, 1);
        // Hidden files are listed too, so a temporary file is found whatever its shortened name
        // looks like.
        QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.removeAll(base + QStringLiteral(".in4"));
        EXPECT_EQ(left, QStringList()) << "temporary file left";
        board.reset();
        QFile::remove(settings);
    }
}

// The program's folder has gone: the file goes to the per-user configuration folder instead, and
// nothing is left where the program was.
TEST_F(SettingsFileBoard, AProgramFolderThatIsGone)
{
    start();
    // Changed while the board is running, so the folder is found missing at the save and not at
    // the start.
    platform::setProgramPathOverride(folder + QStringLiteral("/gone/miratos"));
    closeWithYes();
    EXPECT_TRUE(messagesAfterQuestion().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(
        isCompleteSettingsFile(fileBytes(platform::userConfigFolder() + QStringLiteral("/miratos.in4"))));
    // The missing folder must not be created on the way to the other place.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // This folder lies outside the test's own, so the file is removed here; left behind, it could
    // be read by a later start.
    QFile::remove(platform::userConfigFolder() + QStringLiteral("/miratos.in4"));
}

// An installed program in a folder it cannot write: the file left there is read, the save goes to
// the per-user configuration folder with its extras file, the next start reads it from there, and
// the file in the program's folder stays as it was.
TEST_F(SettingsFileBoard, AReadOnlyProgramFolder)
{
    const QString locked = folder + QStringLiteral("/locked");
    ASSERT_TRUE(QDir().mkdir(locked));
    platform::setProgramPathOverride(locked + QStringLiteral("/miratos"));
    start();
    changeEverything(*board, folder);
    closeWithYes();
    const QString inProgram = locked + QStringLiteral("/miratos.in4");
    const QByteArray shipped = fileBytes(inProgram);
    ASSERT_GT(shipped.size(), 396);
    const QStringList shippedState = storedState(*board);

    const QString config = platform::userConfigFolder();
    const QString inConfig = config + QStringLiteral("/miratos.in4");
    QDir(config).removeRecursively();
    {
        testsupport::UnwritableFolder unwritable(locked);
        if (!unwritable.active())
            GTEST_SKIP() << unwritable.how();
        SCOPED_TRACE(unwritable.how());

        messages.clear();
        start();
        EXPECT_TRUE(messages.entries().isEmpty()) << messages.texts().join(u'|').toStdString();
        EXPECT_EQ(storedState(*board), shippedState) << "the file in the program's folder is read";
        // A path code page 932 cannot hold needs the extras file beside the settings file.
        board->optionsDialog().Text2[0]->setText(QStringLiteral("/home/müller/運賃"));
        takeOptions();
        closeWithYes();
        EXPECT_TRUE(messagesAfterQuestion().isEmpty()) << messages.texts().join(u'|').toStdString();
        EXPECT_TRUE(QFileInfo(inConfig).isFile());
        EXPECT_TRUE(QFileInfo(inConfig + QLatin1Char('x')).isFile());

        start();
        EXPECT_EQ(board->optionsDialog().Text2[0]->text(), QStringLiteral("/home/müller/運賃"));
        board.reset();
    }
    EXPECT_EQ(fileBytes(inProgram), shipped);
    EXPECT_FALSE(QFileInfo::exists(inProgram + QLatin1Char('x')));
    QDir(config).removeRecursively();
}

// When neither place can take the file, the message says which file could not be written.
TEST_F(SettingsFileBoard, TheMessageNamesTheFileThatFailed)
{
    start();
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    const QString blocker = folder + QStringLiteral("/a-file");
    // A regular file stands where a folder would be needed, so the configuration folder cannot be
    // created, whatever rights the user has.
    writeBytes(blocker, "x");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker + QStringLiteral("/config")));
    platform::setProgramPathOverride(folder + QStringLiteral("/gone/miratos"));
    // Worked out while the changed variable is in force, because the path depends on it.
    const QString target = platform::userConfigFolder() + QStringLiteral("/miratos.in4");
    closeWithYes();
    // Put back before the checks, so that a failing check cannot leave the changed value to other
    // tests.
    qputenv("XDG_CONFIG_HOME", config);
    // The message names the file in the configuration folder, the last place tried, and not the
    // one beside the program.
    EXPECT_EQ(messagesAfterQuestion(),
              QStringList{naming(QStringLiteral("エラー Code:76\r\n内容:") +
                                     platform::failureDescription(platform::PathNotFound),
                                 target)});
    EXPECT_EQ(ended, 1);
}

TEST_F(SettingsFileBoard, TheSavedFileLoadsIntoTheRecords)
{
    // The reference file is put in place before the start, so this reads bytes that no save of
    // this run has written.
    writeBytes(path, goldenFile());
    start();
    EXPECT_TRUE(messages.entries().isEmpty());
    EXPECT_EQ(board->optionsDialog().Label10->text(), QStringLiteral("2024/03/05"));
    // 6000 and 4500 twips divided by 15 give 400 and 300 pixels again.
    EXPECT_EQ(board->control().frameGeometry().topLeft(), QPoint(400, 300));
    // The date must be in the records as well as in the dialog.
    EXPECT_EQ(board->optionValues().seirikenInfo.FixedDate, QStringLiteral("2024/03/05"));
    EXPECT_EQ(board->optionValues().cellCount, 23);
}

// The options dialog is built when it is first asked for: a start with a settings file reloads
// the ticket plug-in into the preview at once, and the dialog built afterwards shows the value
// and the plug-in's page as if it had been there all along.
TEST_F(SettingsFileBoard, TheDialogIsBuiltAtItsFirstUseAndShowsWhatTheLoadDid)
{
    Options stored;
    stored.seirikenInfo.UseSeiriPrev = 1;
    stored.seirikenInfo.SeiriPlgFile = QStringLiteral(MIRATOS_BINARY_DIR "/demo/plugins/Classic.4SP");
    stored.chimeiInfo.ChimeiFontMode = 3;
    mdlIniIoEx::saveRecordsFile(path, stored);
    start();
    EXPECT_TRUE(messages.entries().isEmpty());
    EXPECT_FALSE(board->hasOptionsDialog()) << "nothing at start waits for the dialog";
    EXPECT_EQ(board->control().Combo1->count(), 1) << "the company list came with the load";
    EXPECT_EQ(board->control().Combo1->currentIndex(), -1);

    frmOption &dialog = board->optionsDialog();
    EXPECT_EQ(dialog.List1->count(), 6);
    EXPECT_FALSE(dialog.txtPlginComment->toPlainText().isEmpty());
    EXPECT_EQ(dialog.txtSeiriPlgDir->text(), stored.seirikenInfo.SeiriPlgFile);
    EXPECT_EQ(dialog.Combo3->currentIndex(), 3);
    EXPECT_EQ(board->control().Combo1->count(), 1) << "building the dialog loads no plug-in again";
}
