// Feeds arbitrary text to the transit feed importer as the tables of a feed folder. The input holds
// the tables one after the other, each after a line "== <table name>" (only the names below; any
// other section is left out). Every route's first patterns are imported as "hy3 gtfs import" does;
// what comes out must be a route file the route reader starts and an announcement file the
// announcement reader reads back line for line. Each table is also read split in place and through
// libcsv alone: both must give the same rows and the same error.

#include "FuzzSupport.h"

#include "gtfs/Feed.h"
#include "gtfs/Importer.h"
#include "gtfs/Table.h"
#include "platform/Cp932.h"
#include "route/RouteData.h"
#include "route/RouteFile.h"
#include "tapefile/TapeFile.h"

#include <QDir>
#include <QFile>

#include <cstdint>

using fuzzsupport::require;

namespace {

const QStringList &tableNames()
{
    static const QStringList names = {
        QStringLiteral("agency.txt"),          QStringLiteral("stops.txt"),
        QStringLiteral("routes.txt"),          QStringLiteral("trips.txt"),
        QStringLiteral("stop_times.txt"),      QStringLiteral("calendar.txt"),
        QStringLiteral("fare_attributes.txt"), QStringLiteral("fare_rules.txt"),
        QStringLiteral("translations.txt"),    QStringLiteral("fare_rider_categories.txt"),
        QStringLiteral("routes_jp.txt"),       QStringLiteral("agency_jp.txt")};
    return names;
}

// The rows (line and fields) of a table, or its error, read one way or the other.
template <typename Read> QByteArrayList readAll(Read read, const QByteArray &table)
{
    static const std::vector<gtfs::Column> columns{{"stop_id", false},
                                                   {"stop_name", false},
                                                   {"route_id", false},
                                                   {"trip_id", false},
                                                   {"fare_id", false}};
    const gtfs::RowFilter filter{2, [](QByteArrayView route) { return route.size() % 3 != 1; }};
    gtfs::Limits limits;
    limits.rows = 50;
    limits.rowBytes = 512;
    limits.fields = 20;
    QByteArrayList rows;
    try {
        read(
            QStringLiteral("t.txt"), table, columns,
            [&](const gtfs::Row &row) {
                QByteArray r = QByteArray::number(row.line());
                for (size_t w = 0; w < columns.size(); ++w) {
                    require(QByteArrayView(row.field(w)) == row.view(w));
                    r += '\x1f' + row.field(w);
                }
                rows << r;
            },
            limits, filter);
    } catch (const gtfs::FeedError &e) {
        rows << e.text().toUtf8();
    }
    return rows;
}

void checkSameReading(const QByteArray &table)
{
    const QByteArrayList fast =
        readAll([](const QString &f, const QByteArray &b, const std::vector<gtfs::Column> &c,
                   const gtfs::RowHandler &h, const gtfs::Limits &l,
                   const gtfs::RowFilter &r) { gtfs::readTableBytes(f, b, c, h, l, r); },
                table);
    const QByteArrayList reference =
        readAll([](const QString &f, const QByteArray &b, const std::vector<gtfs::Column> &c,
                   const gtfs::RowHandler &h, const gtfs::Limits &l,
                   const gtfs::RowFilter &r) { gtfs::readTableThroughLibcsvForTesting(f, b, c, h, l, r); },
                table);
    require(fast == reference);
}

// Writes the input's tables into folder, and removes those of the last input.
void writeFeed(const QString &folder, const QByteArray &input)
{
    for (const QString &name : tableNames())
        QFile::remove(folder + QLatin1Char('/') + name);
    QString table;
    QByteArray content;
    const auto flush = [&] {
        checkSameReading(content);
        if (tableNames().contains(table))
            fuzzsupport::writeFile(folder + QLatin1Char('/') + table, content);
        content.clear();
    };
    for (const QByteArray &line : input.split('\n')) {
        if (line.startsWith("== ")) {
            flush();
            table = QString::fromUtf8(line.mid(3)).trimmed();
        } else {
            content += line + '\n';
        }
    }
    flush();
}

void checkImport(const gtfs::ImportResult &result)
{
    const size_t n = result.stops.size();
    require(n >= 2 && n <= static_cast<size_t>(route::kMaxStops));
    require(result.stopNames.size() == static_cast<qsizetype>(n));
    require(result.times.size() == n);
    // The greeting and one announcement for each stop after the first.
    require(result.announcements.size() == static_cast<qsizetype>(n));
    require(result.shortenedNames >= 0 && result.shortenedNames <= static_cast<int>(n));
    require(result.ticketCount >= 1 && result.ticketCount <= route::kColumnCount);
    require(result.filledPairs >= 0 && result.missingPairs >= 0 && result.ambiguousPairs >= 0);
    for (const route::FileStop &stop : result.stops) {
        require(stop.ticketNumber >= 1 && stop.ticketNumber <= result.ticketCount);
        // Names are code page 932 the board shows as they are.
        require(platform::toCp932(platform::fromCp932(stop.nameBytes)) == stop.nameBytes);
    }

    // The route file starts at its first section and holds these stops.
    const QByteArray routeBytes = route::writeRouteBytes(result.stops);
    const route::ReadOutcome outcome = route::readRoute(routeBytes, 1);
    require(outcome.kind == route::ReadOutcome::Read);
    require(outcome.stopCount == static_cast<qint16>(n));

    // The announcement file reads back one line per announcement, unchanged.
    const tapefile::ReadResult tape = tapefile::read(tapefile::write(result.announcements));
    require(tape.ok);
    require(tape.lines.size() == static_cast<qsizetype>(result.announcements.size()));
    for (qsizetype i = 0; i < tape.lines.size(); ++i) {
        const TapeLine &a = result.announcements[i];
        require(tape.lines[i].Text == platform::fromCp932(platform::toCp932(a.Text)));
        require(tape.lines[i].StepFlag == a.StepFlag && tape.lines[i].SoundFlag == a.SoundFlag);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString folder = [] {
        const QString f = fuzzsupport::scratchFolder() + QStringLiteral("/feed");
        require(QDir().mkpath(f));
        return f;
    }();
    writeFeed(folder, fuzzsupport::bytesOf(data, size));
    try {
        const gtfs::Feed feed(folder);
        const std::vector<gtfs::RouteSummary> routes = gtfs::listRoutes(feed);
        for (size_t r = 0; r < routes.size() && r < 2; ++r) {
            const gtfs::RouteSummary &summary = routes[r];
            for (size_t p = 0; p < summary.patterns.size() && p < 2; ++p) {
                require(summary.patterns[p].number == static_cast<int>(p) + 1);
                gtfs::ImportOptions options;
                options.routeId = summary.routeId;
                options.pattern = summary.patterns[p].number;
                options.ticketPerStop = size % 2 == 1;
                options.keepPoleNames = size % 3 == 0;
                try {
                    checkImport(gtfs::importRoute(feed, options));
                } catch (const gtfs::Refusal &refusal) {
                    require(!refusal.message().isEmpty());
                }
            }
        }
    } catch (const gtfs::FeedError &error) {
        require(!error.file().isEmpty() && !error.message().isEmpty());
    } catch (const gtfs::Refusal &refusal) {
        require(!refusal.message().isEmpty());
    }
    return 0;
}
