#include "TestSupport.h"

#include "platform/Time.h"
#include "settings/frmOption.h"

#include <QGroupBox>
#include <QImage>

#include <gtest/gtest.h>

TEST(OptionPages, RenderEveryPage)
{
    platform::FakeClock clock;
    clock.setNow(QDateTime(QDate(2024, 3, 7), QTime(9, 30)));
    frmOption dlg;
    for (int k = 0; k < 6; ++k) {
        dlg.Option1[k]->click();
        const QImage image = dlg.grab().toImage();
        testsupport::saveArtifact(image, QStringLiteral("options-page-%1").arg(k));
    }
    dlg.Option3[1]->click();
    dlg.chkUseSeiriPrev->click();
    dlg.Check3[0]->click();
    for (int k : {1, 2, 5}) {
        dlg.Option1[k]->click();
        testsupport::saveArtifact(dlg.grab().toImage(), QStringLiteral("options-page-%1b").arg(k));
    }
}
