// Feeds arbitrary bytes to the route reader as a route file, and checks what it stored against the
// file inspection that "hy3 export" and "hy3 check" use.

#include "FuzzSupport.h"

#include "hy3/RouteCheck.h"
#include "platform/Cp932.h"
#include "platform/Failure.h"
#include "route/RouteData.h"
#include "route/RouteFile.h"

#include <cstdint>

using fuzzsupport::require;

namespace {

bool isEmptyStop(const route::StopRecord &stop)
{
    if (!stop.StopName.isEmpty() || stop.TicketNumber != 0)
        return false;
    for (int k = 1; k <= route::kColumnCount; ++k)
        if (stop.Columns[static_cast<size_t>(k)] != 0)
            return false;
    return true;
}

// Entries 1..stored hold the records the inspection found, in order; records the data does not
// reach at all read as empty stops.
void requireTableMatches(const route::RouteTable &table, const route::FileImage &image, int stored)
{
    for (int e = 1; e <= stored; ++e) {
        const route::StopRecord &record = table[static_cast<size_t>(e)];
        if (static_cast<size_t>(e) > image.stops.size()) {
            require(isEmptyStop(record));
            continue;
        }
        const route::FileStop &stop = image.stops[static_cast<size_t>(e - 1)];
        require(record.StopName == platform::fromCp932(stop.nameBytes));
        require(record.TicketNumber == stop.ticketNumber);
        require(record.Columns == stop.columns);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzzsupport::bytesOf(data, size);
    // One route state across the inputs, as the board keeps one: a refusal must leave the last
    // route in place.
    static route::RouteState state;
    // Sections beyond the first are reached too: the section comes from the input's length.
    state.SectionNumber = static_cast<qint16>(1 + size % 3);
    const qint16 stopsBefore = state.StopCount;
    const qint16 indexBefore = state.CurrentIndex;

    const route::FileImage image = route::inspectRouteBytes(bytes);
    require(image.size == bytes.size());
    require(image.stops.size() <= static_cast<size_t>(qMax<int>(image.count, 0)));
    require(image.completeStops <= static_cast<int>(image.stops.size()));

    route::ReadOutcome outcome = route::readRoute(bytes, state.SectionNumber);
    require((outcome.table != nullptr) ==
            (outcome.kind == route::ReadOutcome::Read ||
             (outcome.kind == route::ReadOutcome::Failed && outcome.code == platform::IndexOutOfRange)));
    state.adopt(outcome);
    switch (outcome.kind) {
    case route::ReadOutcome::Read:
        require(outcome.code == 0);
        require(state.StopCount == image.count);
        require(state.StopCount >= 1 && state.StopCount <= route::kMaxStops);
        require(state.SectionNumber < state.StopCount);
        require(state.CurrentIndex == state.SectionNumber - 1);
        requireTableMatches(state.table, image, state.StopCount);
        break;
    case route::ReadOutcome::NoStops:
    case route::ReadOutcome::SectionRefused:
        // A refusal leaves the state as it was.
        require(state.StopCount == stopsBefore && state.CurrentIndex == indexBefore);
        require(outcome.kind == route::ReadOutcome::NoStops ? image.count == 0
                                                            : image.count - 1 < state.SectionNumber);
        break;
    case route::ReadOutcome::Failed:
        require(outcome.code != 0 && !outcome.description.isEmpty());
        if (image.count > route::kMaxStops) {
            // Entry 302 does not fit: the first 301 stops stay, and stepping stays inside them.
            require(outcome.code == platform::IndexOutOfRange);
            require(state.StopCount == route::kMaxStops);
            requireTableMatches(state.table, image, route::kMaxStops);
        } else {
            require(outcome.code == platform::Overflow && image.count == -32768);
            require(state.StopCount == stopsBefore);
        }
        break;
    }

    const hy3::CheckReport report = hy3::checkRoute(image);
    require(!report.lines.isEmpty());
    require(report.firstRefusedSection >= 0 && report.firstRefusedSection <= 300);
    // A file the check calls sound is one the reader starts at the first section.
    if (report.sound) {
        require(image.count >= 2 && image.count <= route::kMaxStops);
        require(!image.truncated() && image.trailingBytes == 0);
        require(state.SectionNumber != 1 || outcome.kind == route::ReadOutcome::Read);
    }
    return 0;
}
