#include "TestSupport.h"

#include "platform/Time.h"
#include "optionsdialog/frmOption.h"
#include "FakeClock.h"

#include <QImage>

#include <gtest/gtest.h>

// Renders every page for looking at by eye (options-page-0 .. 5, and options-1 / options-2 with
// some choices made, for the documentation), and checks that each page really shows something of
// its own in the page area.
TEST(OptionPages, EveryPageDrawsItsOwnContent)
{
    platform::FakeClock clock;
    clock.setNow(QDateTime(QDate(2024, 3, 7), QTime(9, 30)));
    frmOption dlg;
    QList<QImage> pages;
    for (int k = 0; k < 6; ++k) {
        dlg.Option1[k]->click();
        const QImage image = dlg.grab().toImage();
        EXPECT_EQ(image.size(), dlg.size());
        testsupport::saveArtifact(image, QStringLiteral("options-page-%1").arg(k));
        pages << image.copy(dlg.Frame1[k]->geometry().translated(dlg.Frame1[k]->parentWidget()->pos()));
    }
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b)
            EXPECT_NE(pages[a], pages[b]) << a << " and " << b;

    // The pre-announcement sub-page of the sound page.
    dlg.Option1[4]->click();
    dlg.Option5[0]->click();
    testsupport::saveArtifact(dlg.grab().toImage(), QStringLiteral("options-page-4-tape"));
    dlg.Option5[1]->click();

    dlg.Option3[1]->click();
    dlg.Option3[2]->click();
    dlg.txtSelectPanel[1]->setText(QStringLiteral("/home/bus/panel-on1.bmp"));
    dlg.Option1[1]->click();
    testsupport::saveArtifact(dlg.grab().toImage(), QStringLiteral("options-1"));

    dlg.Check3[0]->click();
    dlg.Check3[3]->click();
    dlg.Combo4[3]->setCurrentIndex(22);
    dlg.Combo4[4]->setCurrentIndex(9);
    dlg.Option1[2]->click();
    testsupport::saveArtifact(dlg.grab().toImage(), QStringLiteral("options-2"));
}
