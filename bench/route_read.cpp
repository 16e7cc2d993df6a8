// Reading a full route (301 stops, 20-byte names, about 98 KB) from memory into the route table.

#include "platform/Cp932.h"
#include "route/RouteData.h"
#include "route/RouteFile.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

QByteArray fullRoute()
{
    std::vector<route::FileStop> stops(route::kMaxStops);
    for (int e = 1; e <= route::kMaxStops; ++e) {
        // Stops are numbered from 1 but the vector starts at 0, so stop e sits at index e - 1.
        route::FileStop &s = stops[static_cast<size_t>(e - 1)];
        // Ten double-byte characters: 20 bytes.
        s.nameBytes = platform::toCp932(QStringLiteral("県立総合医療センター%1").arg(e % 10).left(10));
        s.ticketNumber = static_cast<qint16>(e);
        // Columns are filled from 1. Fares run from 180 to 470: e + k = 2 gives 200, e + k = 29
        // gives 470, and e + k = 30 starts again at 180.
        for (int k = 1; k <= route::kFileColumns; ++k)
            s.columns[static_cast<size_t>(k)] = static_cast<qint16>(180 + 10 * ((e + k) % 30));
    }
    return route::writeRouteBytes(stops);
}

// The bytes are built before the loop and are not timed. One routeState serves all passes, so each
// pass adopts its route over the one before and hands readRoute() the section number held at that
// moment.
void BM_ReadFullRoute(benchmark::State &state)
{
    const QByteArray bytes = fullRoute();
    route::RouteState routeState;
    for (auto _ : state) {
        route::ReadOutcome outcome = route::readRoute(bytes, routeState.SectionNumber);
        if (outcome.kind != route::ReadOutcome::Read)
            state.SkipWithError("route not read");
        routeState.adopt(outcome);
        benchmark::DoNotOptimize(routeState.table[301].Columns[150]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

} // namespace

BENCHMARK(BM_ReadFullRoute)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
