// The preview in the running board: a sample plug-in chosen in the options dialog, the preview
// opened on the control panel, and the ticket redrawn for every stop the operator steps to.

#include "PreviewFixture.h"
#include "TestSupport.h"

#include "control/Board.h"
#include "control/frmCtl.h"
#include "panel/Form1.h"
#include "route/RouteData.h"
#include "FakeClock.h"
#include "MessageBoxRecorder.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace previewtest;

namespace {

// Images of different size are never equal. Otherwise each pixel may differ by up to 24 levels in
// red, green and blue separately; alpha isn't compared. One pixel beyond that decides.
bool nearlyEqual(const QImage &a, const QImage &b)
{
    // Large glyphs drawn for the first time differ from later ones by a few grey levels.
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 24 || std::abs(qGreen(p) - qGreen(q)) > 24 ||
                std::abs(qBlue(p) - qBlue(q)) > 24)
                return false;
        }
    return true;
}

// Runs a whole Board on a fake clock, with message boxes and plug-in calls recorded. The board is
// declared last and built in the constructor's body, so the clock and the recorders are in place
// before it starts.
class BoardPreview : public ::testing::Test {
protected:
    BoardPreview()
    {
        // The time is set before the board exists, so nothing in its start-up sees another date.
        // The tickets' "12-19-2026" comes from here.
        clock.setNow(QDateTime(QDate(2026, 12, 19), QTime(8, 5, 9)));
        board = std::make_unique<Board>();
        board->start();
        board->optionsDialog().Text2[0]->setText(QStringLiteral(MIRATOS_BINARY_DIR "/demo"));
        takeOptions();
        // Boxes shown during start-up are dropped, so that a test can require that its own steps
        // showed none.
        messages.clear();
    }
    ~BoardPreview() override
    {
        // The hook is global and would otherwise answer a file picker of a later test.
        companion::setDialogHook({});
        // The board goes first, while the clock and the recorders it may still call are alive.
        board.reset();
    }

    frmCtl &ctl() { return board->control(); }
    frmOption &options() { return board->optionsDialog(); }
    // The dialog's controls into the board's options, as its "OK" copies them.
    void takeOptions() { options().GetOptionInfo(board->optionValues()); }
    route::RouteState &routeState() { return board->route(); }

    // The operator's way: route and section on the keypad, then "リセット".
    void setRoute(const QString &routeNumber, const QString &section)
    {
        // Key 10 opens the route entry and key 11 the section; keys 0 to 9 are the digits. Pass
        // digits only, since digitValue() gives -1 for any other character, which is no valid
        // index.
        ctl().CommandButton1[10]->click();
        for (QChar c : routeNumber)
            ctl().CommandButton1[c.digitValue()]->click();
        ctl().CommandButton1[11]->click();
        for (QChar c : section)
            ctl().CommandButton1[c.digitValue()]->click();
        ctl().Command1[1]->click();
    }

    // What the real screen shows under an X server; the windows' own drawing elsewhere.
    QImage screenShot()
    {
        // Under a real X server the windows need time to be painted before the screen is grabbed.
        // On other platforms the control panel draws itself into the picture, without its frame or
        // other windows.
        if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
            platform::SystemClock().waitPainting(400);
            return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        }
        return ctl().grab().toImage();
    }

    platform::FakeClock clock;
    platform::MessageBoxRecorder messages;
    CallRecorder calls;
    std::unique_ptr<Board> board;
};

} // namespace

TEST_F(BoardPreview, EveryStopChangeRedrawsTheTicketOfThatStop)
{
    const QString path = samplePlugin("Minimal.4SP");
    options().chkUseSeiriPrev->click();
    takeOptions();
    // The hook must be in place before the click, because the picker is answered during it.
    companion::setDialogHook(pickFile(path));
    options().Command1->click();
    takeOptions();
    ASSERT_EQ(options().txtSeiriPlgDir->text(), path);
    // This plug-in's ticket fits into the preview area, so the picture takes its size without
    // scaling.
    ASSERT_EQ(ctl().picSeirikenPrev->size(), QSize(150, 115));
    ctl().Check4->click();
    ASSERT_TRUE(ctl().picSeirikenPrev->isVisible());
    // The panel widens to the right, past the screen's edge where the start-up put it: the
    // operator moves it back in.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        ctl().move(screen->geometry().right() + 1 - ctl().frameGeometry().width(), ctl().y());

    setRoute(QStringLiteral("1"), QStringLiteral("1"));
    ASSERT_TRUE(messages.entries().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    // The loop below visits stops 1 to 4, and each needs an entry in the route table.
    ASSERT_GE(routeState().StopCount, 4);

    // A second copy, loaded apart from the board, draws the reference tickets.
    const auto plugin = ticketplugin::loadPlugin(path);
    ASSERT_TRUE(plugin);
    QList<QImage> shots;
    QList<QImage> tickets;
    for (int step = 0; step < 4; ++step) {
        // The first round steps nowhere: setting the route has already drawn the first ticket.
        if (step > 0)
            ctl().Command2[1]->click();
        // The ticket belongs to the stop after the current one: CurrentIndex 0 shows stop 1. The
        // table is indexed with that same number, without subtracting one.
        const int n = routeState().CurrentIndex + 1;
        ASSERT_EQ(n, step + 1);
        ASSERT_FALSE(calls.draws.isEmpty());
        const DrawCall &call = calls.draws.last();
        const route::StopRecord &stop = routeState().table[static_cast<size_t>(n)];
        EXPECT_EQ(call.stopName, stop.StopName);
        EXPECT_EQ(call.ticketNumber, stop.TicketNumber);
        EXPECT_EQ(call.stopIndex, n);
        EXPECT_EQ(call.routeNumber, 1);
        EXPECT_EQ(call.dateText, QStringLiteral("12-19-2026"));

        // The reference is drawn from the very arguments the board passed. The checks above prove
        // those arguments right, and the comparison below proves that the picture shows them.
        ticketplugin::TicketInputs in;
        in.stopName = call.stopName;
        in.dateText = call.dateText;
        in.timeText = call.timeText;
        in.routeNumber = call.routeNumber;
        in.ticketNumber = call.ticketNumber;
        in.stopIndex = call.stopIndex;
        in.companyIndex = call.companyIndex;
        // Pixels of its own, so that the next stop's redraw can't change the ticket kept for
        // comparison.
        const QImage ticket = ctl().picSeirikenPrev->image().copy();
        EXPECT_TRUE(nearlyEqual(ticket, ticketplugin::renderTicket(*plugin, in))) << "stop " << n;
        // Neighbouring tickets must differ by more than the tolerance, or a picture left from the
        // stop before could pass the comparison above.
        if (!tickets.isEmpty()) {
            EXPECT_FALSE(nearlyEqual(ticket, tickets.last())) << "stop " << n << " shows its own ticket";
        }
        tickets << ticket;
        shots << screenShot();
    }
    // One drawing for each stop and none besides: a second redraw of the same stop would fail
    // here.
    EXPECT_EQ(calls.draws.size(), 4);

    // The picture as the user copies it.
    QTest::mousePress(ctl().picSeirikenPrev, Qt::RightButton, {}, QPoint(30, 30));
    ASSERT_TRUE(ctl().MnuHide->isVisible());
    ctl().MnuHideCopy->trigger();
    ctl().MnuHide->hide();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(150, 115));

    // For the documentation: the screen at the last stop over the preview area of each stop.
    const QImage &screen = shots.last();
    const bool wholeScreen = QGuiApplication::platformName() == QStringLiteral("xcb");
    // The preview part of the panel starts at x = 350. A shot of the whole screen needs this in
    // screen coordinates, a shot of the panel alone in the panel's own.
    const QRect area = wholeScreen ? QRect(ctl().mapToGlobal(QPoint(350, 0)), QSize(ctl().width() - 350, 173))
                                   : QRect(350, 0, ctl().width() - 350, 173);
    const int gap = 8;
    // Wide enough for the screen or for four previews with their gaps, whichever is more; the
    // height leaves one gap above the previews and one below.
    QImage sheet(std::max(screen.width(), 4 * (area.width() + gap)),
                 screen.height() + area.height() + 2 * gap, QImage::Format_RGB32);
    sheet.fill(QColor(0x30, 0x30, 0x30));
    QPainter painter(&sheet);
    painter.drawImage(0, 0, screen);
    for (int i = 0; i < shots.size(); ++i)
        painter.drawImage(QPoint(i * (area.width() + gap), screen.height() + gap), shots[i].copy(area));
    // The painter has to let go of the sheet before the image is saved.
    painter.end();
    testsupport::saveArtifact(sheet, QStringLiteral("screen-preview"));
}

TEST_F(BoardPreview, SwitchedOffTheBoardOnlyClearsThePreview)
{
    options().txtSeiriPlgDir->setText(samplePlugin("Classic.4SP"));
    takeOptions();
    // The plug-in is loaded all the same, so the missing draw calls below come from the switch and
    // not from a missing plug-in.
    ASSERT_TRUE(options().SetPlgin(options().txtSeiriPlgDir->text()));
    // Red beforehand, so that the white pixel at the end proves the preview was really cleared and
    // not just never drawn.
    ctl().picSeirikenPrev->image().fill(Qt::red);
    setRoute(QStringLiteral("1"), QStringLiteral("1"));
    ctl().Command2[1]->click();
    EXPECT_TRUE(calls.draws.isEmpty());
    EXPECT_EQ(ctl().picSeirikenPrev->image().pixel(90, 100), qRgb(255, 255, 255));
}

// On the control panel a design of any size shows whole in the preview area (220 x 118 at
// 361, 26): its outline on all four sides, nothing beyond it; the copy is the design at its size.
TEST_F(BoardPreview, ADesignOfAnySizeShowsWholeInThePreviewArea)
{
    const QString folder = testsupport::tempFolder();
    struct Row {
        QSize design;
        QSize shown;
    };
    // Designs larger than 220 x 118 shrink by the tighter side, with fractions dropped: 240 x 300
    // by 118/300 gives 94.4, so 94 x 118; 500 x 118 by 220/500 gives 51.9, so 220 x 51. Smaller
    // designs aren't enlarged.
    const std::vector<Row> rows = {
        {.design = {240, 300}, .shown = {94, 118}},  {.design = {180, 240}, .shown = {88, 118}},
        {.design = {500, 118}, .shown = {220, 51}},  {.design = {220, 115}, .shown = {220, 115}},
        {.design = {120, 120}, .shown = {118, 118}}, {.design = {150, 115}, .shown = {150, 115}},
    };
    options().chkUseSeiriPrev->click();
    takeOptions();
    ctl().Check4->click();
    setRoute(QStringLiteral("1"), QStringLiteral("1"));
    ASSERT_TRUE(messages.entries().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    const QRect area(QPoint(361, 26), frmCtl::kPreviewArea);
    for (const Row &row : rows) {
        const std::string label =
            std::to_string(row.design.width()) + "x" + std::to_string(row.design.height());
        const int w = row.design.width(), h = row.design.height();
        const QString path = folder + QStringLiteral("/design-%1x%2.4SP").arg(w).arg(h);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A blue outline 8 wide around a red filling, over the full design, with all printed
        // fields off. Scaled by 118/300 the outline is still about 3 pixels wide, enough to be
        // found on the outermost row and column.
        file.write(QStringLiteral(R"({"format": "miratos-ticket", "version": 1, "width": %1, "height": %2,
            "prints": {"date": false, "time": false, "route": false, "stopName": false, "barcode": false},
            "elements": [{"type": "box", "x": 0, "y": 0, "width": %1, "height": %2, "lineWidth": 8,
                          "color": "#0000FF", "fill": "#FF0000"}]})")
                       .arg(w)
                       .arg(h)
                       .toUtf8());
        // Closed here so that the whole design is on disk before SetPlgin() reads it.
        file.close();
        options().txtSeiriPlgDir->setText(path);
        takeOptions();
        ASSERT_TRUE(options().SetPlgin(path)) << label;
        // One stop forward and one back: the preview is redrawn with the new design and the board
        // ends at the stop where it was.
        ctl().Command2[1]->click();
        ctl().Command2[0]->click();

        SeirikenPicture *picture = ctl().picSeirikenPrev;
        EXPECT_EQ(picture->image().size(), row.design) << label;
        EXPECT_EQ(picture->geometry(), QRect(area.topLeft(), row.shown)) << label;
        const QImage screen = ctl().grab().toImage();
        const QRect shown = picture->geometry();
        const QPoint mid = shown.center();
        // Not pure blue, since scaling may blend the outline with the red beside it.
        auto blue = [](QRgb p) { return qBlue(p) > 150 && qRed(p) < 110; };
        for (const QPoint p : {QPoint(shown.left(), mid.y()), QPoint(shown.right(), mid.y()),
                               QPoint(mid.x(), shown.top()), QPoint(mid.x(), shown.bottom())})
            EXPECT_TRUE(blue(screen.pixel(p))) << label << ": outline at " << p.x() << "," << p.y();
        EXPECT_GT(qRed(screen.pixel(mid)), 200) << label;
        // Every second pixel in both directions is enough to find a drawing that spills over.
        // ASSERT stops at the first one instead of reporting thousands.
        for (int y = area.top(); y <= area.bottom(); y += 2)
            for (int x = area.left(); x <= area.right(); x += 2)
                if (!shown.contains(x, y)) {
                    ASSERT_EQ(screen.pixel(x, y), qRgb(0, 0, 0))
                        << label << ": drawn beyond at " << x << "," << y;
                }

        // The copy comes from the unscaled image: a 240 x 300 design shown at 94 x 118 is still
        // copied at 240 x 300.
        picture->CopyToClipboard();
        EXPECT_EQ(QGuiApplication::clipboard()->image().size(), row.design) << label;
    }
}
