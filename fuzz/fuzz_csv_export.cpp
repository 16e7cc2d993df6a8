// Feeds arbitrary bytes to the route tool's CSV export as a route file, as "hy3 export" reads
// one. Importing the CSV must give the same stops back whenever the route is one the importer
// takes: 1 to 301 stops, every name valid code page 932.

#include "FuzzSupport.h"

#include "hy3/RouteCsv.h"
#include "route/RouteData.h"
#include "route/RouteFile.h"

#include <cstdint>

using fuzzsupport::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const route::FileImage image = route::inspectRouteBytes(fuzzsupport::bytesOf(data, size));
    const std::vector<int> inexact = hy3::inexactNames(image.stops);
    for (size_t i = 1; i < inexact.size(); ++i)
        require(inexact[i - 1] < inexact[i]);
    for (const int n : inexact)
        require(n >= 1 && static_cast<size_t>(n) <= image.stops.size());

    const bool withBom = size % 2 == 1;
    const QByteArray csv = hy3::exportRouteCsv(image.stops, withBom);
    // The header row, then one row per stop.
    require(csv.count('\n') >= static_cast<qsizetype>(image.stops.size()) + 1);

    const hy3::CsvImport back = hy3::importRouteCsv(csv);
    const bool countFits =
        !image.stops.empty() && image.stops.size() <= static_cast<size_t>(route::kMaxStops);
    if (!countFits)
        require(!back.ok());
    else if (inexact.empty())
        require(back.ok() && back.stops == image.stops);
    // A name that is not valid code page 932 may come back changed or be refused, never crash.
    return 0;
}
