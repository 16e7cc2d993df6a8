#pragma once

// Turns one stop pattern of a route of a transit feed (GTFS, with the Japanese tables of GTFS-JP)
// into the stops, ticket numbers and fares of a route file and the sentences of an announcement
// file. The feed is read table by table as streams; of the fare tables only the rules of the chosen
// route are kept.

#include "gtfs/Announcements.h"
#include "gtfs/Feed.h"
#include "route/RouteFile.h"
#include "tapefile/TapeFile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <vector>

namespace gtfs {

// A feed or a route that cannot be imported, for a reason not tied to one line of a table.
class Refusal : public std::runtime_error {
public:
    explicit Refusal(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A distinct ordered stop sequence of a route's trips.
struct Pattern {
    int number = 0; // 1-based, in the order of each pattern's first trip in trips.txt
    QString directionId;
    QString headsign;
    int stopCount = 0;
    int tripCount = 0;
    QString firstTripId;
    QString firstStop; // shown names (the parent station's name when the pole has one)
    QString lastStop;
};

struct RouteSummary {
    QString routeId;
    QString shortName;
    QString longName;
    std::vector<Pattern> patterns;
};

// Every route of routes.txt in file order, each with its patterns.
std::vector<RouteSummary> listRoutes(const Feed &feed);
// The same, each route handed over as soon as its patterns are known and then dropped: what is kept
// is the feed's index, not the listing.
void forEachRoute(const Feed &feed, const std::function<void(const RouteSummary &)> &handler);

struct ImportOptions {
    QString routeId{};
    int pattern = 0; // 1-based pattern number; 0 when tripId chooses the stops
    QString tripId{};
    bool ticketPerStop = false;
    bool keepPoleNames = false; // keep a trailing "１番のりば" in the names shown and spoken
    SentenceForms forms{};
};

// A character code page 932 cannot hold, replaced by 〓.
struct Replacement {
    QString character; // the character replaced
    QString where;     // "停留所 3 の名前", "放送 5"
};

// A stop's times in stop_times.txt, in seconds after midnight of the service day: -1 when the feed
// gives none, -2 when the field is not a time.
struct StopClock {
    qint32 arrival = -1;
    qint32 departure = -1;
    qint32 line = 0; // its line of stop_times.txt
};

struct ImportResult {
    QString routeId;
    QString routeName; // short name, or the long name when there is none
    QString headsign;
    int patternNumber = 0;
    QString tripId; // the trip whose stop times were used
    std::vector<route::FileStop> stops;
    QStringList stopNames;           // as shown, after replacements
    QVector<TapeLine> announcements; // the lines of the announcement file
    int ticketCount = 0;
    bool flatFare = false;
    int filledPairs = 0;     // fare cells filled from a rule
    int missingPairs = 0;    // rides with no rule: 0
    QStringList missingList; // the first of them, "A → B"
    int ambiguousPairs = 0;  // cells with more than one candidate fare
    int boardingCells = 0;   // a ticket's own stop with no rule: left blank
    QStringList warnings;    // dangling fare ids and the like
    std::vector<Replacement> replacements;
    std::vector<StopClock> times; // each stop's times on the trip
    int shortenedNames = 0;       // stops whose pole designation was left out
    QStringList shortenedList; // the first of them, "南幸町二丁目１番のりば → 南幸町二丁目"
    // All of them; replacements holds the first kReplacementsListed (gtfs/Names.h).
    qint64 replacedCount = 0;
};

// Imports the pattern. Throws FeedError for a faulty table and Refusal for a route or pattern that
// does not exist or does not fit a route file (more than 301 stops, more than 150 ticket numbers).
ImportResult importRoute(const Feed &feed, const ImportOptions &options);

// The rule that chooses among several candidate fares, in words, for the summary and the help.
QString ambiguityRule();

} // namespace gtfs
