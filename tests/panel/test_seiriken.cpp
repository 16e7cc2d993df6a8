/*
 * Runs mdlModelPanel::SeirikenNumSet on a real Form1 and reads back the text and font it leaves on
 * the 23 number labels. A table of style and padding pairs drives the main test, which marks every
 * label beforehand so that an unwritten one can be told from one written as empty. The remaining
 * tests cover restyling the same panel, what a call must leave alone, and a failure partway
 * through the labels. FullWidthNumber is also tested directly.
 */
#include "TestSupport.h"

#include "panel/Form1.h"
#include "panel/mdlModelPanel.h"
#include "platform/Failure.h"
#include "platform/MessageBox.h"
#include "MessageBoxRecorder.h"
#include "platform/Fonts.h"
#include "PanelWidgets.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The index goes to the array unshifted, so labels count from 1 to 23 as in the tests' loops.
QLabel *label(Form1 &panel, int n)
{
    return testsupport::widgets(panel).lblSeiriNum[static_cast<std::size_t>(n)];
}

// A label no style wrote keeps this caption.
const QString kUntouched = QStringLiteral("x");

// One call of SeirikenNumSet and what it must leave behind. Styles -1 and 12 lie just outside 0 to
// 11 and differ: -1 leaves label 1 untouched, while 12 empties it; both leave labels 2 to 23
// alone.
struct StyleCase {
    int style;
    int zeroPad;
    QString label1;  // kUntouched when the style leaves it alone
    // Label n shows firstNumber + n - 2, so 2 gives label 23 the number 23, and 1 gives it 22.
    int firstNumber; // number on label 2; -1 when labels 2..23 stay untouched
    // 16 for the word captions; 19 for a number, an empty label or an untouched one.
    int label1Pixels;
};

// Numbers in full-width digits, typed out by hand.
const StyleCase kStyles[] = {
    {.style = 0, .zeroPad = 0, .label1 = QStringLiteral("１"), .firstNumber = 2, .label1Pixels = 19},
    {.style = 0, .zeroPad = 1, .label1 = QStringLiteral("０１"), .firstNumber = 2, .label1Pixels = 19},
    {.style = 1, .zeroPad = 0, .label1 = QStringLiteral("０"), .firstNumber = 1, .label1Pixels = 19},
    {.style = 1, .zeroPad = 1, .label1 = QStringLiteral("００"), .firstNumber = 1, .label1Pixels = 19},
    {.style = 2, .zeroPad = 0, .label1 = QStringLiteral("な し"), .firstNumber = 1, .label1Pixels = 16},
    {.style = 3, .zeroPad = 0, .label1 = QStringLiteral("な し"), .firstNumber = 2, .label1Pixels = 16},
    {.style = 4, .zeroPad = 0, .label1 = QStringLiteral("無 券"), .firstNumber = 1, .label1Pixels = 16},
    {.style = 5, .zeroPad = 1, .label1 = QStringLiteral("無 券"), .firstNumber = 2, .label1Pixels = 16},
    {.style = 6, .zeroPad = 0, .label1 = QStringLiteral("券なし"), .firstNumber = 1, .label1Pixels = 16},
    {.style = 7, .zeroPad = 0, .label1 = QStringLiteral("券なし"), .firstNumber = 2, .label1Pixels = 16},
    {.style = 8, .zeroPad = 1, .label1 = QStringLiteral("券無し"), .firstNumber = 1, .label1Pixels = 16},
    {.style = 9, .zeroPad = 0, .label1 = QStringLiteral("券無し"), .firstNumber = 2, .label1Pixels = 16},
    {.style = 10, .zeroPad = 0, .label1 = QString(), .firstNumber = 1, .label1Pixels = 19},
    {.style = 11, .zeroPad = 0, .label1 = QString(), .firstNumber = 2, .label1Pixels = 19},
    {.style = -1, .zeroPad = 0, .label1 = kUntouched, .firstNumber = -1, .label1Pixels = 19},
    {.style = 12, .zeroPad = 0, .label1 = QString(), .firstNumber = -1, .label1Pixels = 19},
};

// Builds the expected text without FullWidthNumber, so an error there cannot hide in both. Each
// plain digit picks its full-width twin by value: 7 padded becomes "07", then "０７". k must not be
// negative, since a minus sign has no digit value to index with.
QString fullWidth(int k, bool pad)
{
    static const QString digits = QStringLiteral("０１２３４５６７８９");
    QString out;
    const QString plain = pad && k < 10 ? QStringLiteral("0%1").arg(k) : QString::number(k);
    for (QChar c : plain)
        out += digits.at(c.digitValue());
    return out;
}

class SeirikenStyles : public ::testing::TestWithParam<StyleCase> {};

TEST_P(SeirikenStyles, WritesTheLabelsOfTheStyle)
{
    const StyleCase &c = GetParam();
    platform::MessageBoxRecorder messages;
    Form1 panel;
    for (int n = 1; n <= 23; ++n)
        label(panel, n)->setText(kUntouched);

    mdlModelPanel::SeirikenNumSet(panel, static_cast<qint16>(c.style), static_cast<qint16>(c.zeroPad));

    EXPECT_EQ(label(panel, 1)->text(), c.label1);
    for (int n = 2; n <= 23; ++n) {
        // The padding flag applies here for the word styles too: style 5 with padding expects "０２"
        // on label 2.
        const QString expected =
            c.firstNumber < 0 ? kUntouched : fullWidth(c.firstNumber + n - 2, c.zeroPad != 0);
        EXPECT_EQ(label(panel, n)->text(), expected) << "label " << n;
    }
    EXPECT_EQ(label(panel, 1)->font().pixelSize(), c.label1Pixels);
    EXPECT_EQ(label(panel, 1)->font().family(), platform::faceFamily(QStringLiteral("ＭＳ Ｐゴシック")));
    EXPECT_TRUE(label(panel, 1)->font().bold());
    // Label 2 keeps the numbers' size even when label 1 shrinks to 16 for a word.
    EXPECT_EQ(label(panel, 2)->font().pixelSize(), 19);
    // Holds for the out-of-range styles as well: they are not reported as errors.
    EXPECT_TRUE(messages.entries().isEmpty());
    for (int n = 1; n <= 23; ++n) {
        for (QChar ch : label(panel, n)->text())
            EXPECT_FALSE(ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
                << "half-width digit on label " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(AllStyles, SeirikenStyles, ::testing::ValuesIn(kStyles),
                         [](const ::testing::TestParamInfo<StyleCase> &p) {
                             // Test names allow no minus sign, so the style is shifted by one: -1
                             // becomes "style0" and 12 "style13". The padding part keeps names
                             // unique, as styles 0 and 1 each occur twice.
                             return "style" + std::to_string(p.param.style + 1) + "_pad" +
                                    std::to_string(p.param.zeroPad);
                         });

TEST(Seiriken, SpotChecksAgainstTheCaptionsUsersSee)
{
    Form1 panel;
    mdlModelPanel::SeirikenNumSet(panel, 0, 1);
    EXPECT_EQ(label(panel, 9)->text(), QStringLiteral("０９"));
    EXPECT_EQ(label(panel, 10)->text(), QStringLiteral("１０"));
    EXPECT_EQ(label(panel, 23)->text(), QStringLiteral("２３"));
    // Same panel, shifted style: label 23 goes from 23 to 22, so the second call must overwrite
    // the first one's numbers.
    mdlModelPanel::SeirikenNumSet(panel, 1, 1);
    EXPECT_EQ(label(panel, 2)->text(), QStringLiteral("０１"));
    EXPECT_EQ(label(panel, 23)->text(), QStringLiteral("２２"));
}

// Style 2 shrinks label 1 to 16 pixels, so style 0 has to set 19 again itself rather than rely on
// the size a new panel starts with.
TEST(Seiriken, SwitchingBackToStyleZeroRestoresTheFirstLabel)
{
    Form1 panel;
    mdlModelPanel::SeirikenNumSet(panel, 2, 0);
    ASSERT_EQ(label(panel, 1)->font().pixelSize(), 16);
    mdlModelPanel::SeirikenNumSet(panel, 0, 0);
    EXPECT_EQ(label(panel, 1)->text(), QStringLiteral("１"));
    EXPECT_EQ(label(panel, 1)->font().pixelSize(), 19);
    EXPECT_EQ(label(panel, 2)->text(), QStringLiteral("２"));
}

TEST(Seiriken, ColourAndVisibilityStayAsTheyWere)
{
    Form1 panel;
    panel.setSeiriNumForeColor(0x00C0FFC0);
    label(panel, 4)->hide();
    mdlModelPanel::SeirikenNumSet(panel, 5, 0);
    EXPECT_EQ(panel.seiriNumForeColor(1), 0x00C0FFC0u);
    EXPECT_EQ(panel.seiriNumForeColor(23), 0x00C0FFC0u);
    // The panel is never shown, so isVisible() would be false for both labels; isHidden() tells
    // the one hidden explicitly from its neighbour.
    EXPECT_TRUE(label(panel, 4)->isHidden());
    EXPECT_FALSE(label(panel, 5)->isHidden());
}

TEST(Seiriken, AFailureStopsAtOnceAndShowsItsBox)
{
    platform::MessageBoxRecorder messages;
    Form1 panel;
    // A label that cannot take its text: gone from the array.
    QLabel *gone = label(panel, 6);
    // The null entry makes the write to label 6 fail, after labels 1 to 5 and before 7.
    testsupport::widgets(panel).lblSeiriNum[6] = nullptr;
    for (int n = 1; n <= 23; ++n) {
        if (n != 6)
            label(panel, n)->setText(kUntouched);
    }

    mdlModelPanel::SeirikenNumSet(panel, 3, 0);

    ASSERT_EQ(messages.entries().size(), 1);
    const auto &box = messages.entries().front();
    EXPECT_EQ(box.title, QStringLiteral("エラー！"));
    EXPECT_EQ(box.icon, platform::MsgIcon::Critical);
    EXPECT_EQ(box.buttons, platform::MsgButtons::Ok);
    EXPECT_EQ(box.text, QStringLiteral("エラーです！\r\n\r\nコード：9\r\n\r\n内容：") +
                            platform::failureDescription(9) +
                            QStringLiteral("\r\n\r\nモジュール：IniIO-SeirikenNumSet( )"));
    EXPECT_EQ(label(panel, 1)->text(), QStringLiteral("な し"));
    // Style 3 numbers label n with n, so label 5 was the last one written before the failure.
    EXPECT_EQ(label(panel, 5)->text(), QStringLiteral("５"));
    EXPECT_EQ(label(panel, 7)->text(), kUntouched);
    // Ended before the size step.
    EXPECT_EQ(label(panel, 1)->font().pixelSize(), 19);
    // Puts the pointer back so that the panel is destroyed with its label array whole.
    testsupport::widgets(panel).lblSeiriNum[6] = gone;
}

// Padding fills up to two digits: 7 gains a zero, 23 does not. Three digits, as in 150, are
// converted too, beyond the 23 labels of the panel.
TEST(Seiriken, FullWidthNumbers)
{
    EXPECT_EQ(mdlModelPanel::FullWidthNumber(0, false), QStringLiteral("０"));
    EXPECT_EQ(mdlModelPanel::FullWidthNumber(7, true), QStringLiteral("０７"));
    EXPECT_EQ(mdlModelPanel::FullWidthNumber(23, true), QStringLiteral("２３"));
    EXPECT_EQ(mdlModelPanel::FullWidthNumber(150, false), QStringLiteral("１５０"));
}

} // namespace
