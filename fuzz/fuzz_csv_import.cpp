// Feeds arbitrary bytes to the route tool's CSV import. Whatever it accepts must survive the way
// "hy3 import" goes on: into route file bytes and back, and out as CSV and in again unchanged.

#include "FuzzSupport.h"

#include "hy3/RouteCsv.h"
#include "platform/Failure.h"
#include "route/RouteData.h"
#include "route/RouteFile.h"

#include <cstdint>

using fuzzsupport::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const hy3::CsvImport csv = hy3::importRouteCsv(fuzzsupport::bytesOf(data, size));
    for (const hy3::CsvProblem &problem : csv.problems) {
        require(problem.line >= 1 && problem.column >= 1 && !problem.message.isEmpty());
        require(!hy3::formatProblem(QStringLiteral("r.csv"), problem).isEmpty());
    }
    if (!csv.ok())
        return 0;

    require(!csv.stops.empty() && csv.stops.size() <= static_cast<size_t>(route::kMaxStops));
    // Names come from text the importer encoded, so each comes back exactly.
    require(hy3::inexactNames(csv.stops).empty());

    const QByteArray routeBytes = route::writeRouteBytes(csv.stops);
    const route::FileImage image = route::inspectRouteBytes(routeBytes);
    require(image.count == static_cast<qint16>(csv.stops.size()));
    require(!image.truncated() && image.trailingBytes == 0);
    require(image.stops == csv.stops);

    const bool withBom = size % 2 == 1;
    const QByteArray exported = hy3::exportRouteCsv(csv.stops, withBom);
    require(exported.startsWith("\xEF\xBB\xBF") == withBom);
    const hy3::CsvImport again = hy3::importRouteCsv(exported);
    require(again.ok());
    require(again.encoding == (withBom ? hy3::CsvEncoding::Utf8Bom : hy3::CsvEncoding::Utf8));
    require(again.stops == csv.stops);
    return 0;
}
