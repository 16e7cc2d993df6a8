// Importing from a large feed: 5,000 stops, 1,000,000 fare rules (about 60 MB of fare_rules.txt), as
// a folder and as a zip. Goals: one pattern imported in at most 3 s with a peak memory of at most
// 200 MB; the routes listed in at most 3 s; the import from the folder at most 15 times a plain
// `cat` of its tables (ImportOverCat: both timed in turn, the ratio of their medians in
// import_over_cat). The feed is generated once into the temporary folder.
//
//   bench_gtfs_import                       all benchmarks
//   bench_gtfs_import --benchmark_filter=Import/folder   one, for its own peak memory (peak_rss_MB)
//
// EveryLimit/*: a second feed at every limit of the reader (50,000 stops in 6 MiB, 10,000 routes in
// 4 MiB, 100,000 trips in 10 MiB all of one route, each its own pattern, 3,000,000 stop times with a
// 200-byte stop headsign on each trip's first stop, 50,000 fare rules of that route, 20,000 fares),
// listed and imported by a child `hy3`; peak_rss_MB is the child's (goal: well under 256 MB).

#include "gtfs/Feed.h"
#include "gtfs/Importer.h"
#include "gtfs/Names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

// Builds two synthetic transit feeds in the temporary folder and measures how fast, and with how
// much memory, they are read back. The first is listed and imported inside this process, and the
// results are checked against the constants its generator used, so those constants and the checks
// must change together. The second is handed to a child program, whose peak memory the kernel
// reports apart from this process's own. Each feed comes from a function that generates it on
// first use and remembers its path. A marker file written last lets later runs reuse the tables on
// disk.
extern char **environ;

namespace {

constexpr int kStops = 5000;
constexpr int kRouteStops = 100; // poles per route, each its own fare zone
// The trips of one direction share the same stop sequence, so a route has 20 trips but two
// patterns, which is what BM_ListRoutes checks.
constexpr int kTripsPerDirection = 10;
constexpr int kRules = 1000000;
const char kDone[] = "generated-2.ok"; // changes with the generator

// Writes through a buffer of about a megabyte.
class Writer {
public:
    explicit Writer(const QString &path)
        : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
    // Writes what is still buffered before m_file is destroyed and closed. A table is therefore
    // complete once its Writer goes out of scope, and for an unnamed Writer that is the end of the
    // statement.
    ~Writer() { flush(); }
    Writer &operator<<(const QByteArray &bytes)
    {
        m_buffer += bytes;
        // The size is tested after the append, so rows are never split between two writes and the
        // buffer can pass 1,048,576 bytes by the last piece added. This keeps the generator's own
        // memory small, which matters because it runs in the process whose peak is reported.
        if (m_buffer.size() > (1 << 20))
            flush();
        return *this;
    }
    void flush()
    {
        m_file.write(m_buffer);
        m_buffer.clear();
    }

private:
    QFile m_file;
    QByteArray m_buffer;
};

QByteArray stopId(int s)
{
    // Starting at 10000 keeps the number five digits wide for all 5,000 stops: stop 7 becomes
    // JP10007-pole01. The same text also serves as the stop's zone_id, so the fare rules can name
    // zones through this function.
    return "JP" + QByteArray::number(10000 + s) + "-pole01";
}

QByteArray routeId(int r)
{
    return "2" + QByteArray::number(1000 + r) + "0-0";
}

// The stop of position i along route r.
int routeStop(int r, int i)
{
    // Neighbouring routes share half their stops: route 0 has stops 0 to 99 and route 1 has 50 to
    // 149. The remainder wraps high routes round to the start, so route 100 begins at stop 0
    // again. Within a route the stops stay distinct as long as kRouteStops does not exceed kStops.
    return (r * 50 + i) % kStops;
}

int routeCount()
{
    // Ordered pairs of different stops: 100 * 99 = 9,900 rules for a full route.
    const int perRoute = kRouteStops * (kRouteStops - 1); // both directions
    // Rounds up so that the last, partly filled route is counted: (1,000,000 + 9,899) / 9,900
    // gives 102.
    return (kRules + perRoute - 1) / perRoute;
}

void generate(const QString &dir)
{
    QDir().mkpath(dir);
    const QDir d(dir);
    Writer(d.filePath("agency.txt")) << "agency_id,agency_name,agency_url,agency_timezone,agency_lang\n"
                                     << "1,大都市バス,http://example.jp/,Asia/Tokyo,ja\n";
    {
        Writer w(d.filePath("stops.txt"));
        w << "stop_id,stop_name,stop_desc,stop_lat,stop_lon,zone_id,location_type,parent_station\n";
        for (int s = 0; s < kStops; ++s)
            w << stopId(s) + ",第" + QByteArray::number(s) + "停留所前,," +
                     QByteArray::number(35 + s * 1e-5, 'f', 6) + "," +
                     QByteArray::number(139 + s * 1e-5, 'f', 6) + "," + stopId(s) + ",0,\n";
    }
    const int routes = routeCount();
    {
        // The inner blocks end each Writer's life, and so flush and close its table, before the
        // zip is made further down.
        Writer w(d.filePath("routes.txt"));
        w << "route_id,agency_id,route_short_name,route_long_name,route_type\n";
        for (int r = 0; r < routes; ++r)
            w << routeId(r) + ",1,都" + QByteArray::number(r) + ",第" + QByteArray::number(r) + "系統,3\n";
    }
    {
        Writer trips(d.filePath("trips.txt"));
        Writer times(d.filePath("stop_times.txt"));
        trips << "route_id,service_id,trip_id,trip_headsign,direction_id\n";
        times << "trip_id,arrival_time,departure_time,stop_id,stop_sequence,pickup_type,drop_off_type\n";
        for (int r = 0; r < routes; ++r)
            for (int way = 0; way < 2; ++way)
                for (int t = 0; t < kTripsPerDirection; ++t) {
                    const QByteArray trip =
                        routeId(r) + "-" + QByteArray::number(way) + "-" + QByteArray::number(t);
                    trips << routeId(r) + ",平日," + trip + ",終点行き," + QByteArray::number(way) + "\n";
                    for (int i = 0; i < kRouteStops; ++i) {
                        // Direction 1 visits the same poles in reverse, which gives the route its
                        // second pattern.
                        const int s = routeStop(r, way == 0 ? i : kRouteStops - 1 - i);
                        const QByteArray time =
                            QByteArray::number(6 + t) + ":" + QByteArray::number(10 + i % 50) + ":00";
                        times << trip + "," + time + "," + time + "," + stopId(s) + "," +
                                     QByteArray::number(i) + ",0,0\n";
                    }
                }
    }
    {
        Writer rules(d.filePath("fare_rules.txt"));
        rules << "fare_id,route_id,origin_id,destination_id,contains_id\n";
        int written = 0;
        // All three loops test the running total, so the table ends at exactly kRules rows. Routes
        // 0 to 100 receive their full 9,900 rules, 999,900 together, and route 101 receives the
        // last 100. The route the import benchmarks use must be one of the full ones, or
        // missingPairs would not be zero.
        for (int r = 0; r < routes && written < kRules; ++r)
            for (int a = 0; a < kRouteStops && written < kRules; ++a)
                for (int b = 0; b < kRouteStops && written < kRules; ++b) {
                    if (a == b)
                        continue;
                    // The fare rises by 10 for every four stops of distance, by integer division:
                    // 3 stops apart cost 180, 4 cost 190, and the longest distance of 99 gives 99
                    // / 4 = 24, so 420. Both directions of a pair cost the same.
                    const int price = 180 + 10 * (std::abs(a - b) / 4);
                    rules << "FA_ADULT_" + QByteArray::number(price) + "_20191001," + routeId(r) + "," +
                                 stopId(routeStop(r, a)) + "," + stopId(routeStop(r, b)) + ",\n";
                    ++written;
                }
    }
    {
        Writer w(d.filePath("fare_attributes.txt"));
        w << "fare_id,price,currency_type,payment_method,transfers,transfer_duration\n";
        // The bound is derived from kRouteStops so that each price used in the rules has its row:
        // it runs to 430, and the highest price used is 420.
        for (int price = 180; price <= 180 + 10 * (kRouteStops / 4); price += 10)
            w << "FA_ADULT_" + QByteArray::number(price) + "_20191001," + QByteArray::number(price) +
                     ",JPY,0,0,\n";
    }
    // The translated text has to match a generated stop_name exactly; this is the name of stop 1.
    Writer(d.filePath("translations.txt"))
        << "trans_id,lang,translation\n第1停留所前,ja-Hrkt,だいいちていりゅうじょまえ\n";

    // The same tables in a zip, inside one sub-folder as some operators publish them.
    int error = 0;
    // The archive lies beside the folder, not in it, so the listing of the folder's files below
    // does not pick it up. ZIP_TRUNCATE discards the entries of an archive left by an earlier
    // generation.
    zip_t *zip = zip_open(QFile::encodeName(d.filePath("../miratos-bench-feed.zip")).constData(),
                          ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip) {
        zip_dir_add(zip, "feed", ZIP_FL_ENC_UTF_8);
        for (const QString &name : d.entryList(QDir::Files)) {
            zip_source_t *source =
                zip_source_file(zip, QFile::encodeName(d.filePath(name)).constData(), 0, -1);
            zip_file_add(zip, ("feed/" + name).toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        }
        // libzip reads the source files during this call, not when they are added, so the tables
        // must already be flushed and closed here.
        zip_close(zip);
    }
    // Written after everything else: a generation that was interrupted leaves no marker, and the
    // next run starts over.
    Writer(d.filePath(kDone)) << "ok\n";
}

QString feedFolder()
{
    // The static makes the check and any generation happen once per process, on the first call;
    // the marker carries the result over to later processes.
    static const QString dir = [] {
        const QString path = QDir::temp().filePath(QStringLiteral("miratos-bench-feed"));
        if (!QFileInfo::exists(QDir(path).filePath(kDone)))
            generate(path);
        return path;
    }();
    return dir;
}

QString feedZip()
{
    // Goes through feedFolder() so that the archive has been generated before its path is used.
    return QDir(feedFolder()).filePath(QStringLiteral("../miratos-bench-feed.zip"));
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB. It is the highest value since the process began and never
    // falls, so it also includes benchmarks that ran earlier and a generation done in this run.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void importFrom(benchmark::State &state, const QString &path)
{
    gtfs::ImportOptions options;
    // Route 50 has its complete set of rules, so a correct import finds a fare for every pair of
    // its 100 stops.
    options.routeId = QString::fromLatin1(routeId(50));
    options.pattern = 1;
    for (auto _ : state) {
        // The feed is opened anew in each iteration, so the time covers reading the tables as well
        // as the import.
        const gtfs::Feed feed(path);
        const gtfs::ImportResult r = gtfs::importRoute(feed, options);
        if (r.stops.size() != static_cast<size_t>(kRouteStops) || r.missingPairs != 0)
            state.SkipWithError("wrong import");
        benchmark::DoNotOptimize(r.stops.data());
    }
    state.counters["fare_rules_MB"] =
        static_cast<double>(QFileInfo(QDir(feedFolder()).filePath("fare_rules.txt")).size()) / 1e6;
    state.counters["peak_rss_MB"] = peakRssMb();
}

void BM_ImportFolder(benchmark::State &state)
{
    importFrom(state, feedFolder());
}
BENCHMARK(BM_ImportFolder)->Name("Import/folder")->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportZip(benchmark::State &state)
{
    // Fetched before the timed loop starts, so a first-time generation is not measured.
    const QString zip = feedZip();
    importFrom(state, zip);
}
BENCHMARK(BM_ImportZip)->Name("Import/zip")->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ListRoutes(benchmark::State &state)
{
    const QString dir = feedFolder();
    for (auto _ : state) {
        const gtfs::Feed feed(dir);
        const std::vector<gtfs::RouteSummary> routes = gtfs::listRoutes(feed);
        // Expects 102 routes, and two patterns for the first one, one per direction.
        if (routes.size() != static_cast<size_t>(routeCount()) || routes[0].patterns.size() != 2)
            state.SkipWithError("wrong listing");
        benchmark::DoNotOptimize(routes.data());
    }
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_ListRoutes)->Name("ListRoutes/folder")->Unit(benchmark::kMillisecond)->Iterations(3);

// Runs `cat` over the feed's tables into /dev/null; its wall time in seconds.
double catTables()
{
    const QDir dir(feedFolder());
    std::vector<QByteArray> storage{"/bin/cat"};
    // The name filter leaves out the marker file, which does not end in .txt.
    for (const QString &name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files))
        storage.push_back(QFile::encodeName(dir.filePath(name)));
    // These pointers borrow the bytes held in storage, which must stay alive and unchanged until
    // the process has been spawned. The list has to end with a null pointer.
    std::vector<char *> argv;
    for (QByteArray &a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    // Stays -1 when the spawn fails, so that case and a cat that ends with an error both return
    // -1.
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    return status == 0 ? std::chrono::duration<double>(end - start).count() : -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // Takes the middle element of the sorted copy, the 8th of 15. With an even count it is the
    // upper of the two middle ones, and an empty list gives 0.
    return v.empty() ? 0 : v[v.size() / 2];
}

// The import from the folder and a `cat` of its tables, one after the other in each iteration.
void BM_ImportOverCat(benchmark::State &state)
{
    gtfs::ImportOptions options;
    options.routeId = QString::fromLatin1(routeId(50));
    options.pattern = 1;
    const QString dir = feedFolder();
    std::vector<double> imports, cats;
    for (auto _ : state) {
        // Running cat right before each import lets slow phases of the machine fall on both sides
        // of the ratio. It also brings the tables into the page cache just before the import reads
        // them.
        const double cat = catTables();
        if (cat < 0)
            state.SkipWithError("cat failed");
        const auto start = std::chrono::steady_clock::now();
        const gtfs::Feed feed(dir);
        const gtfs::ImportResult r = gtfs::importRoute(feed, options);
        benchmark::DoNotOptimize(r.stops.data());
        const auto end = std::chrono::steady_clock::now();
        cats.push_back(cat);
        imports.push_back(std::chrono::duration<double>(end - start).count());
    }
    // The benchmark's own time covers cat and import together, so the separate figures are
    // reported through these counters.
    state.counters["cat_ms"] = median(cats) * 1e3;
    state.counters["import_ms"] = median(imports) * 1e3;
    state.counters["import_over_cat"] = median(imports) / median(cats);
}
BENCHMARK(BM_ImportOverCat)->Name("ImportOverCat/folder")->Unit(benchmark::kMillisecond)->Iterations(15);

// The feed at every limit (about 180 MB of tables), generated once.
QString everyLimitFeed()
{
    static const QString dir = [] {
        const QString path = QDir::temp().filePath(QStringLiteral("miratos-bench-limits"));
        // Give this marker a new name whenever the generator below changes, otherwise a feed
        // already on disk is used again.
        const char done[] = "generated-1.ok";
        if (QFileInfo::exists(QDir(path).filePath(done)))
            return path;
        QDir().mkpath(path);
        const QDir d(path);
        // Fills text up to size bytes and leaves longer text alone. The x's follow the number, so
        // padded values stay distinct: N1x... differs from N10x....
        auto padded = [](QByteArray text, int size) {
            if (text.size() < size)
                text += QByteArray(size - text.size(), 'x');
            return text;
        };
        // Fixed-width identifiers, such as S0000042 for ('S', 42, 7), keep the row lengths
        // predictable.
        auto id = [](char prefix, int n, int digits) {
            return prefix + QByteArray::number(n).rightJustified(digits, '0');
        };
        constexpr int kLimitStops = 50000, kLimitRoutes = 10000, kLimitTrips = 100000, kLimitPerTrip = 30;
        {
            Writer w(d.filePath("stops.txt"));
            w << "stop_id,stop_name,zone_id,location_type,parent_station\n";
            for (int s = 0; s < kLimitStops; ++s)
                w << id('S', s, 7) + "," + padded("N" + QByteArray::number(s), 88) + "," + id('Z', s, 7) +
                         ",0," + id('S', s, 7) + "\n";
        }
        {
            Writer w(d.filePath("routes.txt"));
            w << "route_id,route_short_name,route_long_name\n";
            // Each row is 410 bytes, so 10,000 of them make 4,100,000 bytes, just below 4 MiB
            // (4,194,304). The widths 88 and 79 in the stops and trips tables bring those just
            // below 6 and 10 MiB in the same way.
            for (int r = 0; r < kLimitRoutes; ++r)
                w << id('R', r, 6) + "," + padded("s" + QByteArray::number(r), 200) + "," +
                         padded("l" + QByteArray::number(r), 200) + "\n";
        }
        // The stop of position k of trip t: every trip its own sequence of stops.
        auto stopOf = [](int t, int k) {
            // The first stop repeats after 50,000 trips, and the later ones tell such trips apart:
            // trips 0 and 50000 both begin at stop 0, but at k = 1 they go to 1009 and 1182. The
            // largest product, 29 * 29 * 99,999, is about 84 million and fits an int.
            return k == 0 ? t % kLimitStops : (t * 7 + k * 1009 + (k * k * t) % 977) % kLimitStops;
        };
        {
            Writer trips(d.filePath("trips.txt"));
            Writer times(d.filePath("stop_times.txt"));
            trips << "route_id,trip_id,direction_id,trip_headsign\n";
            times << "trip_id,stop_id,stop_sequence,pickup_type,stop_headsign,arrival_time,departure_time\n";
            for (int t = 0; t < kLimitTrips; ++t) {
                // Every trip belongs to R000000, so a single route carries all the patterns; the
                // other routes have none.
                trips << "R000000," + id('T', t, 9) + "," + QByteArray::number(t % 2) + "," +
                             padded("h" + QByteArray::number(t), 79) + "\n";
                for (int k = 0; k < kLimitPerTrip; ++k) {
                    const QByteArray time = QByteArray::number(6 + k % 12).rightJustified(2, '0') + ":" +
                                            QByteArray::number(k % 60).rightJustified(2, '0');
                    times << id('T', t, 9) + "," + id('S', stopOf(t, k), 7) + "," + QByteArray::number(k) +
                                 ",0," + (k == 0 ? padded("fh" + QByteArray::number(t), 200) : QByteArray()) +
                                 "," + time + ":00," + time + ":30\n";
                }
            }
        }
        {
            Writer w(d.filePath("fare_rules.txt"));
            w << "fare_id,route_id,origin_id,destination_id,contains_id\n";
            // Origin and destination are both taken from trip 0's stops. The 30 * 30 = 900 zone
            // pairs therefore repeat about 55 times, each time under another fare id.
            for (int i = 0; i < 50000; ++i)
                w << padded("F" + QByteArray::number(i), 190) + ",R000000," +
                         id('Z', stopOf(0, i % kLimitPerTrip), 7) + "," +
                         id('Z', stopOf(0, (i / kLimitPerTrip) % kLimitPerTrip), 7) + ",\n";
        }
        {
            Writer w(d.filePath("fare_attributes.txt"));
            w << "fare_id,price,payment_method\n";
            for (int i = 0; i < 20000; ++i)
                w << padded("F" + QByteArray::number(i), 190) + "," + QByteArray::number(100 + i % 500) +
                         ",0\n";
        }
        Writer(d.filePath("agency.txt")) << "agency_id,agency_name\n1,a\n";
        Writer(d.filePath(done)) << "ok\n";
        return path;
    }();
    return dir;
}

// Runs hy3 with args, its output into /dev/null; its peak resident size in MB, or -1 when it fails.
double childPeakMb(const std::vector<QByteArray> &args)
{
    std::vector<QByteArray> storage{QByteArrayLiteral(MIRATOS_BINARY_DIR "/bin/hy3")};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (QByteArray &a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int status = -1;
    rusage usage{};
    // wait4 returns the usage of this one child, so the memory this process used to generate the
    // feed is not counted. If the spawn fails, status stays -1, which WIFEXITED does not accept as
    // a normal exit, and the result is -1.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        wait4(pid, &status, 0, &usage);
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? static_cast<double>(usage.ru_maxrss) / 1024.0 : -1;
}

void everyLimit(benchmark::State &state, const std::vector<QByteArray> &command)
{
    std::vector<QByteArray> args = command;
    // The feed path goes in after the two command words and before any options, as in gtfs routes
    // FEED --json, so command must hold at least two entries. Fetching it here also keeps
    // generation out of the timed loop.
    args.insert(args.begin() + 2, QFile::encodeName(everyLimitFeed()));
    double peak = 0;
    for (auto _ : state) {
        const double mb = childPeakMb(args);
        if (mb < 0)
            state.SkipWithError("hy3 failed");
        peak = std::max(peak, mb);
    }
    state.counters["peak_rss_MB"] = peak;
}

void BM_EveryLimitRoutes(benchmark::State &state)
{
    everyLimit(state, {"gtfs", "routes"});
}
BENCHMARK(BM_EveryLimitRoutes)->Name("EveryLimit/routes")->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EveryLimitJson(benchmark::State &state)
{
    everyLimit(state, {"gtfs", "routes", "--json"});
}
BENCHMARK(BM_EveryLimitJson)->Name("EveryLimit/routes_json")->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EveryLimitImport(benchmark::State &state)
{
    // Kept as encoded bytes because it is passed on as a command-line argument; it is turned back
    // into a QString to create the folder.
    const QByteArray out =
        QFile::encodeName(QDir::temp().filePath(QStringLiteral("miratos-bench-limits-out")));
    QDir().mkpath(QString::fromLocal8Bit(out));
    everyLimit(state, {"gtfs", "import", "--route", "R000000", "--pattern", "1", "--number", "7", "-o", out,
                       "--force"});
}
BENCHMARK(BM_EveryLimitImport)->Name("EveryLimit/import")->Unit(benchmark::kMillisecond)->Iterations(1);

// A name of 32,000 characters outside code page 932, made fit for a route file: one pass.
void BM_ReplaceCp932(benchmark::State &state)
{
    QString name;
    // Runs through 64 Hangul syllables, U+D55C to U+D59B, 500 times each. Code page 932 has no
    // Hangul, so every character needs replacing.
    for (int i = 0; i < 32000; ++i)
        name += QChar(0xD55C + i % 64);
    for (auto _ : state) {
        // A new result for each pass, so the expected count is that of one call. The check expects
        // all 32,000 replacements to be counted while the list of them stops at
        // kReplacementsListed.
        gtfs::ImportResult result;
        const QString fit = gtfs::forCp932(name, QStringLiteral("停留所 1 の名前"), result);
        if (result.replacedCount != 32000 || result.replacements.size() != gtfs::kReplacementsListed)
            state.SkipWithError("wrong replacement");
        benchmark::DoNotOptimize(fit.constData());
    }
}
BENCHMARK(BM_ReplaceCp932)->Name("ReplaceCp932/32000")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
