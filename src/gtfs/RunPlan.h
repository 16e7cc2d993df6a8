#pragma once

// A run file (docs/run.md) for the trip of an import: the presses a driver makes on the board along
// the trip's timetable, so that the board can be played or rendered as the bus runs.

#include "gtfs/Importer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace gtfs {

// When the presses come, in seconds of the run.
inline constexpr double kRunRouteSetting = 0.0; // route setting: "R <number> S 1 Enter"
inline constexpr double kRunGreeting = 5.0;     // the greeting, once the lamp test is over
inline constexpr double kRunFirstDeparture = 15.0;
inline constexpr double kRunEndAfterArrival = 5.0;    // "end" after the arrival at the terminal
inline constexpr double kRunEndAfterLastPress = 10.0; // and at least this long after the last press
// Presses closer than this may cut the announcement before them short.
inline constexpr double kRunShortGap = 6.0;

struct RunPlan {
    QByteArray text;          // the run file, UTF-8
    QList<double> pressTimes; // the time of each stop's departure press, in order
    double end = 0;           // the time of "end"
    double shortestGap = 0;   // between two presses after the greeting
    QStringList notes;        // for the summary
};

// The run for result's trip, as route routeNumber, the timetable played speed times faster. At
// each stop's departure but the last, "A" (送り) speaks the next line of the announcement file and,
// its step flag being 1, steps the board to the next stop. Throws Refusal when the trip has no time
// at its first or last stop, or a time that is not one.
RunPlan makeRun(const ImportResult &result, int routeNumber, double speed);

// A time of the run as the run file writes it: "m:ss" or "h:mm:ss", with ".fff" when it has
// milliseconds.
QString runTime(double seconds);

} // namespace gtfs
