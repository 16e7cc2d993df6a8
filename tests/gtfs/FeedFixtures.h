#pragma once

// Small synthetic feeds: each table as text, written into a folder or a zip for a test.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace fixtures {

using Tables = std::map<QString, QByteArray>;

// One route R1 "甲1 本線" with one trip T1 (headsign "終点行き") over the stops given, in order,
// with stop_sequence 10, 20, 30 …; pickup types default to 0.
Tables feed(const QByteArray &stops, const QStringList &tripStops, const std::vector<int> &pickups = {});

// stop_times.txt of one trip.
QByteArray stopTimes(const QString &trip, const QStringList &stops, const std::vector<int> &pickups = {});

// Writes the tables into a new folder and returns it.
QString writeFolder(const Tables &tables);

// Writes the tables into a new zip file, inside the folder prefix ("" or "feed/"); returns its path.
QString writeZip(const Tables &tables, const QString &prefix);

} // namespace fixtures
