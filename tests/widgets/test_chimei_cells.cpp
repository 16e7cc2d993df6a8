/*
 * Checks how a stop name is cut into display cells and that the cells reach the canvas complete. A
 * name goes through chimei::cellsOf, and the fixture then shows it with and without the prefix,
 * compares the canvas with separately rendered glyphs and counts the lit pixels. The expected
 * places come from a layout table kept here, apart from the display's own code. Hand-picked names
 * cover runs of single-byte characters, and the stop names of two data files put the same checks
 * to real input.
 */
#include "widgets/ChimeiCtl_DX.h"
#include "gtfs/Table.h"
#include "platform/Cp932.h"
#include "platform/Documents.h"
#include "ChimeiPixels.h"
#include "FakeClock.h"
#include "TestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

using chimeitest::cellAt;
using chimeitest::countColour;
using chimeitest::gothic;
using chimeitest::rgb;

// Colours are in BGR order with red in the low byte, so this is green and the next one blue. The
// three must differ, because the pixel counts match a colour exactly.
constexpr quint32 kFore = 0x0000FF00;
constexpr quint32 kPrefix = 0x00FF0000;
constexpr quint32 kBack = 0x00202020;

// Where the display puts cell k of a name of n cells (the board's fixed layout table).
int cellX(int n, int k, bool prefix)
{
    // Indexed by the number of cells, then by the cell: the middle one of three stands at 189. The
    // row for no cells is empty, so k must stay below n.
    static const std::vector<int> plain[8] = {{},
                                              {188},
                                              {135, 243},
                                              {81, 189, 297},
                                              {67, 148, 229, 310},
                                              {27, 108, 189, 270, 351},
                                              {21, 87, 153, 219, 285, 351},
                                              {18, 75, 132, 189, 246, 303, 360}};
    // The prefix takes the columns 0 to 107, so no cell here starts before 108. The seventh cell
    // of seven starts at 432, already outside the 432 pixels of the viewport.
    static const std::vector<int> withPrefix[8] = {{},
                                                   {242},
                                                   {188, 296},
                                                   {162, 243, 324},
                                                   {135, 207, 279, 351},
                                                   {135, 189, 243, 297, 351},
                                                   {108, 162, 216, 270, 324, 378},
                                                   {108, 162, 216, 270, 324, 378, 432}};
    if (n < 8)
        return (prefix ? withPrefix : plain)[n][static_cast<std::size_t>(k)];
    // From eight cells on there is no spreading: the cells stand 54 pixels apart, after the prefix
    // if there is one. Cell 8 of nine with the prefix is at 108 + 432 = 540.
    return (prefix ? 108 : 0) + 54 * k;
}

// The 2-byte pieces a name was once cut into.
QStringList twoBytePieces(const QString &name)
{
    QStringList pieces;
    const qint32 bytes = platform::cp932Length(name);
    // Byte positions start at 1, so the pieces begin at 1, 3, 5 and so on. "寿町3丁目" has nine bytes,
    // and its third piece takes the "3" with the first half of "丁", which is how the characters
    // after it get lost.
    for (qint32 k = 1; 2 * k - 1 <= bytes; ++k)
        pieces.append(platform::cp932Mid(name, 2 * k - 1, 2));
    return pieces;
}

class ChimeiCells : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The colours have to be set before a name is shown: a later change of ForeColor does not
        // recolour a drawn name, and BackColor erases it.
        w.setBackColor(kBack);
        w.setForeColor(kFore);
        w.setTsugiwaColor(kPrefix);
    }

    // Shows name and checks that every cell's glyph lies whole at its place on the canvas and that
    // nothing else of the name is drawn.
    ::testing::AssertionResult drawnWhole(const QString &name, const QStringList &cells, bool prefix)
    {
        // The mode comes before the name, since the name is laid out and drawn with the mode in
        // force.
        w.setTsugiwaMode(prefix ? 2 : 0);
        w.SetChimei(name);
        const QImage img = w.Picture1->image();
        const int n = static_cast<int>(cells.size());
        int pixels = 0;
        for (int k = 0; k < n; ++k) {
            const int x = cellX(n, k, prefix);
            // cellAt looks only at lit dots, so a cell whose blank margin is cut off would pass
            // it. This asks for room for the full cell.
            if (x + chimei::kCellWidth > img.width())
                return ::testing::AssertionFailure() << "cell " << k << " at " << x << " beyond the canvas";
            const chimei::Glyph g = gothic(cells.at(k));
            if (!cellAt(img, x, g, rgb(kFore)))
                return ::testing::AssertionFailure()
                       << "cell " << k << " (" << cells.at(k).toStdString() << ") not whole at " << x;
            // A lit dot is a square of 2 by 2 pixels.
            pixels += 4 * g.dotCount();
        }
        // Finding the dots of the cells does not rule out extra ones. Only an equal total shows
        // that nothing else was drawn and that no two glyphs overlap.
        const int drawn = countColour(img, rgb(kFore));
        if (drawn != pixels)
            return ::testing::AssertionFailure() << drawn << " pixels drawn, the cells have " << pixels;
        // The prefix counts as two cells, so seven cells with it scroll just as nine without it
        // do.
        if (w.isScrolling() != (n + (prefix ? 2 : 0) >= 9))
            return ::testing::AssertionFailure()
                   << "scrolling " << w.isScrolling() << " with " << n << " cells";
        return ::testing::AssertionSuccess();
    }

    // Declared before the display, so it is constructed first and destroyed last.
    platform::FakeClock clock;
    ChimeiCtl_DX w;
};

TEST_F(ChimeiCells, SingleByteRunsGetWholeCells)
{
    // Single-byte characters pair up from the start of their run, and an odd one left over gets a
    // cell alone: "10:30発" gives "10", ":3", "0", "発". A pair does not reach across into a
    // double-byte character.
    struct Case {
        QString name;
        QStringList cells;
        bool asBefore; // double-byte characters only or even single-byte runs: the old 2-byte pieces
    } cases[] = {
        {.name = QStringLiteral("寿町3丁目"), .cells = {"寿", "町", "3", "丁", "目"}, .asBefore = false},
        {.name = QStringLiteral("NHK前"), .cells = {"NH", "K", "前"}, .asBefore = false},
        {.name = QStringLiteral("第2町"), .cells = {"第", "2", "町"}, .asBefore = false},
        {.name = QStringLiteral("3番のりば"), .cells = {"3", "番", "の", "り", "ば"}, .asBefore = false},
        {.name = QStringLiteral("AB駅前"), .cells = {"AB", "駅", "前"}, .asBefore = true},
        {.name = QStringLiteral("駅前AB"), .cells = {"駅", "前", "AB"}, .asBefore = true},
        {.name = QStringLiteral("駅前ABC"), .cells = {"駅", "前", "AB", "C"}, .asBefore = false},
        {.name = QStringLiteral("ＪＲ熊本駅"), .cells = {"Ｊ", "Ｒ", "熊", "本", "駅"}, .asBefore = true},
        {.name = QStringLiteral("JR熊本駅"), .cells = {"JR", "熊", "本", "駅"}, .asBefore = true},
        {.name = QStringLiteral("9:30発"), .cells = {"9:", "30", "発"}, .asBefore = true},
        {.name = QStringLiteral("10:30発"), .cells = {"10", ":3", "0", "発"}, .asBefore = false},
        {.name = QStringLiteral("ｸﾏﾓﾄ駅"), .cells = {"ｸﾏ", "ﾓﾄ", "駅"}, .asBefore = true},
        {.name = QStringLiteral("ｱｿﾀ駅"), .cells = {"ｱｿ", "ﾀ", "駅"}, .asBefore = false},
        {.name = QStringLiteral("交通センター前"),
         .cells = {"交", "通", "セ", "ン", "タ", "ー", "前"},
         .asBefore = true},
        // A character code page 932 cannot hold is stored, and shown, as "?".
        {.name = QStringLiteral("\U0001F68F駅"), .cells = {"?", "駅"}, .asBefore = false},
        {.name = QStringLiteral("熊本県立大学前KKR"),
         .cells = {"熊", "本", "県", "立", "大", "学", "前", "KK", "R"},
         .asBefore = false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(chimei::cellsOf(c.name), c.cells);
        if (c.asBefore) {
            EXPECT_EQ(chimei::cellsOf(c.name), twoBytePieces(c.name));
        }
        for (bool prefix : {false, true}) {
            SCOPED_TRACE(prefix ? "with the prefix" : "without the prefix");
            EXPECT_TRUE(drawnWhole(c.name, c.cells, prefix));
        }
    }
    // The odd run used to take half of the next character: the old pieces lose it.
    EXPECT_EQ(twoBytePieces(QStringLiteral("寿町3丁目")).join(QString()), QStringLiteral("寿町3"));
}

TEST_F(ChimeiCells, OddRunShownOnTheDisplay)
{
    // What the user sees of "NHK前": the three cells spread like any three-character name.
    w.setTsugiwaMode(0);
    w.SetChimei(QStringLiteral("NHK前"));
    const QImage view = w.renderView();
    testsupport::saveArtifact(view, QStringLiteral("chimei_odd_run"));
    // The canvas sits one pixel up in the view.
    const QImage shown = view.copy(0, 0, 432, 55);
    // The canvas is 56 rows high and starts one row above the view, so only its rows 1 to 55 can
    // be compared.
    EXPECT_EQ(shown, w.Picture1->image().copy(0, 1, 432, 55));
    // Three cells start at 81, 189 and 297 and are 54 wide, so the columns before 81 and from 351
    // on must stay free of the name's colour.
    EXPECT_GT(countColour(view, rgb(kFore), 81, 81 + 54), 0);
    EXPECT_GT(countColour(view, rgb(kFore), 189, 189 + 54), 0);
    EXPECT_GT(countColour(view, rgb(kFore), 297, 297 + 54), 0);
    EXPECT_EQ(countColour(view, rgb(kFore), 0, 81), 0);
    EXPECT_EQ(countColour(view, rgb(kFore), 297 + 54), 0);
}

// Every stop name of real feeds is drawn whole: the Kumamoto operators' names and the sample feed.
TEST_F(ChimeiCells, NoStopNameOfTheFeedsIsCut)
{
    const QString files[] = {
        QStringLiteral(MIRATOS_TEST_DATA_DIR "/kumamoto-stop-names.txt"),
        QStringLiteral(MIRATOS_SOURCE_DIR "/data/gtfs/kawasaki-sample/stops.txt"),
    };
    QStringList names;
    for (const QString &file : files) {
        const platform::DocumentBytes doc = platform::readDocument(file, 16 << 20);
        ASSERT_TRUE(doc.ok()) << file.toStdString();
        // Asks for one column, so index 0 in the row callback is stop_name wherever it stands in
        // the file.
        gtfs::readTableBytes(file, doc.bytes, {{.name = "stop_name", .required = true}},
                             [&names](const gtfs::Row &row) { names.append(row.text(0)); });
    }
    names.removeDuplicates();
    // Guards the loop below, which would pass on an empty or shortened list.
    ASSERT_GT(names.size(), 3900);
    int withSingleBytes = 0;
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QStringList cells = chimei::cellsOf(name);
        // Nothing is lost and every cell holds whole characters.
        ASSERT_EQ(cells.join(QString()), platform::fromCp932(platform::toCp932(name)));
        for (const QString &cell : cells) {
            const qint32 bytes = platform::cp932Length(cell);
            ASSERT_TRUE(bytes == 1 || bytes == 2);
            // Two characters may share a cell only if the first takes a single byte; with at most
            // two bytes in the cell the second then does too.
            ASSERT_TRUE(cell.size() == 1 || (cell.size() == 2 && platform::cp932Length(cell.left(1)) == 1));
        }
        // Twice the character count is the byte length only when no character is single-byte:
        // "NHK前" has 5 bytes against 8, and adds one here.
        withSingleBytes += platform::cp932Length(name) != 2 * name.size();
        for (bool prefix : {false, true})
            ASSERT_TRUE(drawnWhole(name, cells, prefix))
                << (prefix ? "with the prefix" : "without the prefix");
    }
    // The feeds do hold the names this is about (JT前, KKRホテル熊本前, 川崎駅西口51番のりば...).
    EXPECT_GE(withSingleBytes, 20);
}

} // namespace
