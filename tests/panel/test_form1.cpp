/*
 * Checks the panel window as built and as used by hand: the place and look of its children,
 * clearing fares, accessible texts, position, cut corners, clock, dragging and the digit settings
 * dialog. Expected places are worked out from twips by small helpers and compared with the
 * geometry of the real widgets. Mouse presses are sent straight to a widget, the clock is a fake
 * one, and a hook answers the settings dialog, so no test waits for time or for a user. The panel
 * is not shown on screen, which is why visibility is read through isHidden().
 */
#include "TestSupport.h"

#include "companion/DialogHook.h"
#include "panel/Form1.h"
#include "panel/mdlModelPanel.h"
#include "platform/Time.h"
#include "settingsfile/Records.h"
#include "widgets/ChimeiCtl_DX.h"
#include "widgets/M_Degit.h"
#include "FakeClock.h"
#include "platform/Fonts.h"
#include "PanelWidgets.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

// The window layout as stored, in twips (15 per pixel).
struct Twips {
    // The order is the one QRect takes, so a rectangle can be written as four plain numbers.
    int left, top, width, height;
};

// Each value is rounded by itself. Label 12 has left 4328, and 4328 / 15 = 288.53 gives 289; its
// top 2430 gives 162. As 15 is odd, a whole number of twips never falls exactly between two
// pixels.
QRect px(const Twips &t)
{
    auto r = [](int v) { return static_cast<int>(std::lround(v / 15.0)); };
    return QRect(r(t.left), r(t.top), r(t.width), r(t.height));
}

// Entry 0 only fills the place of the spare, so a cell's number is its index. The lines below hold
// cells 1 to 7, 8 to 15 and 16 to 23, the three rows of the board.
constexpr std::array<int, 24> kCellLeft{0,   615,  1845, 3075, 4275, 5190, 6105, 7035,
                                        600, 1515, 2445, 3360, 4290, 5205, 6120, 7035,
                                        600, 1515, 2445, 3360, 4275, 5190, 6120, 7035};
// Kept apart from the cells' table because the labels are not at a fixed distance from their
// cells. Many of these are not multiples of 15, so the rounding in px() matters here.
constexpr std::array<int, 24> kLabelLeft{0,   825,  2070, 3255, 4350, 5265, 6165, 7095,
                                         660, 1577, 2494, 3411, 4328, 5245, 6162, 7080,
                                         660, 1579, 2498, 3417, 4336, 5255, 6174, 7095};

Twips cellTwips(int n)
{
    // The rows end at cells 7, 15 and 23. Cells 1 to 3 are wider, 1140 twips or 76 pixels against
    // 57, since they hold four digits and the others three.
    const int top = n <= 7 ? 1935 : (n <= 15 ? 2730 : 3525);
    return {kCellLeft[static_cast<std::size_t>(n)], top, n <= 3 ? 1140 : 855, 435};
}

Twips labelTwips(int n)
{
    // Uses the same row limits as cellTwips, with each label 300 or 315 twips higher than its
    // cell.
    const int top = n <= 7 ? 1620 : (n <= 15 ? 2430 : 3225);
    return {kLabelLeft[static_cast<std::size_t>(n)], top, 780, 240};
}

M_Degit *cell(Form1 &panel, int n)
{
    return testsupport::widgets(panel).Degit[static_cast<std::size_t>(n)];
}

QLabel *label(Form1 &panel, int n)
{
    return testsupport::widgets(panel).lblSeiriNum[static_cast<std::size_t>(n)];
}

QString accessibleText(QObject *object, QAccessible::Text kind)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    // Without an accessible interface the text is empty, so the comparison fails instead of the
    // test crashing.
    return iface ? iface->text(kind) : QString();
}

TEST(Form1Layout, WindowIsAFramelessBoardOfTheLayoutSize)
{
    Form1 panel;
    EXPECT_TRUE(panel.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(panel.isWindow());
    EXPECT_EQ(panel.size(), QSize(548, 286));
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Form2"));
    // The picture holder is one row shorter than the window, 285 against 286.
    EXPECT_EQ(testsupport::widgets(panel).imgRes[0].size(), QSize(548, 285));
    EXPECT_EQ(testsupport::widgets(panel).Timer1->interval(), 1000);
    EXPECT_FALSE(testsupport::widgets(panel).Timer1->isActive());
}

TEST(Form1Layout, FareCellsSitAtTheirLayoutPlaces)
{
    Form1 panel;
    for (int n = 1; n <= 23; ++n) {
        SCOPED_TRACE(n);
        M_Degit *c = cell(panel, n);
        EXPECT_EQ(c->geometry(), px(cellTwips(n)));
        EXPECT_EQ(c->Keta(), n <= 3 ? 4 : 3);
        EXPECT_EQ(c->DegitSize(), 2);
        EXPECT_EQ(c->DegitStyle(), 1);
        // isHidden() tells whether the cell itself was hidden. isVisible() would be false for it
        // anyway, because the window is not shown.
        EXPECT_FALSE(c->isHidden());
        // Untouched defaults of the cell.
        EXPECT_EQ(c->BackColor(), 0x808080u);
        EXPECT_EQ(c->BaseForeColor(), 0x969696u);
        EXPECT_TRUE(c->UserSet());
    }
    // Written out in pixels, so a mistake in the table or in px() cannot hide behind itself: 615,
    // 1935, 1140 and 435 twips divided by 15 give these four numbers.
    EXPECT_EQ(cell(panel, 1)->geometry(), QRect(41, 129, 76, 29));
    EXPECT_EQ(cell(panel, 23)->geometry(), QRect(469, 235, 57, 29));
}

TEST(Form1Layout, LabelsSitAboveTheirCellsInWhiteBoldFullWidthDigits)
{
    Form1 panel;
    const QString digits = QStringLiteral("１２３４５６７８９");
    for (int n = 1; n <= 23; ++n) {
        SCOPED_TRACE(n);
        QLabel *l = label(panel, n);
        EXPECT_EQ(l->geometry(), px(labelTwips(n)));
        EXPECT_FALSE(l->isHidden());
        EXPECT_EQ(l->alignment(), Qt::AlignCenter);
        // Without a filled background the panel's picture can show through around the digits.
        EXPECT_FALSE(l->autoFillBackground());
        // The family goes through the same lookup as the platform code offers, so the test does
        // not depend on which font stands in for the face.
        EXPECT_EQ(l->font().family(), platform::faceFamily(QStringLiteral("ＭＳ Ｐゴシック")));
        EXPECT_EQ(l->font().pixelSize(), 19);
        EXPECT_TRUE(l->font().bold());
        EXPECT_EQ(panel.seiriNumForeColor(n), 0xFFFFFFu);
    }
    EXPECT_EQ(label(panel, 1)->text(), QStringLiteral("１"));
    EXPECT_EQ(label(panel, 9)->text(), QStringLiteral("９"));
    EXPECT_EQ(label(panel, 10)->text(), QStringLiteral("１０"));
    EXPECT_EQ(label(panel, 23)->text(), QStringLiteral("２３"));
    EXPECT_EQ(label(panel, 16)->geometry(), QRect(44, 215, 52, 16));
    EXPECT_EQ(label(panel, 12)->geometry(), QRect(289, 162, 52, 16));
}

TEST(Form1Layout, SpareChildrenAndClockCellsAreHidden)
{
    Form1 panel;
    // Child 0 of both arrays exists and has a place, but stays hidden. Loops over the fares
    // therefore start at 1.
    EXPECT_TRUE(cell(panel, 0)->isHidden());
    EXPECT_EQ(cell(panel, 0)->geometry(), px({2100, 30, 780, 300}));
    EXPECT_TRUE(label(panel, 0)->isHidden());
    EXPECT_EQ(label(panel, 0)->geometry(), px({1185, 45, 780, 240}));
    // In pixels the two clock cells start at 363 and 390, each 26 wide, so they stand side by side
    // without touching.
    const std::array<Twips, 2> clock{{{.left = 5445, .top = 30, .width = 390, .height = 300},
                                      {.left = 5850, .top = 30, .width = 390, .height = 300}}};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(testsupport::widgets(panel).TimeDegit[i]->isHidden());
        EXPECT_EQ(testsupport::widgets(panel).TimeDegit[i]->Keta(), 2);
        EXPECT_EQ(testsupport::widgets(panel).TimeDegit[i]->geometry(), px(clock[i]));
    }
}

TEST(Form1Layout, StopNameDisplayAtItsPlace)
{
    Form1 panel;
    EXPECT_EQ(testsupport::widgets(panel).ChimeiCtl->geometry(), QRect(79, 18, 432, 56));
    EXPECT_EQ(testsupport::widgets(panel).ChimeiCtl->ForeColor(), 0x80C0FFu);
    // Everything not stored with the panel takes the stored-layout defaults, not those of a new
    // instance: the grey background among them.
    EXPECT_EQ(testsupport::widgets(panel).ChimeiCtl->BackColor(), 0x808080u);
}

TEST(Form1Fares, ClearFaresSetsEveryFareCellToTheIntegerZero)
{
    Form1 panel;
    // Fills the spare as well, so the last check can tell that clearFares passed it over.
    for (int n = 0; n <= 23; ++n)
        cell(panel, n)->setValue(QVariant(QStringLiteral("12")));
    panel.clearFares();
    for (int n = 1; n <= 23; ++n) {
        // The value is the number 0 and yet nothing is drawn, so a cleared cell looks empty under
        // the default settings.
        EXPECT_EQ(cell(panel, n)->Value(), QVariant(0)) << n;
        EXPECT_TRUE(cell(panel, n)->shownText().trimmed().isEmpty()) << n;
    }
    EXPECT_EQ(cell(panel, 0)->Value(), QVariant(QStringLiteral("12")));
}

TEST(Form1Accessibility, CellsNameTheirNumberAndLabelsTheirCaption)
{
    Form1 panel;
    for (int n = 1; n <= 23; ++n)
        EXPECT_EQ(accessibleText(cell(panel, n), QAccessible::Description),
                  QStringLiteral("%1コマ目").arg(n));
    EXPECT_EQ(accessibleText(testsupport::widgets(panel).ChimeiCtl, QAccessible::Description),
              QStringLiteral("停名表示"));
    EXPECT_EQ(accessibleText(label(panel, 12), QAccessible::Name), QStringLiteral("１２"));
    // The accessible name has to follow the text when it changes, not stay at the number given at
    // the start.
    label(panel, 1)->setText(QStringLiteral("な し"));
    EXPECT_EQ(accessibleText(label(panel, 1), QAccessible::Name), QStringLiteral("な し"));
}

TEST(Form1Position, FormInfoIsTheWindowPlaceInTwips)
{
    Form1 panel;
    panel.move(100, 37);
    FormInfo info;
    panel.GetFormInfo(info);
    // One pixel is 15 twips: 100 * 15 = 1500 and 37 * 15 = 555.
    EXPECT_EQ(info.PanelLeft, 1500);
    EXPECT_EQ(info.PanelTop, 555);

    info.PanelLeft = 3000;
    // 4507 / 15 = 300.47, which becomes 300.
    info.PanelTop = 4507; // rounds to the nearest pixel
    panel.SetFormInfo(info);
    EXPECT_EQ(panel.pos(), QPoint(200, 300));
}

TEST(Form1Region, CornersAreCut)
{
    Form1 panel;
    // An empty mask means the window is not cut at all; the region comes only with
    // createRoundRegion.
    EXPECT_TRUE(panel.mask().isEmpty());
    panel.createRoundRegion();
    const QRegion region = panel.mask();
    // Just one pixel goes at each corner: the points tested next include the direct neighbours of
    // the corners, such as (1, 0) and (0, 1), and those must remain.
    for (const QPoint corner : {QPoint(0, 0), QPoint(547, 0), QPoint(0, 285), QPoint(547, 285)})
        EXPECT_FALSE(region.contains(corner)) << corner.x() << "," << corner.y();
    for (const QPoint inside : {QPoint(1, 0), QPoint(0, 1), QPoint(1, 1), QPoint(546, 0), QPoint(547, 1),
                                QPoint(546, 285), QPoint(547, 284), QPoint(0, 284), QPoint(274, 143)})
        EXPECT_TRUE(region.contains(inside)) << inside.x() << "," << inside.y();
    // Column 548 and row 286 are the first ones outside the window.
    EXPECT_FALSE(region.contains(QPoint(548, 100)));
    EXPECT_FALSE(region.contains(QPoint(100, 286)));
}

TEST(Form1Clock, TickShowsHoursAndMinutesAsNumbers)
{
    platform::FakeClock clock;
    clock.setNow(QDateTime(QDate(2024, 3, 1), QTime(9, 5, 42)));
    Form1 panel;
    // Calls the timer's handler directly instead of waiting for the interval of 1000. The minute
    // comes out as the number 5, not as the text 05.
    panel.Timer1_Timer();
    EXPECT_EQ(testsupport::widgets(panel).TimeDegit[0]->Value().toInt(), 9);
    EXPECT_EQ(testsupport::widgets(panel).TimeDegit[1]->Value().toInt(), 5);
}

// Records the drag requests instead of asking the window system.
class DragProbe : public Form1 {
public:
    int requests = 0;
    // The answer Form1 gets when it asks for a system move. With false it has to move the window
    // itself.
    bool systemMoves = true;

protected:
    bool beginSystemMove() override
    {
        ++requests;
        return systemMoves;
    }
};

void press(QWidget *target, QPoint local, Qt::MouseButton button)
{
    // The event carries both the local and the global position, since a drag is measured across
    // the screen. sendEvent delivers it before returning, so the result can be checked at once.
    const QPointF global = target->mapToGlobal(QPointF(local));
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(local), global, button, button, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

TEST(Form1Drag, OnlyTheLeftButtonOnTheOwnSurfaceStartsAMove)
{
    DragProbe panel;
    const QPoint surface(20, 90);
    // Makes sure the point really lies on the bare panel; a child there would turn the later
    // presses into a different test.
    ASSERT_EQ(panel.childAt(surface), nullptr);

    press(&panel, surface, Qt::RightButton);
    press(&panel, surface, Qt::MiddleButton);
    EXPECT_EQ(panel.requests, 0);

    // Qt passes a mouse press that a child ignores on to its parent. The count must stay 0 even
    // so, for a cell, a label and the name display.
    press(cell(panel, 5), QPoint(10, 10), Qt::LeftButton);
    press(label(panel, 5), QPoint(10, 5), Qt::LeftButton);
    press(testsupport::widgets(panel).ChimeiCtl, QPoint(100, 20), Qt::LeftButton);
    EXPECT_EQ(panel.requests, 0);

    press(&panel, surface, Qt::LeftButton);
    EXPECT_EQ(panel.requests, 1);
    press(&panel, QPoint(540, 280), Qt::LeftButton);
    EXPECT_EQ(panel.requests, 2);
}

TEST(Form1Drag, WithoutASystemMoveTheWindowFollowsTheMouse)
{
    DragProbe panel;
    panel.systemMoves = false;
    panel.move(100, 100);
    press(&panel, QPoint(20, 90), Qt::LeftButton);
    ASSERT_EQ(panel.requests, 1);

    const QPointF globalFrom = panel.mapToGlobal(QPointF(20, 90));
    // The move is 30 to the right and 40 up, so a window at (100, 100) must end at (130, 60).
    const QPointF globalTo = globalFrom + QPointF(30, -40);
    QMouseEvent moveEvent(QEvent::MouseMove, panel.mapFromGlobal(globalTo), globalTo, Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &moveEvent);
    EXPECT_EQ(panel.pos(), QPoint(130, 60));

    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 90), globalTo, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&panel, &release);
    // After the release no button is held any more, so a further 50 pixels of mouse movement must
    // leave the window where it is.
    QMouseEvent later(QEvent::MouseMove, QPointF(0, 0), globalTo + QPointF(50, 50), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &later);
    EXPECT_EQ(panel.pos(), QPoint(130, 60));
}

// The digit dialog answered by a test: the three values, then OK or cancel.
struct DialogAnswer {
    // Picks the radio button of that number, so 1 checks the one named zeroMode1.
    int zeroMode;
    int shift;
    int fillZero;
    bool confirm;
};

class Form1Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel.setControlPanel(&controlPanel);
        // Cell n holds n * 10 + 5, from 15 to 235. Every value is different and fits even the
        // cells with three digits.
        for (int n = 1; n <= 23; ++n)
            cell(panel, n)->setValue(QVariant(n * 10 + 5));
    }
    // The hook keeps a pointer to this fixture, so it must be gone before the fixture is
    // destroyed.
    void TearDown() override { companion::setDialogHook({}); }

    void answerWith(const DialogAnswer &answer)
    {
        // The answer is captured by copy because the tests pass a temporary, which no longer
        // exists when a double click opens the dialog.
        companion::setDialogHook([this, answer](QDialog &dialog) {
            ++dialogs;
            // Has to be noted while the dialog is open, as the control panel is enabled again by
            // the time the test can look.
            controlPanelEnabledDuringDialog = controlPanel.isEnabled();
            // The controls are found by object name, so renaming them in the dialog means changing
            // them here too.
            dialog.findChild<QRadioButton *>(QStringLiteral("zeroMode%1").arg(answer.zeroMode))
                ->setChecked(true);
            dialog.findChild<QSpinBox *>(QStringLiteral("shift"))->setValue(answer.shift);
            dialog.findChild<QSpinBox *>(QStringLiteral("fillZero"))->setValue(answer.fillZero);
            if (answer.confirm)
                dialog.accept();
            else
                dialog.reject();
        });
    }

    Form1 panel;
    QWidget controlPanel;
    int dialogs = 0;
    // Starts as true, so the expected false can only come from a dialog that really opened.
    bool controlPanelEnabledDuringDialog = true;
};

TEST_F(Form1Settings, ConfirmedSettingsApplyToEveryFareCellByItsOwnKeta)
{
    answerWith({1, 3, 4, true});
    Q_EMIT cell(panel, 2)->DblClick();

    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(controlPanelEnabledDuringDialog);
    EXPECT_TRUE(controlPanel.isEnabled());
    for (int n = 1; n <= 23; ++n) {
        SCOPED_TRACE(n);
        M_Degit *c = cell(panel, n);
        EXPECT_EQ(c->ZeroMode(), 1);
        // The answers 3 and 4 are cut to what each cell can hold: a shift of at most one less than
        // its digits, and zero filling of at most all its digits. Four-digit cells keep 3 and 4,
        // three-digit cells get 2 and 3.
        EXPECT_EQ(c->Shift(), n <= 3 ? 3 : 2);
        EXPECT_EQ(c->FillZero(), n <= 3 ? 4 : 3);
        // The value is kept and drawn again with the new settings.
        EXPECT_EQ(c->Value().toInt(), n * 10 + 5);
        // The number is filled with zeros, moved left by the shift and cut to the cell's width.
        // Cell 1 turns 15 into 0015, adds three spaces and keeps the last four characters, a 5 and
        // three spaces. Cell 5 goes from 055 to a 5 and two spaces.
        const QString last = QString::number(n * 10 + 5).rightJustified(n <= 3 ? 4 : 3, QLatin1Char('0'));
        EXPECT_EQ(c->shownText(), (last + QString(c->Shift(), QLatin1Char(' '))).right(c->Keta()));
    }
    // The spare takes no part in the settings, although it is a cell of the same kind.
    EXPECT_TRUE(cell(panel, 0)->isHidden());
    EXPECT_EQ(cell(panel, 0)->FillZero(), 0);
}

TEST_F(Form1Settings, ZeroFillingOfThreeShowsEveryFareWithThreeDigits)
{
    answerWith({0, 0, 3, true});
    Q_EMIT cell(panel, 9)->DblClick();
    // Cell 1 has room for four digits but fills only up to three, so 15 becomes 015. Cell 23
    // already has three digits and stays 235.
    EXPECT_EQ(cell(panel, 1)->shownText(), QStringLiteral("015"));
    EXPECT_EQ(cell(panel, 4)->shownText(), QStringLiteral("045"));
    EXPECT_EQ(cell(panel, 23)->shownText(), QStringLiteral("235"));
}

TEST_F(Form1Settings, CancelledDialogChangesNoOtherCell)
{
    // A value of its own tells the opened cell from the others: after the cancel it must still be
    // 2, neither the 3 typed into the dialog nor the 0 of its neighbours.
    cell(panel, 7)->setFillZero(2);
    answerWith({2, 1, 3, false});
    Q_EMIT cell(panel, 7)->DblClick();

    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(controlPanel.isEnabled());
    // The dialog handed back the values it was given.
    EXPECT_EQ(cell(panel, 7)->FillZero(), 2);
    for (int n = 1; n <= 23; ++n) {
        if (n == 7)
            continue;
        EXPECT_EQ(cell(panel, n)->FillZero(), 0) << n;
        EXPECT_EQ(cell(panel, n)->ZeroMode(), 0) << n;
        EXPECT_EQ(cell(panel, n)->Shift(), 0) << n;
    }
}

TEST_F(Form1Settings, CellWithoutUserSetOpensNothing)
{
    answerWith({1, 0, 3, true});
    // With UserSet off the double click must end before the dialog, so the prepared answer is not
    // used and no cell changes.
    cell(panel, 4)->setUserSet(false);
    Q_EMIT cell(panel, 4)->DblClick();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(cell(panel, 5)->FillZero(), 0);
    EXPECT_TRUE(controlPanel.isEnabled());
}

} // namespace
