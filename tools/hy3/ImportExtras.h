#pragma once

// The parts of "hy3 gtfs import" around the import itself: the user's sentence forms, the route and
// its announcements written as a pair, the run of the trip, and the summary's lines about names.

#include "gtfs/Announcements.h"
#include "gtfs/Importer.h"
#include "gtfs/RunPlan.h"
#include "hy3/GtfsCommand.h"

#include <QByteArray>
#include <QString>

namespace hy3 {

// --speed: from a slow look to a quick check of a long trip.
inline constexpr double kMinRunSpeed = 0.1;
inline constexpr double kMaxRunSpeed = 1000;

// Reads the user's sentence forms from path. 0 when read; 2 (the reason written) when the file
// cannot be read, 1 when it holds a bad form ("file:line: message").
int readSentenceForms(const QString &path, gtfs::SentenceForms &forms, CommandOutput &output);

// Writes folder/<stem>.hy3 and folder/<stem>tp.csv as a pair (route/RoutePair.h): a failure leaves
// neither, a kill at any moment leaves readers both old or both new; none of inputs (the feed's files)
// is an output. False with the reason written.
bool writeRoutePair(const QString &folder, const QString &stem, const QByteArray &route,
                    const QByteArray &tape, const QStringList &inputs, CommandOutput &output);

// Writes the run file and says so in the summary; false with the reason written.
bool writeRun(const QString &path, const gtfs::RunPlan &run, double speed, const QStringList &inputs,
              CommandOutput &output);

// The summary's lines on the names: those that lost their pole designation, and the greeting.
QString namesSummary(const gtfs::ImportResult &r);

} // namespace hy3
