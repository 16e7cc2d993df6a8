#include "gtfs/Importer.h"

#include "gtfs/Names.h"
#include "platform/Cp932.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <cmath>
#include <map>
#include <memory>
#include <limits>
#include <optional>
#include <set>
#include <deque>
#include <tuple>

namespace gtfs {

namespace {

constexpr int kMaxTickets = route::kFileColumns;
constexpr int kMissingListed = 20;
constexpr qint32 kNoTime = -1;
constexpr qint32 kBadTime = -2;
constexpr int kShortenedListed = 5;
// The language of readings, as feeds write it in any letter case ("ja-Hrkt", "ja-hrkt").
bool isReading(const QByteArray &language)
{
    return language.trimmed().compare("ja-Hrkt", Qt::CaseInsensitive) == 0;
}

// Ids and zones stay as raw bytes, since they are only compared; the name is decoded and trimmed
// for display.
struct StopRow {
    QByteArray id;
    QString name;
    QByteArray zone;
    QByteArray parent;
    int locationType = 0;
};

struct StopTime {
    qint32 trip = 0; // index into FeedIndex::trips
    qint32 sequence = 0;
    qint32 stop = 0; // index into Stops::rows
    qint32 line = 0;
    qint8 pickup = 0;
    qint32 arrival = kNoTime; // seconds after midnight of the service day
    qint32 departure = kNoTime;
};

// A time of stop_times.txt, "H:MM:SS" (H past 24 for a trip after midnight): its seconds, kNoTime
// when empty, kBadTime when it is not a time.
qint32 secondsOf(const QByteArray &field)
{
    // Read in place: stop_times.txt has millions of rows in a large feed.
    const char *p = field.constData();
    const char *end = p + field.size();
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    while (end > p && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    if (p == end)
        return kNoTime;
    qint32 parts[3] = {0, 0, 0};
    for (int part = 0; part < 3; ++part) {
        const char *start = p;
        while (p < end && *p >= '0' && *p <= '9' && p - start < 3)
            parts[part] = parts[part] * 10 + (*p++ - '0');
        const qsizetype digits = p - start;
        if (digits == 0 || (part > 0 && (digits != 2 || parts[part] > 59)))
            return kBadTime;
        if (part < 2 && (p == end || *p++ != ':'))
            return kBadTime;
    }
    if (p != end)
        return kBadTime;
    return (parts[0] * 60 + parts[1]) * 60 + parts[2];
}

using StopTimeStore = std::deque<StopTime>;
const StopTimeStore kNoStopTimes;

// A trip's stop times: a run of the one store of every trip's stop times.
struct TripTimes {
    const StopTimeStore *all = &kNoStopTimes;
    size_t first = 0;
    size_t count = 0;

    StopTimeStore::const_iterator begin() const { return all->cbegin() + static_cast<qsizetype>(first); }
    StopTimeStore::const_iterator end() const { return begin() + static_cast<qsizetype>(count); }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const StopTime &operator[](size_t i) const { return (*all)[first + i]; }
    const StopTime &front() const { return (*this)[0]; }
    const StopTime &back() const { return (*this)[count - 1]; }
};

struct Trip {
    int route = 0; // index into the routes read
    QByteArray id;
    QString directionId;
    QString headsign;
    QByteArray firstStopHeadsign; // UTF-8, kept only when the trip has no headsign of its own
    qint32 firstSequence = 0;
    bool hasFirst = false;
    TripTimes times; // by stop_sequence
};

struct RouteRow {
    QByteArray id;
    QString shortName;
    QString longName;
};

// The tables a pattern needs, read for the routes asked for (all routes when routeId is empty).
struct FeedIndex {
    FeedIndex() = default;
    FeedIndex(FeedIndex &&) = default; // the stop times keep their place: the trips point into them
    FeedIndex(const FeedIndex &) = delete;
    FeedIndex &operator=(const FeedIndex &) = delete;

    std::vector<RouteRow> routes;
    std::vector<StopRow> stops;
    QHash<QByteArray, int> stopIndex;
    std::vector<Trip> trips;
    QHash<QByteArray, int> tripIndex;
    // Of every trip read, by trip and stop_sequence; on the heap, so that a move keeps it in place.
    std::unique_ptr<StopTimeStore> stopTimes = std::make_unique<StopTimeStore>();

    // The name shown for a stop: its parent station's name when it has one, else its own.
    const StopRow &shown(int stop) const
    {
        const StopRow &s = stops[static_cast<size_t>(stop)];
        if (!s.parent.isEmpty()) {
            const auto it = stopIndex.constFind(s.parent);
            // A parent counts only if it is in the table with location_type 1, a station;
            // otherwise the stop's own row is used. The lookup happens after reading, so a parent
            // may stand below its stops in the file.
            if (it != stopIndex.cend() && stops[static_cast<size_t>(*it)].locationType == 1)
                return stops[static_cast<size_t>(*it)];
        }
        return s;
    }
};

void readRoutes(const Feed &feed, FeedIndex &index, const QString &routeId)
{
    // The enumerators are positions in the column list given to feed.read, so the two must keep
    // the same order; the other readers work the same way.
    enum { Id, Short, Long };
    const QByteArray wanted = routeId.toUtf8();
    std::set<QByteArray> seen;
    feed.read(
        QStringLiteral("routes.txt"),
        {{"route_id", true}, {"route_short_name", false}, {"route_long_name", false}}, [&](const Row &row) {
            if (!wanted.isEmpty() && row.field(Id) != wanted)
                return;
            // Only rows that passed the filter get here, so a repeated id of another route does
            // not stop the import of the wanted one.
            if (!seen.insert(row.field(Id)).second)
                row.fail(Id,
                         QStringLiteral("route_id %1 が 2 度あります").arg(QString::fromUtf8(row.field(Id))));
            index.routes.push_back({row.field(Id), row.text(Short).trimmed(), row.text(Long).trimmed()});
        });
}

// Reads the whole stop table, since the stops in use are not known until stop_times.txt is read.
void readStops(const Feed &feed, FeedIndex &index)
{
    enum { Id, Name, Zone, Type, Parent };
    feed.read(QStringLiteral("stops.txt"),
              {{"stop_id", true},
               {"stop_name", false},
               {"zone_id", false},
               {"location_type", false},
               {"parent_station", false}},
              [&](const Row &row) {
                  StopRow s;
                  s.id = row.field(Id);
                  if (s.id.isEmpty())
                      row.fail(Id, QStringLiteral("stop_id が空です"));
                  if (index.stopIndex.contains(s.id))
                      row.fail(Id, QStringLiteral("stop_id %1 が 2 度あります").arg(QString::fromUtf8(s.id)));
                  s.name = row.text(Name).trimmed();
                  s.zone = row.field(Zone);
                  s.locationType = static_cast<int>(row.integer(Type, 0));
                  s.parent = row.field(Parent);
                  // The index is taken before the push, when size() is the position the new row is
                  // about to get.
                  index.stopIndex.insert(s.id, static_cast<int>(index.stops.size()));
                  index.stops.push_back(std::move(s));
              });
}

// Keeps the trips of the routes already in the index, so readRoutes has to run first.
void readTrips(const Feed &feed, FeedIndex &index)
{
    enum { Route, Id, Direction, Headsign };
    QHash<QByteArray, int> routeIndex;
    for (size_t i = 0; i < index.routes.size(); ++i)
        routeIndex.insert(index.routes[i].id, static_cast<int>(i));
    feed.read(QStringLiteral("trips.txt"),
              {{"route_id", true}, {"trip_id", true}, {"direction_id", false}, {"trip_headsign", false}},
              [&](const Row &row) {
                  const auto r = routeIndex.constFind(row.field(Route));
                  // A trip of a route that was not asked for is dropped here, before its trip_id
                  // is checked for repeats.
                  if (r == routeIndex.cend())
                      return;
                  Trip t;
                  t.route = *r;
                  t.id = row.field(Id);
                  if (index.tripIndex.contains(t.id))
                      row.fail(Id, QStringLiteral("trip_id %1 が 2 度あります").arg(QString::fromUtf8(t.id)));
                  t.directionId = row.text(Direction);
                  t.headsign = row.text(Headsign).trimmed();
                  index.tripIndex.insert(t.id, static_cast<int>(index.trips.size()));
                  index.trips.push_back(std::move(t));
              });
}

// The stop times of the trips read; their arrival and departure times only withTimes (a listing of
// every route does without them).
void readStopTimes(const Feed &feed, FeedIndex &index, bool withTimes)
{
    enum { TripId, StopId, Sequence, Pickup, Headsign, Arrival, Departure };
    int sequenceColumn = 0;
    std::vector<Column> columns{{"trip_id", true},
                                {"stop_id", true},
                                {"stop_sequence", true},
                                {"pickup_type", false},
                                {"stop_headsign", false}};
    if (withTimes)
        columns.insert(columns.end(), {{"arrival_time", false}, {"departure_time", false}});
    // All stop times in one store that grows in small blocks: no copy while it grows and no slack of
    // a vector per trip, so the table's 3,000,000 rows take 28 bytes each and no more.
    StopTimeStore &all = *index.stopTimes;
    all.clear();
    feed.read(QStringLiteral("stop_times.txt"), columns, [&](const Row &row) {
        const auto t = index.tripIndex.constFind(row.field(TripId));
        if (t == index.tripIndex.cend())
            return;
        Trip &trip = index.trips[static_cast<size_t>(*t)];
        const auto s = index.stopIndex.constFind(row.field(StopId));
        if (s == index.stopIndex.cend())
            row.fail(StopId, QStringLiteral("stop_id %1 が stops.txt にありません")
                                 .arg(QString::fromUtf8(row.field(StopId))));
        sequenceColumn = row.column(Sequence);
        const qint64 sequence = row.integer(Sequence, -1);
        if (sequence < 0 || sequence > std::numeric_limits<qint32>::max())
            row.fail(Sequence, QStringLiteral("stop_sequence は 0 以上の整数です"));
        const qint64 pickup = row.integer(Pickup, 0);
        if (pickup < 0 || pickup > 3)
            row.fail(Pickup, QStringLiteral("pickup_type は 0～3 です"));
        StopTime st;
        st.trip = *t;
        st.sequence = static_cast<qint32>(sequence);
        st.stop = *s;
        st.line = static_cast<qint32>(qMin<qint64>(row.line(), std::numeric_limits<qint32>::max()));
        st.pickup = static_cast<qint8>(pickup);
        if (withTimes) {
            st.arrival = secondsOf(row.field(Arrival));
            st.departure = secondsOf(row.field(Departure));
        }
        if (!trip.hasFirst || st.sequence < trip.firstSequence) {
            trip.hasFirst = true;
            trip.firstSequence = st.sequence;
            // Checked as text; kept only where it may become the headsign.
            const QString headsign = row.text(Headsign).trimmed();
            trip.firstStopHeadsign = trip.headsign.isEmpty() ? headsign.toUtf8() : QByteArray();
        }
        all.push_back(st);
    });
    // By trip, then stop_sequence, then line: each trip's stop times in the order a stable sort by
    // stop_sequence gives.
    std::sort(all.begin(), all.end(), [](const StopTime &a, const StopTime &b) {
        return std::tie(a.trip, a.sequence, a.line) < std::tie(b.trip, b.sequence, b.line);
    });
    for (size_t i = 1; i < all.size(); ++i)
        if (all[i].trip == all[i - 1].trip && all[i].sequence == all[i - 1].sequence)
            throw FeedError(QStringLiteral("stop_times.txt"), all[i].line, sequenceColumn,
                            QStringLiteral("便 %1 の stop_sequence %2 が 2 度あります")
                                .arg(QString::fromUtf8(index.trips[static_cast<size_t>(all[i].trip)].id))
                                .arg(all[i].sequence));
    for (size_t i = 0; i < all.size();) {
        size_t end = i;
        while (end < all.size() && all[end].trip == all[i].trip)
            ++end;
        index.trips[static_cast<size_t>(all[i].trip)].times = {&all, i, end - i};
        i = end;
    }
}

// The trip's headsign; without one, the last stop's name (lastName, or the name shown) with 行き.
QString headsignOf(const FeedIndex &index, const Trip &trip, const QString &lastName = {})
{
    if (!trip.headsign.isEmpty())
        return trip.headsign;
    if (!trip.firstStopHeadsign.isEmpty())
        return QString::fromUtf8(trip.firstStopHeadsign);
    if (trip.times.empty())
        return {};
    return (lastName.isEmpty() ? index.shown(trip.times.back().stop).name : lastName) +
           QStringLiteral("行き");
}

// Trips with the same ordered stops: compared in place, without a copy of their stops.
struct SameStops {
    bool operator()(const TripTimes &a, const TripTimes &b) const
    {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](const StopTime &x, const StopTime &y) { return x.stop < y.stop; });
    }
};

// The patterns of one route from its trips (indices in file order): trips with the same ordered
// stops, numbered by their first trip, whose index goes into firstTrips.
std::vector<Pattern> patternsOf(const FeedIndex &index, const std::vector<int> &trips,
                                std::vector<int> &firstTrips)
{
    std::vector<Pattern> patterns;
    std::map<TripTimes, size_t, SameStops> byStops;
    for (const int t : trips) {
        const Trip &trip = index.trips[static_cast<size_t>(t)];
        if (trip.times.empty())
            continue;
        const auto [it, added] = byStops.emplace(trip.times, patterns.size());
        if (added) {
            Pattern p;
            p.number = static_cast<int>(patterns.size()) + 1;
            p.directionId = trip.directionId;
            p.headsign = headsignOf(index, trip);
            p.stopCount = static_cast<int>(trip.times.size());
            p.firstTripId = QString::fromUtf8(trip.id);
            p.firstStop = index.shown(trip.times.front().stop).name;
            p.lastStop = index.shown(trip.times.back().stop).name;
            patterns.push_back(std::move(p));
            firstTrips.push_back(t);
        }
        ++patterns[it->second].tripCount;
    }
    return patterns;
}

// Each route's trips, as indices in file order.
std::vector<std::vector<int>> tripsByRoute(const FeedIndex &index)
{
    std::vector<std::vector<int>> byRoute(index.routes.size());
    for (size_t t = 0; t < index.trips.size(); ++t)
        byRoute[static_cast<size_t>(index.trips[t].route)].push_back(static_cast<int>(t));
    return byRoute;
}

// Readings (ja-Hrkt) from translations.txt, in either layout: the older trans_id,lang,translation
// (by the text itself) and the newer one by table, field, record_id or field_value.
class Readings {
public:
    // The want calls must come before read, because rows that match nothing wanted are dropped
    // while the table passes.
    void wantText(const QString &text) { m_texts.insert(text); }
    void wantRecord(const QString &table, const QString &field, const QByteArray &id)
    {
        m_records.insert(key(table, field, id));
    }

    void read(const Feed &feed)
    {
        enum { TransId, Lang, Translation, Table, Field, Language, RecordId, FieldValue };
        feed.read(
            QStringLiteral("translations.txt"),
            {{"trans_id", false},
             {"lang", false},
             {"translation", false},
             {"table_name", false},
             {"field_name", false},
             {"language", false},
             {"record_id", false},
             {"field_value", false}},
            [&](const Row &row) {
                if (row.has(Table)) {
                    if (!isReading(row.field(Language)))
                        return;
                    const QString table = QString::fromUtf8(row.field(Table));
                    const QString field = QString::fromUtf8(row.field(Field));
                    if (!row.field(RecordId).isEmpty()) {
                        const QString k = key(table, field, row.field(RecordId));
                        if (m_records.contains(k))
                            m_byRecord.insert(k, row.text(Translation).trimmed());
                    } else if (!row.field(FieldValue).isEmpty()) {
                        const QString value = row.text(FieldValue).trimmed();
                        if (m_texts.contains(value))
                            m_byText.insert(value, row.text(Translation).trimmed());
                    }
                } else if (row.has(TransId)) {
                    if (!isReading(row.field(Lang)))
                        return;
                    const QString value = row.text(TransId).trimmed();
                    if (m_texts.contains(value))
                        m_byText.insert(value, row.text(Translation).trimmed());
                }
            },
            false);
    }

    // The reading of a text shown for a record, or nothing.
    QString find(const QString &text, const QString &table, const QString &field, const QByteArray &id) const
    {
        const QString byRecord = m_byRecord.value(key(table, field, id));
        return byRecord.isEmpty() ? m_byText.value(text) : byRecord;
    }

    // The reading of a text, or nothing.
    QString ofText(const QString &text) const { return m_byText.value(text); }

    // The reading of a text shown for a record, or the text itself.
    QString of(const QString &text, const QString &table, const QString &field, const QByteArray &id) const
    {
        const QString found = find(text, table, field, id);
        return found.isEmpty() ? text : found;
    }

private:
    static QString key(const QString &table, const QString &field, const QByteArray &id)
    {
        // The separator keeps the parts apart: without it "ab" with "c" and "a" with "bc" would
        // make the same key.
        return table + QLatin1Char('\x1f') + field + QLatin1Char('\x1f') + QString::fromUtf8(id);
    }

    QSet<QString> m_texts;
    QSet<QString> m_records;
    QHash<QString, QString> m_byText;
    QHash<QString, QString> m_byRecord;
};

// A fare of fare_attributes.txt with what the choice among candidates looks at.
struct Fare {
    QByteArray id;
    bool known = false; // found in fare_attributes.txt
    qint16 price = 0;
    bool onBoard = true; // payment_method 0
    int date = 0;        // yyyymmdd carried in the fare id, 0 without
    int otherRiders = 0; // prices for other rider categories (fare_rider_categories.txt)
};

// Gives the latest yyyymmdd found in the id, or 0. "F_20231001_20240401" gives 20240401, while
// "120240401" gives 0 because the date may not touch another digit.
int dateInId(const QByteArray &id)
{
    static const QRegularExpression kDate(
        QStringLiteral("(?<![0-9])((?:19|20)[0-9]{2})([01][0-9])([0-3][0-9])(?![0-9])"));
    int best = 0;
    auto it = kDate.globalMatch(QString::fromUtf8(id));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const int month = m.captured(2).toInt();
        const int day = m.captured(3).toInt();
        // The pattern lets through months such as 00 or 19 and days such as 39, which are dropped
        // here. The day is not checked against the length of the month.
        if (month < 1 || month > 12 || day < 1 || day > 31)
            continue;
        best = qMax(best, m.captured(0).toInt());
    }
    return best;
}

// True when a is the better choice: paid on board, then the newest date in the fare id, then the
// lower price, then the fare id first in byte order.
bool better(const Fare &a, const Fare &b)
{
    if (a.onBoard != b.onBoard)
        return a.onBoard;
    if (a.date != b.date)
        return a.date > b.date;
    if (a.price != b.price)
        return a.price < b.price;
    // Ids differ between the fares of a FareBook, so this last step settles every tie and the
    // choice does not depend on the order of the candidates.
    return a.id < b.id;
}

// The contains_id rows that share fare, route, origin and destination, gathered into one rule. An
// empty origin or destination fits any zone.
struct ContainsGroup {
    int fare = 0;
    QByteArray origin;
    QByteArray destination;
    std::set<QByteArray> zones;
};

// The fare rules that matter for one route and the zones of one pattern.
class FareBook {
public:
    // Takes the zones of the whole trip, against which read sorts out rules that cannot apply.
    FareBook(const QByteArray &routeId, const std::set<QByteArray> &zones)
        : m_routeId(routeId)
        , m_zones(zones)
    {
    }

    void read(const Feed &feed, QStringList &warnings)
    {
        m_hasRules = feed.has(QStringLiteral("fare_rules.txt"));
        enum { FareId, RouteId, Origin, Destination, Contains };
        std::map<std::tuple<int, QByteArray, QByteArray, QByteArray>, size_t> groupIndex;
        // Rules of other routes are skipped before their other fields are read.
        const RowFilter thisRoute{RouteId, [&](QByteArrayView r) { return r.isEmpty() || r == m_routeId; }};
        feed.read(
            QStringLiteral("fare_rules.txt"),
            {{"fare_id", true},
             {"route_id", false},
             {"origin_id", false},
             {"destination_id", false},
             {"contains_id", false}},
            [&](const Row &row) {
                const QByteArray &route = row.field(RouteId);
                if (!route.isEmpty() && route != m_routeId)
                    return;
                const QByteArray &origin = row.field(Origin);
                const QByteArray &destination = row.field(Destination);
                const QByteArray &contains = row.field(Contains);
                const int fare = fareIndex(row.field(FareId), row.line());
                m_routeFares.insert(fare);
                if (!origin.isEmpty() || !destination.isEmpty() || !contains.isEmpty())
                    m_allWithoutZones = false;
                // Rules naming a zone the pattern never visits can match no pair of it.
                if ((!origin.isEmpty() && !m_zones.count(origin)) ||
                    (!destination.isEmpty() && !m_zones.count(destination)))
                    return;
                if (contains.isEmpty()) {
                    m_rules[{origin, destination}].push_back(fare);
                    return;
                }
                const auto k = std::make_tuple(fare, route, origin, destination);
                auto g = groupIndex.find(k);
                if (g == groupIndex.end()) {
                    g = groupIndex.emplace(k, m_groups.size()).first;
                    m_groups.push_back({fare, origin, destination, {}});
                }
                m_groups[g->second].zones.insert(contains);
            },
            false, thisRoute);
        if (!m_hasRules) {
            // Without fare_rules.txt every fare applies everywhere.
            m_allWithoutZones = true;
        }
        readAttributes(feed);
        readRiderCategories(feed);
        // A screenful of the fare ids without a price, and the count of the rest.
        qint64 unknown = 0;
        for (const auto &[id, line] : m_firstUse) {
            const Fare &f = m_fares[static_cast<size_t>(m_fareIndex.value(id))];
            if (!f.known && ++unknown <= kMissingListed)
                warnings
                    << QStringLiteral(
                           "fare_rules.txt:%1: fare_id %2 は fare_attributes.txt にありません（使いません）")
                           .arg(line)
                           .arg(QString::fromUtf8(id));
        }
        if (unknown > kMissingListed)
            warnings << QStringLiteral("ほか %1 の fare_id も fare_attributes.txt にありません（使いません）")
                            .arg(unknown - kMissingListed);
        if (!m_hasRules)
            for (size_t i = 0; i < m_fares.size(); ++i)
                m_routeFares.insert(static_cast<int>(i));
        // One price for all of the route's rules, or rules without zones: every pair the same.
        std::set<qint16> prices;
        for (int f : m_routeFares)
            if (m_fares[static_cast<size_t>(f)].known)
                prices.insert(m_fares[static_cast<size_t>(f)].price);
        m_flat = !prices.empty() && (prices.size() == 1 || m_allWithoutZones);
    }

    bool flat() const { return m_flat; }

    struct Choice {
        bool found = false;
        qint16 price = 0;
        // Counts adult fares and other rider prices together; above 1, importRoute reports the
        // pair as ambiguous.
        int candidates = 0;
    };

    // The fare from ticket zone origin to zone destination over a ride through zones.
    Choice choose(const QByteArray &origin, const QByteArray &destination,
                  const std::set<QByteArray> &rideZones) const
    {
        // A set, so a fare reached through several rules counts as one candidate.
        std::set<int> fares;
        if (m_flat) {
            fares = m_routeFares;
        } else {
            // The four ways a rule can fit, with an empty zone standing for any: both zones named,
            // origin only, destination only, neither. All are collected, and a more exact rule
            // gets no preference.
            for (const auto &k :
                 {std::make_pair(origin, destination), std::make_pair(origin, QByteArray()),
                  std::make_pair(QByteArray(), destination), std::make_pair(QByteArray(), QByteArray())}) {
                const auto it = m_rules.find(k);
                if (it != m_rules.end())
                    fares.insert(it->second.begin(), it->second.end());
            }
            // A contains rule needs the ride to pass exactly its zones. For zones A and B, a ride
            // through A, B and C does not match.
            for (const ContainsGroup &g : m_groups)
                if ((g.origin.isEmpty() || g.origin == origin) &&
                    (g.destination.isEmpty() || g.destination == destination) && g.zones == rideZones)
                    fares.insert(g.fare);
        }
        Choice choice;
        const Fare *best = nullptr;
        for (int i : fares) {
            const Fare &f = m_fares[static_cast<size_t>(i)];
            if (!f.known)
                continue;
            // Two fares, one of them with a single rider category price, give 1 + 2 = 3
            // candidates, though only the two adult prices compete in better.
            choice.candidates += 1 + f.otherRiders;
            if (!best || better(f, *best))
                best = &f;
        }
        if (best) {
            choice.found = true;
            choice.price = best->price;
        }
        return choice;
    }

    // Lets importRoute skip collecting the zones of each ride when no rule looks at them.
    bool hasContains() const { return !m_groups.empty(); }

private:
    // Returns the position of a fare, adding it as unknown on first sight. The line is kept for
    // the warning in read.
    int fareIndex(const QByteArray &id, qint64 line)
    {
        const auto it = m_fareIndex.constFind(id);
        if (it != m_fareIndex.cend())
            return *it;
        const int i = static_cast<int>(m_fares.size());
        Fare f;
        f.id = id;
        f.date = dateInId(id);
        m_fares.push_back(f);
        m_fareIndex.insert(id, i);
        m_firstUse.emplace(id, line);
        return i;
    }

    void readAttributes(const Feed &feed)
    {
        enum { FareId, Price, Payment };
        feed.read(
            QStringLiteral("fare_attributes.txt"),
            {{"fare_id", true}, {"price", true}, {"payment_method", false}},
            [&](const Row &row) {
                int i;
                const auto it = m_fareIndex.constFind(row.field(FareId));
                // With fare_rules.txt, a fare no kept rule uses is skipped, so its price is not
                // even checked. Without it, each row registers its own fare.
                if (it != m_fareIndex.cend())
                    i = *it;
                else if (!m_hasRules)
                    i = fareIndex(row.field(FareId), row.line());
                else
                    return;
                // The fallback of -1 makes a missing price fail the check instead of becoming a
                // free ride.
                const double price = row.number(Price, -1);
                // The upper bound is the largest qint16, and the floor test refuses fractions:
                // 210.0 passes, 210.5 does not.
                if (price < 0 || price > 32767 || price != std::floor(price))
                    row.fail(Price, QStringLiteral("price は 0～32767 の整数の運賃です"));
                Fare &f = m_fares[static_cast<size_t>(i)];
                f.known = true;
                f.price = static_cast<qint16>(price);
                f.onBoard = row.integer(Payment, 0) == 0;
            },
            m_hasRules);
    }

    // Adds up the rows for each known fare without reading their price. It runs after
    // readAttributes, which fills the index when there are no rules.
    void readRiderCategories(const Feed &feed)
    {
        enum { FareId };
        feed.read(
            QStringLiteral("fare_rider_categories.txt"), {{"fare_id", true}},
            [&](const Row &row) {
                const auto it = m_fareIndex.constFind(row.field(FareId));
                if (it != m_fareIndex.cend())
                    ++m_fares[static_cast<size_t>(*it)].otherRiders;
            },
            false);
    }

    QByteArray m_routeId;
    std::set<QByteArray> m_zones;
    std::vector<Fare> m_fares;
    QHash<QByteArray, int> m_fareIndex;
    std::map<QByteArray, qint64> m_firstUse;
    // Rules without contains_id, by origin and destination; an empty part of the key fits any
    // zone.
    std::map<std::pair<QByteArray, QByteArray>, std::vector<int>> m_rules;
    std::vector<ContainsGroup> m_groups;
    // The fares of the route's rules, or all fares without fare_rules.txt; used as candidates as
    // they stand when the route is flat.
    std::set<int> m_routeFares;
    bool m_allWithoutZones = true;
    bool m_hasRules = true;
    bool m_flat = false;
};

} // namespace

void forEachRoute(const Feed &feed, const std::function<void(const RouteSummary &)> &handler)
{
    FeedIndex index;
    readRoutes(feed, index, {});
    readStops(feed, index);
    readTrips(feed, index);
    readStopTimes(feed, index, false);
    const std::vector<std::vector<int>> byRoute = tripsByRoute(index);
    for (size_t r = 0; r < index.routes.size(); ++r) {
        RouteSummary s;
        s.routeId = QString::fromUtf8(index.routes[r].id);
        s.shortName = index.routes[r].shortName;
        s.longName = index.routes[r].longName;
        std::vector<int> firstTrips;
        s.patterns = patternsOf(index, byRoute[r], firstTrips);
        handler(s);
    }
}

std::vector<RouteSummary> listRoutes(const Feed &feed)
{
    std::vector<RouteSummary> result;
    forEachRoute(feed, [&](const RouteSummary &s) { result.push_back(s); });
    return result;
}

namespace {

// Phase 1: the tables of stops and trips, read for the one route.
FeedIndex readIndex(const Feed &feed, const QString &routeId)
{
    // An empty id would read every route and take the first.
    if (routeId.isEmpty())
        throw Refusal(QStringLiteral("系統 (route_id) が空です"));
    FeedIndex index;
    readRoutes(feed, index, routeId);
    if (index.routes.empty())
        throw Refusal(QStringLiteral("系統 %1 は routes.txt にありません").arg(routeId));
    readStops(feed, index);
    readTrips(feed, index);
    readStopTimes(feed, index, true);
    return index;
}

// Phase 2: the trip whose stops make the route, chosen by its pattern or by its id; the pattern's
// number goes into result.
const Trip &chooseTrip(const FeedIndex &index, const ImportOptions &options, ImportResult &result)
{
    std::vector<int> firstTrips;
    const std::vector<Pattern> patterns = patternsOf(index, tripsByRoute(index).front(), firstTrips);
    if (patterns.empty())
        throw Refusal(QStringLiteral("系統 %1 には停留所のある便がありません").arg(options.routeId));
    const Trip *trip = nullptr;
    if (!options.tripId.isEmpty()) {
        const auto t = index.tripIndex.constFind(options.tripId.toUtf8());
        if (t == index.tripIndex.cend())
            throw Refusal(
                QStringLiteral("便 %1 は系統 %2 の便ではありません").arg(options.tripId, options.routeId));
        trip = &index.trips[static_cast<size_t>(*t)];
        if (trip->times.empty())
            throw Refusal(QStringLiteral("便 %1 には停留所がありません").arg(options.tripId));
        for (size_t k = 0; k < patterns.size(); ++k) {
            const Trip &first = index.trips[static_cast<size_t>(firstTrips[k])];
            if (first.times.size() == trip->times.size() &&
                std::equal(first.times.begin(), first.times.end(), trip->times.begin(),
                           [](const StopTime &a, const StopTime &b) { return a.stop == b.stop; }))
                result.patternNumber = patterns[k].number;
        }
    } else {
        if (options.pattern < 1 || options.pattern > static_cast<int>(patterns.size()))
            throw Refusal(QStringLiteral("系統 %1 のパターンは 1～%2 です（%3 はありません）")
                              .arg(options.routeId)
                              .arg(patterns.size())
                              .arg(options.pattern));
        const size_t k = static_cast<size_t>(options.pattern - 1);
        trip = &index.trips[static_cast<size_t>(firstTrips[k])];
        result.patternNumber = patterns[k].number;
    }
    const int n = static_cast<int>(trip->times.size());
    if (n > route::kMaxStops)
        throw Refusal(QStringLiteral("停留所が %1 あります。運賃データは %2 停留所までです")
                          .arg(n)
                          .arg(route::kMaxStops));
    if (n < 2)
        throw Refusal(QStringLiteral("停留所が 1 つしかありません"));
    return *trip;
}

// The stops of the chosen trip as the route sees them.
struct TripStops {
    const FeedIndex &index;
    TripTimes times;
    bool keepPoleNames = false;

    int size() const { return static_cast<int>(times.size()); }
    const StopRow &pole(int i) const
    {
        return index.stops[static_cast<size_t>(times[static_cast<size_t>(i)].stop)];
    }
    const StopRow &shown(int i) const { return index.shown(times[static_cast<size_t>(i)].stop); }
    const QByteArray &zone(int i) const { return pole(i).zone; }
    // The name shown and spoken: without its pole designation unless those are kept.
    QString name(int i) const { return keepPoleNames ? shown(i).name : withoutPole(shown(i).name); }
};

// A ticket number: the stop that issues it and that stop's zone.
struct Ticket {
    int firstStop;
    QByteArray zone;
};

struct Tickets {
    std::vector<Ticket> issued; // number k is issued[k - 1]
    std::vector<int> at;        // each stop's ticket number
};

// Phase 3: ticket numbers. A boarding stop in another zone than the last number's starts a new
// number (every boarding stop with ticketPerStop).
Tickets numberTickets(const TripStops &stops, bool ticketPerStop)
{
    Tickets tickets;
    tickets.at.resize(static_cast<size_t>(stops.size()), 0);
    for (int i = 0; i < stops.size(); ++i) {
        const bool boarding = stops.times[static_cast<size_t>(i)].pickup != 1;
        if (boarding &&
            (tickets.issued.empty() || ticketPerStop || stops.zone(i) != tickets.issued.back().zone))
            tickets.issued.push_back({i, stops.zone(i)});
        tickets.at[static_cast<size_t>(i)] = qMax<int>(1, static_cast<int>(tickets.issued.size()));
    }
    if (tickets.issued.size() > static_cast<size_t>(kMaxTickets))
        throw Refusal(QStringLiteral("整理券番号が %1 になります。運賃データは %2 番までです")
                          .arg(tickets.issued.size())
                          .arg(kMaxTickets));
    return tickets;
}

QString routeNameField(const RouteRow &route)
{
    return route.shortName.isEmpty() ? QStringLiteral("route_long_name") : QStringLiteral("route_short_name");
}

// Phase 4: the readings of the names the announcements speak.
Readings readReadings(const Feed &feed, const TripStops &stops, const Trip &trip, const RouteRow &route,
                      const ImportResult &result)
{
    Readings readings;
    for (int i = 0; i < stops.size(); ++i) {
        const StopRow &shown = stops.shown(i);
        readings.wantText(shown.name);
        readings.wantText(stops.name(i));
        readings.wantRecord(QStringLiteral("stops"), QStringLiteral("stop_name"), shown.id);
    }
    readings.wantText(result.headsign);
    readings.wantRecord(QStringLiteral("trips"), QStringLiteral("trip_headsign"), trip.id);
    readings.wantText(result.routeName);
    readings.wantText(routeAsSaid(route.shortName, route.longName));
    readings.wantText(withoutTimetableWords(route.shortName, false));
    readings.wantText(withoutTimetableWords(route.longName, true));
    readings.wantRecord(QStringLiteral("routes"), routeNameField(route), route.id);
    readings.read(feed);
    return readings;
}

// Phase 5: the names shown, and the fares of each stop from each ticket number issued before it.
void fillStops(const Feed &feed, const TripStops &stops, const Tickets &tickets, const RouteRow &route,
               ImportResult &result)
{
    const int n = stops.size();
    std::set<QByteArray> zones;
    for (int i = 0; i < n; ++i)
        zones.insert(stops.zone(i));
    FareBook book(route.id, zones);
    book.read(feed, result.warnings);
    result.flatFare = book.flat();

    result.stops.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const QString name = forCp932(stops.name(i), QStringLiteral("停留所 %1 の名前").arg(i + 1), result);
        result.stopNames << name;
        route::FileStop &stop = result.stops[static_cast<size_t>(i)];
        stop.nameBytes = platform::toCp932(name);
        const int number = tickets.at[static_cast<size_t>(i)];
        stop.ticketNumber = static_cast<qint16>(number);
        for (int k = 1; k <= number && k <= static_cast<int>(tickets.issued.size()); ++k) {
            const Ticket &ticket = tickets.issued[static_cast<size_t>(k - 1)];
            if (ticket.firstStop > i)
                continue;
            std::set<QByteArray> ride;
            if (book.hasContains())
                for (int j = ticket.firstStop; j <= i; ++j)
                    ride.insert(stops.zone(j));
            const FareBook::Choice c = book.choose(ticket.zone, stops.zone(i), ride);
            if (c.candidates > 1)
                ++result.ambiguousPairs;
            if (c.found) {
                stop.columns[static_cast<size_t>(k)] = c.price;
                ++result.filledPairs;
            } else if (ticket.firstStop == i) {
                ++result.boardingCells;
            } else {
                ++result.missingPairs;
                if (result.missingList.size() < kMissingListed)
                    result.missingList << QStringLiteral("整理券 %1（%2）→ 停留所 %3（%4）")
                                              .arg(k)
                                              .arg(result.stopNames.value(ticket.firstStop))
                                              .arg(i + 1)
                                              .arg(name);
            }
        }
    }
}

// What is spoken for stop i: the feed's reading when it has one (without the pole designation
// where the name shown lost its own), else the name shown.
QString stopSaid(const TripStops &stops, const Readings &readings, int i)
{
    const StopRow &shown = stops.shown(i);
    const QString name = stops.name(i);
    const QString full =
        readings.find(shown.name, QStringLiteral("stops"), QStringLiteral("stop_name"), shown.id);
    if (name == shown.name)
        return full.isEmpty() ? name : full;
    if (!full.isEmpty()) {
        const QString cut = readingWithoutPole(full);
        if (cut != full)
            return cut;
    }
    const QString own = readings.ofText(name);
    if (!own.isEmpty())
        return own;
    // A reading that names no pole is taken to be the reading of the name without it.
    return full.isEmpty() ? name : full;
}

// The route as the greeting says it, with the feed's reading where it reads the same words.
QString routeSaid(const RouteRow &route, const Readings &readings)
{
    const QString said = routeAsSaid(route.shortName, route.longName);
    if (said.isEmpty())
        return said;
    const bool byShort = !withoutTimetableWords(route.shortName, false).isEmpty();
    const QString name = byShort ? route.shortName : route.longName;
    const QString words = withoutTimetableWords(name, !byShort);
    const QString suffix = said.mid(words.size()); // 系統, when the greeting adds it
    // The reading of the whole name serves only when no word was left out of it.
    if (words == name) {
        const QString reading = readings.find(
            name, QStringLiteral("routes"),
            byShort ? QStringLiteral("route_short_name") : QStringLiteral("route_long_name"), route.id);
        if (!reading.isEmpty())
            return reading + suffix;
    }
    const QString reading = readings.ofText(words);
    return reading.isEmpty() ? said : reading + suffix;
}

// Phase 6: the announcements: the greeting, then each following stop, the last one as the terminal,
// in the sentence forms of the options.
void announce(const TripStops &stops, const Trip &trip, const RouteRow &route, const Readings &readings,
              const SentenceForms &forms, ImportResult &result)
{
    const int n = stops.size();
    SentenceValues values;
    values.route = routeSaid(route, readings);
    values.headsign = headsignAsSaid(result.headsign, readings.of(result.headsign, QStringLiteral("trips"),
                                                                  QStringLiteral("trip_headsign"), trip.id));
    std::vector<QString> sentences{fillForm(forms.greeting, values)};
    for (int i = 1; i < n; ++i) {
        values.stop = stopSaid(stops, readings, i);
        if (i == n - 1)
            sentences.push_back(fillForm(forms.terminal, values));
        else
            sentences.push_back(fillForm(forms.next, values) + fillForm(forms.after, values));
    }
    for (size_t s = 0; s < sentences.size(); ++s) {
        // The announcement reader ends a quoted sentence at the next double quote.
        QString text = sentences[s];
        if (text.contains(QLatin1Char('"'))) {
            noteReplacement(result, QStringLiteral("\""),
                            QStringLiteral("放送 %1（” にしました）").arg(s + 1));
            text.replace(QLatin1Char('"'), QChar(0x201D));
        }
        text = forCp932(text, QStringLiteral("放送 %1").arg(s + 1), result);
        result.announcements.append(
            {text, static_cast<qint16>(s == 0 ? 0 : 1), static_cast<qint16>(s == 0 ? 1 : 2)});
    }
}

// The stops whose pole designation was left out, for the summary.
void countShortened(const TripStops &stops, ImportResult &result)
{
    for (int i = 0; i < stops.size(); ++i) {
        const QString full = stops.shown(i).name;
        const QString name = stops.name(i);
        if (name == full)
            continue;
        ++result.shortenedNames;
        if (result.shortenedList.size() < kShortenedListed)
            result.shortenedList << QStringLiteral("%1 → %2").arg(full, name);
    }
}

} // namespace

ImportResult importRoute(const Feed &feed, const ImportOptions &options)
{
    const FeedIndex index = readIndex(feed, options.routeId);
    const RouteRow &route = index.routes.front();
    ImportResult result;
    result.routeId = options.routeId;
    result.routeName = route.shortName.isEmpty() ? route.longName : route.shortName;
    const Trip &trip = chooseTrip(index, options, result);
    result.tripId = QString::fromUtf8(trip.id);
    const TripStops stops{index, trip.times, options.keepPoleNames};
    result.headsign = headsignOf(index, trip, stops.name(stops.size() - 1));
    const Tickets tickets = numberTickets(stops, options.ticketPerStop);
    result.ticketCount = static_cast<int>(tickets.issued.size());
    const Readings readings = readReadings(feed, stops, trip, route, result);
    fillStops(feed, stops, tickets, route, result);
    countShortened(stops, result);
    for (const StopTime &st : trip.times)
        result.times.push_back({st.arrival, st.departure, st.line});
    announce(stops, trip, route, readings, options.forms, result);
    return result;
}

// Describes in words what better decides and what choose counts, so a change to either has to be
// made here too.
QString ambiguityRule()
{
    return QStringLiteral("大人運賃 (fare_attributes.txt の price。fare_rider_categories.txt "
                          "の他の区分の運賃は候補に数えるが選ばない) のうち、"
                          "車内で払う運賃 (payment_method 0) を先に、次に fare_id の中の日付 (yyyymmdd) "
                          "が新しいもの (日付のないものは最も古い)、"
                          "次に安いもの、最後に fare_id の文字順で先のもの");
}

} // namespace gtfs
