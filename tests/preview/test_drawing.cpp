// The preview step at every stop: the date and time handed over, the clear, the switch, the
// arguments of the drawing call and the ticket as it appears in the picture.

#include "PreviewFixture.h"
#include "TestSupport.h"

#include "companion/Plugin.h"
#include "route/RouteData.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

using namespace previewtest;

namespace {

// How many pixels of the rectangle are not white.
int inkIn(const QImage &image, const QRect &rect)
{
    // pixel() returns alpha as well, and qRgb() is fully opaque, so only opaque white counts as
    // white; a transparent white pixel would count as ink.
    int ink = 0;
    // bottom() and right() of a QRect are the last row and column inside it, so <= is needed to
    // reach the edges.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ++ink;
    return ink;
}

// The rectangle holding every pixel in which the two images differ (empty when equal). Qt draws
// a large glyph slightly differently the first time (before its glyph cache holds it), so edges
// may differ by a few grey levels.
QRect differences(const QImage &a, const QImage &b)
{
    // A channel may differ by up to 24 and still count as equal; from 25 on, in red, green or blue
    // alone, the pixel counts as changed.
    constexpr int kEdgeTolerance = 24;
    // The box starts null, and uniting a null QRect with another gives just that other one.
    // Differences at (3,4) and (10,6) end as QRect(3, 4, 8, 3). Only the area of a is walked, so b
    // must be at least as large.
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > kEdgeTolerance ||
                std::abs(qGreen(p) - qGreen(q)) > kEdgeTolerance ||
                std::abs(qBlue(p) - qBlue(q)) > kEdgeTolerance)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

bool allWhite(const QImage &image)
{
    return inkIn(image, image.rect()) == 0;
}

} // namespace

TEST_F(PreviewTest, DateTextFollowsTheDateOption)
{
    // The clock, the ticket date and the label each hold a different date, so the text that comes
    // out shows which source an option reads.
    ticketDate = QStringLiteral("01-02-2025");
    options->Label10->setText(QStringLiteral("2024/03/07"));
    // The check box starts unchecked, so one click switches the preview on. Without it draw()
    // would clear the picture and record no call.
    options->chkUseSeiriPrev->click();
    takeOptions();
    fillRoute(3);
    struct Case {
        int option;
        const char *date;
        const char *dateNextDay; // the clock an hour later, past midnight
    } cases[] = {
        {.option = 0, .date = "12-19-2026", .dateNextDay = "12-20-2026"},
        {.option = 1, .date = "01-02-2025", .dateNextDay = "01-02-2025"},
        {.option = 2, .date = "2024/03/07", .dateNextDay = "2024/03/07"},
    };
    // Each round picks one date option, checks the text function directly, then draws twice with
    // midnight in between. Only option 0 follows the clock into the next day; the time moves on
    // under every option.
    for (const Case &c : cases) {
        // The round before left the clock an hour further on, past midnight, so it has to be set
        // back each time.
        clock.setNow(QDateTime(QDate(2026, 12, 19), QTime(23, 5, 9)));
        options->Option4[c.option]->setChecked(true);
        takeOptions();
        EXPECT_EQ(mdlSeiriken::TicketDateText(options->value().seirikenInfo, ticketDate),
                  QString::fromUtf8(c.date));
        // Dropping the calls of the round before keeps the indexes 0 and 1 below for this round's
        // two draws.
        calls.draws.clear();
        draw(2);
        // The step is in milliseconds: 23:05:09 plus 3,600,000 ms is 00:05:09 on 20 December.
        clock.advance(3600 * 1000);
        draw(3);
        ASSERT_EQ(calls.draws.size(), 2);
        EXPECT_EQ(calls.draws[0].dateText, QString::fromUtf8(c.date)) << c.option;
        EXPECT_EQ(calls.draws[0].timeText, QStringLiteral("23:05:09")) << c.option;
        EXPECT_EQ(calls.draws[1].dateText, QString::fromUtf8(c.dateNextDay)) << c.option;
        EXPECT_EQ(calls.draws[1].timeText, QStringLiteral("00:05:09")) << "the time is read at every call";
    }
}

TEST_F(PreviewTest, SwitchedOffClearsAndDrawsNothing)
{
    fillRoute(2);
    // A usable path is set although the switch is off, so the empty call list can only come from
    // the switch, not from a missing plug-in.
    options->txtSeiriPlgDir->setText(samplePlugin("Classic.4SP"));
    takeOptions();
    ASSERT_EQ(options->chkUseSeiriPrev->checkState(), Qt::Unchecked);
    // Red paper first, so a white picture proves that draw() cleared it and was not just white
    // from the start.
    picture->image().fill(Qt::red);
    draw(1);
    EXPECT_TRUE(allWhite(picture->image()));
    EXPECT_TRUE(calls.draws.isEmpty());

    // Switched on, a forgotten plug-in is still handed over (empty) and leaves the picture white.
    options->chkUseSeiriPrev->click();
    options->txtSeiriPlgDir->clear();
    takeOptions();
    picture->image().fill(Qt::red);
    draw(2);
    ASSERT_EQ(calls.draws.size(), 1);
    EXPECT_TRUE(calls.draws[0].path.isEmpty());
    EXPECT_TRUE(allWhite(picture->image()));
}

TEST_F(PreviewTest, DrawingCallCarriesTheStop)
{
    fillRoute(6);
    options->chkUseSeiriPrev->click();
    takeOptions();
    const QString path = samplePlugin("Nw7Barcode.4SP");
    options->txtSeiriPlgDir->setText(path);
    takeOptions();
    ASSERT_TRUE(options->SetPlgin(path));
    // The route text keeps its leading zeros in the state; the call gets the number 12.
    routeState.RouteText = QStringLiteral("00012");
    // Loading a plug-in fills the company list without choosing an entry. The first draw must pass
    // this -1 on as it is, the second the index chosen in between.
    ASSERT_EQ(companies->currentIndex(), -1);

    draw(5);
    companies->setCurrentIndex(1);
    draw(6);
    ASSERT_EQ(calls.draws.size(), 2);
    const DrawCall &first = calls.draws[0];
    EXPECT_EQ(first.path, path);
    EXPECT_EQ(first.stopName, QStringLiteral("停留所5"));
    EXPECT_EQ(first.routeNumber, 12);
    // Stop 5 has ticket 15 here and stop 3 has 13 further down, so the ticket number never equals
    // the stop index and a mix-up of the two arguments would show.
    EXPECT_EQ(first.ticketNumber, 15);
    EXPECT_EQ(first.stopIndex, 5);
    EXPECT_EQ(first.companyIndex, -1);
    EXPECT_EQ(calls.draws[1].stopName, QStringLiteral("停留所6"));
    EXPECT_EQ(calls.draws[1].stopIndex, 6);
    EXPECT_EQ(calls.draws[1].companyIndex, 1);

    // Beyond the route table there is no stop: the picture is cleared and nothing drawn.
    calls.draws.clear();
    // 0 and kMaxStops + 1 lie just outside the table on either side. The picture was last drawn
    // for stop 6, so it must be cleared even when no stop is found.
    draw(0);
    draw(route::kMaxStops + 1);
    EXPECT_TRUE(calls.draws.isEmpty());
    EXPECT_TRUE(allWhite(picture->image()));
}

TEST(RouteNumber, ReadsTheRouteTextAsANumber)
{
    // The longest number at the start of the text counts, blanks around it are ignored, and text
    // without one gives 0, as do full-width digits. Halves round to the even neighbour: 2.5 gives
    // 2 but 3.5 gives 4. Values beyond 32 bits stop at the nearest limit instead of wrapping
    // round.
    struct Case {
        const char *text;
        qint32 number;
    } cases[] = {
        {.text = "", .number = 0},
        {.text = "0", .number = 0},
        {.text = "00012", .number = 12},
        {.text = "99999", .number = 99999},
        {.text = " 7 ", .number = 7},
        {.text = "12abc", .number = 12},
        {.text = "abc", .number = 0},
        {.text = "-4", .number = -4},
        {.text = "+8", .number = 8},
        {.text = "2.5", .number = 2},
        {.text = "3.5", .number = 4},
        {.text = "1.49", .number = 1},
        {.text = "１２", .number = 0},
        {.text = "2147483647", .number = 2147483647},
        {.text = "99999999999", .number = std::numeric_limits<qint32>::max()},
        {.text = "-99999999999", .number = std::numeric_limits<qint32>::min()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mdlSeiriken::RouteNumber(QString::fromUtf8(c.text)), c.number) << c.text;
}

TEST_F(PreviewTest, TicketOfTheStopAppearsInThePicture)
{
    fillRoute(4);
    routeState.RouteText = QStringLiteral("00012");
    options->chkUseSeiriPrev->click();
    takeOptions();
    const QString path = samplePlugin("Classic.4SP");
    options->txtSeiriPlgDir->setText(path);
    takeOptions();
    ASSERT_TRUE(options->SetPlgin(path));
    ASSERT_EQ(picture->image().size(), QSize(220, 115));

    picture->image().fill(Qt::red);
    draw(3);
    // The copy is needed because the next draw paints into the same image.
    const QImage ticket13 = picture->image().copy();
    testsupport::saveArtifact(ticket13, QStringLiteral("preview-classic-stop3"));

    // Exactly what the plug-in draws for this stop on white paper.
    const auto plugin = ticketplugin::loadPlugin(path);
    ASSERT_TRUE(plugin);
    // These inputs are put together by hand, without the route table or the options, so equal
    // pictures prove that draw() collected the same values itself. The test sets no clock, so date
    // and time are the fixture's own.
    ticketplugin::TicketInputs in;
    in.stopName = QStringLiteral("停留所3");
    in.dateText = QStringLiteral("12-19-2026");
    in.timeText = QStringLiteral("08:05:09");
    in.routeNumber = 12;
    in.ticketNumber = 13;
    in.stopIndex = 3;
    in.companyIndex = -1;
    EXPECT_EQ(differences(ticket13, ticketplugin::renderTicket(*plugin, in)), QRect());

    // The ticket number's pixels: a different number at the same stop changes its box only.
    const QRect numberBox(6, 40, 168, 120);
    EXPECT_GT(inkIn(ticket13, numberBox), 500);
    // Field 2 of row 3 is the ticket number: it goes from 13 to 8 while the stop name, route and
    // clock stay, so nothing else on the ticket may change.
    DataIo::StoreField(routeState.table, 3, 2, 8);
    draw(3);
    const QRect changed = differences(ticket13, picture->image());
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_TRUE(numberBox.contains(changed))
        << changed.x() << "," << changed.y() << " " << changed.width() << "x" << changed.height();
}

TEST_F(PreviewTest, EveryStopChangeRedrawsItsTicket)
{
    fillRoute(3);
    routeState.RouteText = QStringLiteral("7");
    options->chkUseSeiriPrev->click();
    takeOptions();
    // This plug-in prints neither date nor time nor route number, so two tickets can differ only
    // by ticket number and stop name.
    const QString path = samplePlugin("Minimal.4SP");
    options->txtSeiriPlgDir->setText(path);
    takeOptions();
    ASSERT_TRUE(options->SetPlgin(path));

    QList<QImage> tickets;
    for (int n = 1; n <= 3; ++n) {
        draw(n);
        tickets << picture->image().copy();
    }
    EXPECT_FALSE(differences(tickets[0], tickets[1]).isEmpty());
    EXPECT_FALSE(differences(tickets[1], tickets[2]).isEmpty());
    // Going back to stop 1 after stop 3 shows that no trace of the tickets drawn in between is
    // left.
    draw(1);
    EXPECT_EQ(differences(picture->image(), tickets[0]), QRect()) << "the same stop draws the same ticket";
}
