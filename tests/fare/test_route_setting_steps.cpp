// The steps of route setting as functions of the route state: the route and section texts, the
// route file's name, and reading it into the state.

#include "TestSupport.h"
#include "fare/RouteSetting.h"
#include "platform/Failure.h"
#include "route/RouteFile.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The text is read as its leading number and then limited to 1 to 300. " 12" gives 12 and "4a5"
// gives 4, because reading stops at the first character that is not a digit. Empty text and "x"
// hold no number and end at 1, like "0", while 301 and 999 end at 300.
TEST(RouteSettingSteps, SectionTextsAreClamped)
{
    struct Case {
        const char *text;
        qint16 section;
    } cases[] = {
        {.text = "", .section = 1},      {.text = "0", .section = 1},     {.text = "000", .section = 1},
        {.text = "1", .section = 1},     {.text = "007", .section = 7},   {.text = "299", .section = 299},
        {.text = "300", .section = 300}, {.text = "301", .section = 300}, {.text = "999", .section = 300},
        {.text = " 12", .section = 12},  {.text = "4a5", .section = 4},   {.text = "x", .section = 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fare::sectionNumberOf(QString::fromUtf8(c.text)), c.section) << c.text;
}

// An all-zero or empty text must still give "0", so the file name never loses its number.
TEST(RouteSettingSteps, RouteNumbersDropLeadingZeros)
{
    struct Case {
        const char *text;
        const char *number;
    } cases[] = {
        {.text = "00012", .number = "12"},    {.text = "", .number = "0"},  {.text = "00000", .number = "0"},
        {.text = "99999", .number = "99999"}, {.text = "7", .number = "7"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fare::routeNumberOf(QString::fromUtf8(c.text)), QString::fromUtf8(c.number)) << c.text;
    // Folder and number are simply joined, so the folder has to bring its own trailing slash.
    EXPECT_EQ(fare::routeFilePath(QStringLiteral("/r/"), QStringLiteral("12")), QStringLiteral("/r/12.hy3"));
}

// The two forms of the route number part here: the state keeps "00305" as entered, while the
// returned "305" is the one used for the file name. The section "004" is stored as 4.
TEST(RouteSettingSteps, StartKeepsTheTextsAndTheSection)
{
    route::RouteState state;
    EXPECT_EQ(fare::startRouteSetting(state, QStringLiteral("00305"), QStringLiteral("004")),
              QStringLiteral("305"));
    EXPECT_EQ(state.RouteText, QStringLiteral("00305"));
    EXPECT_EQ(state.SectionNumber, 4);
    EXPECT_EQ(state.StopCount, 0) << "the table is not read yet";
}

// GoogleTest builds a new fixture object for each test, so the tests share neither the folder nor
// the state.
class ReadRouteInto : public ::testing::Test {
protected:
    // A route file of `count` stops "駅<e>" with fare 100 + e in column 1.
    QString writeRoute(const QString &number, int count)
    {
        // The file's stop list counts from 0 while e counts from 1, hence the e - 1 below. A count
        // of 0 writes a valid file without stops.
        std::vector<route::FileStop> stops(static_cast<size_t>(count));
        for (int e = 1; e <= count; ++e) {
            // These are the name's bytes as stored in the file, not UTF-8. Reading them back must
            // give 駅 followed by the number.
            stops[static_cast<size_t>(e - 1)].nameBytes = QByteArray("\x89\x77") + QByteArray::number(e);
            stops[static_cast<size_t>(e - 1)].columns[1] = static_cast<qint16>(100 + e);
        }
        const QString path = fare::routeFilePath(folder, number);
        QFile file(path);
        // EXPECT is used because an ASSERT needs a function returning void. The file is closed
        // when it goes out of scope at the return, so its bytes are on disk before a test reads
        // the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(route::writeRouteBytes(stops));
        return path;
    }

    // A previous route of 2 stops shown at its second.
    void loadPrevious()
    {
        state.table[1].StopName = QStringLiteral("旧1");
        state.table[2].StopName = QStringLiteral("旧2");
        state.StopCount = 2;
        state.CurrentIndex = 1;
    }

    // The slash is needed because routeFilePath joins folder and number without adding one.
    QString folder = testsupport::tempFolder() + QLatin1Char('/');
    route::RouteState state;
};

TEST_F(ReadRouteInto, ReadTakesTheTableAtTheSection)
{
    loadPrevious();
    // This has to run before the read: it stores section 3 in the state, and readRouteInto takes
    // the section from there. The returned "12" names the file.
    const QString number = fare::startRouteSetting(state, QStringLiteral("0012"), QStringLiteral("3"));
    const QString path = writeRoute(number, 5);
    const route::ReadOutcome outcome = fare::readRouteInto(state, path);
    EXPECT_EQ(outcome.kind, route::ReadOutcome::Read);
    EXPECT_EQ(state.StopCount, 5);
    // Section 3 counts from 1 and the index from 0.
    EXPECT_EQ(state.CurrentIndex, 2);
    EXPECT_EQ(state.table[5].Columns[1], 105);
    EXPECT_EQ(state.table[1].StopName, QStringLiteral("駅1"));
    EXPECT_TRUE(state.table[6].StopName.isEmpty()) << "the previous route's stops are gone";
}

// A section equal to the number of stops is already refused: section 3 fails with three stops,
// while the test above accepts it with five. What must survive is the table, the stop count and
// the current index. The route text and section have been replaced by startRouteSetting before the
// read.
TEST_F(ReadRouteInto, RefusalsAndFailuresKeepThePreviousRoute)
{
    struct Case {
        const char *what;
        int stops; // stops in the file; -1 writes no file
        const char *section;
        route::ReadOutcome::Kind kind;
        int code;
    } cases[] = {
        {.what = "no stops", .stops = 0, .section = "1", .kind = route::ReadOutcome::NoStops, .code = 0},
        {.what = "section past the last stop",
         .stops = 3,
         .section = "3",
         .kind = route::ReadOutcome::SectionRefused,
         .code = 0},
        {.what = "no file",
         .stops = -1,
         .section = "1",
         .kind = route::ReadOutcome::Failed,
         .code = platform::FileNotFound},
    };
    // Counting up gives routes 101, 102 and 103, so the case without a file cannot pick up one
    // that an earlier case left in the shared folder.
    int n = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        loadPrevious();
        const QString number =
            fare::startRouteSetting(state, QString::number(++n), QString::fromUtf8(c.section));
        const QString path = c.stops >= 0 ? writeRoute(number, c.stops) : fare::routeFilePath(folder, number);
        const route::ReadOutcome outcome = fare::readRouteInto(state, path);
        EXPECT_EQ(outcome.kind, c.kind);
        // A refusal is not an error of the system, so its code stays 0; only the failed read
        // carries one.
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(state.StopCount, 2);
        EXPECT_EQ(state.CurrentIndex, 1);
        EXPECT_EQ(state.table[2].StopName, QStringLiteral("旧2"));
    }
}

} // namespace
