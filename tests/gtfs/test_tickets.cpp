// A route with more ticket numbers than the board's 23 fare cells: "hy3 gtfs import" and
// "hy3 check" say so and how the board shows the rest.

#include "FeedFixtures.h"
#include "TestSupport.h"
#include "hy3/GtfsCommand.h"
#include "hy3/RouteCheck.h"
#include "hy3/TicketPaging.h"
#include "route/RouteFile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A feed of one trip over n stops, each in its own zone: ticket numbers 1..n.
QString feedOfStops(int n)
{
    QByteArray stops = "stop_id,stop_name,zone_id\n";
    QStringList ids;
    for (int i = 1; i <= n; ++i) {
        stops += QStringLiteral("S%1,停留所%1,Z%1\n").arg(i).toUtf8();
        ids << QStringLiteral("S%1").arg(i);
    }
    return fixtures::writeFolder(fixtures::feed(stops, ids));
}

const QString kMenuItem = QStringLiteral("「整理券番号の切り替え表示」");

struct TicketCase {
    const char *label;
    int stops;
    QString pages; // the pages named, empty when nothing is said
};

const TicketCase kTicketCases[] = {
    {.label = "Two", .stops = 2, .pages = {}},
    {.label = "AllCells", .stops = 23, .pages = {}},
    {.label = "OnePast", .stops = 24, .pages = QStringLiteral("1～23、24～24")},
    {.label = "ThirtyNumbers", .stops = 30, .pages = QStringLiteral("1～23、24～30")},
    {.label = "TwoFullPages", .stops = 46, .pages = QStringLiteral("1～23、24～46")},
    {.label = "SeventySix", .stops = 76, .pages = QStringLiteral("1～23、24～46、47～69、70～76")},
};

TEST(TicketPaging, ImportAndCheckSayWhenNumbersGoPastTheCells)
{
    for (const TicketCase &c : kTicketCases) {
        SCOPED_TRACE(c.label);
        const QString out = testsupport::tempFolder();
        hy3::CommandOutput output;
        ASSERT_EQ(hy3::gtfsCommand({"import", feedOfStops(c.stops), "--route", "R1", "--pattern", "1",
                                    "--number", "8", "-o", out},
                                   output),
                  0)
            << output.err.toStdString();
        const QString past =
            QStringLiteral("整理券番号が %1 まであり、表示器の運賃欄 23 を超えています").arg(c.stops);

        // The route file as "hy3 check" reads it.
        QFile file(QDir(out).filePath(QStringLiteral("8.hy3")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const hy3::CheckReport report = hy3::checkRoute(route::inspectRouteBytes(file.readAll()));
        EXPECT_EQ(report.highestTicket, c.stops);
        const QString checked = report.lines.join(QLatin1Char('\n'));

        for (const QString &said : {output.err, checked}) {
            if (c.pages.isEmpty()) {
                EXPECT_FALSE(said.contains(QStringLiteral("表示器の運賃欄"))) << said.toStdString();
                EXPECT_FALSE(said.contains(kMenuItem)) << said.toStdString();
            } else {
                EXPECT_TRUE(said.contains(past)) << said.toStdString();
                EXPECT_TRUE(said.contains(QStringLiteral("24～%1 番の運賃は表示されません").arg(c.stops)))
                    << said.toStdString();
                EXPECT_TRUE(said.contains(kMenuItem + QStringLiteral("を入れると、整理券番号 ") + c.pages))
                    << said.toStdString();
            }
        }
        // Saying so is no fault of the file.
        EXPECT_TRUE(report.sound) << checked.toStdString();
    }
}

} // namespace
