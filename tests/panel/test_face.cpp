// The display panel's face: the operations the control panel works it through, seen on the
// widgets they change.

#include "TestSupport.h"

#include "PanelWidgets.h"
#include "panel/Form1.h"
#include "settingsfile/Records.h"
#include "widgets/ChimeiCtl_DX.h"
#include "widgets/M_Degit.h"

#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Number 0 is the spare cell and 1 to kDegitCellCount are the fare cells. The number is not
// checked.
M_Degit *cell(Form1 &panel, int n)
{
    return testsupport::widgets(panel).Degit[static_cast<std::size_t>(n)];
}

TEST(PanelFace, FaresGoToTheirCellsOnly)
{
    Form1 panel;
    panel.clearFares();
    for (int n = 1; n <= kDegitCellCount; ++n)
        EXPECT_EQ(cell(panel, n)->Value(), QVariant(0)) << n;
    // Read after clearFares, so a later difference could come only from the showFare calls.
    const QVariant spare = cell(panel, 0)->Value();
    panel.showFare(5, QVariant(230));
    // The numbers just below and just above the fare cells must be ignored; 111 or 222 turning up
    // in a cell would show where they went.
    panel.showFare(0, QVariant(111));
    panel.showFare(kDegitCellCount + 1, QVariant(222));
    EXPECT_EQ(cell(panel, 5)->Value().toInt(), 230);
    // Trimmed because the drawn text may be padded to the cell's width.
    EXPECT_EQ(cell(panel, 5)->shownText().trimmed(), QStringLiteral("230"));
    EXPECT_EQ(cell(panel, 0)->Value(), spare) << "the spare takes no fare";
    for (int n = 1; n <= kDegitCellCount; ++n) {
        if (n != 5) {
            EXPECT_EQ(cell(panel, n)->Value(), QVariant(0)) << n;
        }
    }
}

TEST(PanelFace, LampTestLightsEverySegmentAndBlankClearsEverything)
{
    Form1 panel;
    panel.lightAllSegments();
    // The expected text has as many eights as the cell has digits, so a four-digit cell shows
    // 8888.
    for (int n = 1; n <= kDegitCellCount; ++n)
        EXPECT_EQ(cell(panel, n)->shownText(), QString(cell(panel, n)->Keta(), QLatin1Char('8'))) << n;

    // Gives the name and the timer something to lose, so that blank() has to clear the one and
    // stop the other.
    panel.showName(QStringLiteral("停留所1"));
    testsupport::widgets(panel).Timer1->start();
    panel.blank();
    for (int n = 1; n <= kDegitCellCount; ++n)
        EXPECT_TRUE(cell(panel, n)->shownText().trimmed().isEmpty()) << n;
    // The name display gives its shown text as its accessible name, which is how these tests read
    // it.
    EXPECT_TRUE(testsupport::widgets(panel).ChimeiCtl->accessibleName().isEmpty());
    EXPECT_FALSE(testsupport::widgets(panel).Timer1->isActive());
    for (M_Degit *clock : testsupport::widgets(panel).TimeDegit)
        EXPECT_EQ(clock->Value().toString(), QString());

    // This panel's clock is hidden: it stays stopped; a shown clock runs again.
    panel.resumeClock();
    EXPECT_FALSE(testsupport::widgets(panel).Timer1->isActive());
    // The panel itself is not on screen, so this only takes back the cell's own hidden flag;
    // isVisible() stays false. The clock has to resume all the same.
    testsupport::widgets(panel).TimeDegit[0]->show();
    panel.resumeClock();
    EXPECT_TRUE(testsupport::widgets(panel).Timer1->isActive());
    testsupport::widgets(panel).Timer1->stop();
}

TEST(PanelFace, TheNameWithOrWithoutItsPrefix)
{
    Form1 panel;
    const ChimeiCtl_DX &chimei = *testsupport::widgets(panel).ChimeiCtl;
    // Mode 1 puts 次は in front of the name. The last argument set to true leaves the prefix out for
    // this call only, while the mode is still stored.
    panel.showStopName(QStringLiteral("停留所2"), 1, false);
    EXPECT_EQ(chimei.accessibleName(), QStringLiteral("次は停留所2"));
    EXPECT_EQ(panel.prefixMode(), 1);

    // Without the prefix this once; the mode is the given one afterwards.
    panel.showStopName(QStringLiteral("停留所1"), 2, true);
    EXPECT_EQ(chimei.accessibleName(), QStringLiteral("停留所1"));
    EXPECT_EQ(panel.prefixMode(), 2);

    // In mode 0 showName gives the bare name, so here the prefix is absent because of the mode and
    // not because of a one-time exception.
    panel.setPrefixMode(0);
    panel.showName(QStringLiteral("停留所3"));
    EXPECT_EQ(chimei.accessibleName(), QStringLiteral("停留所3"));

    panel.setScroll(640, 1200);
    EXPECT_EQ(chimei.Speed(), 640);
    EXPECT_EQ(chimei.ScrollStartWait(), 1200);
}

TEST(PanelFace, OptionsGiveTheLabelColourOfTheModeAndBlackForNone)
{
    Options options;
    // Three different colours, so that a mix-up of the modes shows. Mode -1 belongs to none of
    // them and must give 0, which is black.
    options.panelInfo.SeiriNumColorOff = 0x00010101;
    options.panelInfo.SeiriNumColorOn1 = 0x00020202;
    options.panelInfo.SeiriNumColorOn2 = 0x00030303;
    options.degitInfo.DegitBackColor = 0x00112233;
    options.chimeiInfo.ChimeiFontMode = 2;
    const struct {
        int mode;
        quint32 colour;
    } cases[] = {{BacklightOff, 0x00010101}, {BacklightOn1, 0x00020202}, {BacklightOn2, 0x00030303}, {-1, 0}};
    for (const auto &c : cases) {
        // A new panel for each case keeps the colours of one mode from passing for those of the
        // next.
        Form1 panel;
        panel.applyOptions(options, c.mode);
        EXPECT_EQ(panel.seiriNumForeColor(1), c.colour) << c.mode;
        EXPECT_EQ(panel.seiriNumForeColor(kDegitCellCount), c.colour) << c.mode;
        EXPECT_EQ(cell(panel, 7)->BackColor(), 0x00112233u);
        EXPECT_EQ(testsupport::widgets(panel).TimeDegit[1]->BackColor(), 0x00112233u);
        EXPECT_EQ(testsupport::widgets(panel).ChimeiCtl->FontMode(), 2);
    }
}

TEST(PanelFace, CellSettingsGoOutAndComeBack)
{
    Options read;
    // The three remainders together repeat only after 12 cells, so settings that land in a
    // neighbouring cell are noticed. Cell 5, for example, gets Shift 2, ZeroMode 1 and FillZero 1.
    for (int n = 1; n <= kDegitCellCount; ++n)
        read.degitCellInfo[n] = {.Shift = static_cast<qint16>(n % 3),
                                 .ZeroMode = static_cast<qint16>(n % 4),
                                 .FillZero = static_cast<qint16>(n % 2)};
    read.chimeiInfo.ChimeiFontMode = 3;
    read.chimeiInfo.TsugiwaModeIndex = 2;
    Form1 panel;
    const qint16 faceBefore = testsupport::widgets(panel).ChimeiCtl->FontMode();
    // If the font mode were 3 already, the check that applyReadCells leaves it alone would prove
    // nothing.
    ASSERT_NE(faceBefore, 3);
    panel.applyReadCells(read);
    // Reading the settings also blanks the cells: the value becomes a single space, not 0.
    for (int n = 1; n <= kDegitCellCount; ++n)
        EXPECT_EQ(cell(panel, n)->Value().toString(), QStringLiteral(" ")) << n;
    EXPECT_EQ(panel.prefixMode(), 2);
    EXPECT_EQ(testsupport::widgets(panel).ChimeiCtl->FontMode(), faceBefore)
        << "the name's face comes at the options";

    // Starts from fresh options, so the settings found in it afterwards must have come from the
    // panel's cells.
    Options saved;
    panel.storeCells(saved);
    EXPECT_EQ(saved.degitCellInfo, read.degitCellInfo);
}

} // namespace
