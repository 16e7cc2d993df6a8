/*
 * Builds small GTFS feeds in memory, as a map from file name to CSV text, and puts them on disk as
 * a folder or a zip. Tests can replace or add tables in the map between the two steps. The writers
 * use a new temporary folder and return the path even after a failure, which is recorded through
 * EXPECT.
 */
#include "FeedFixtures.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <zip.h>

namespace fixtures {

QByteArray stopTimes(const QString &trip, const QStringList &stops, const std::vector<int> &pickups)
{
    QByteArray csv = "trip_id,arrival_time,departure_time,stop_id,stop_sequence,pickup_type,drop_off_type\n";
    for (qsizetype i = 0; i < stops.size(); ++i) {
        const int pickup = static_cast<size_t>(i) < pickups.size() ? pickups[static_cast<size_t>(i)] : 0;
        // Stop i gets minute 10 + i and sequence (i + 1) * 10, so the third stop has 8:12:00 and
        // 30. Ids are inserted without quoting and must not contain commas or percent markers.
        csv += QStringLiteral("%1,8:%2:00,8:%2:00,%3,%4,%5,0\n")
                   .arg(trip)
                   .arg(10 + i)
                   .arg(stops[i])
                   .arg((i + 1) * 10)
                   .arg(pickup)
                   .toUtf8();
    }
    return csv;
}

Tables feed(const QByteArray &stops, const QStringList &tripStops, const std::vector<int> &pickups)
{
    return {
        {QStringLiteral("agency.txt"),
         "agency_id,agency_name,agency_url,agency_timezone\nA,甲バス,http://a.example,Asia/Tokyo\n"},
        {QStringLiteral("routes.txt"),
         "route_id,agency_id,route_short_name,route_long_name,route_type\nR1,A,甲1,本線,3\n"},
        {QStringLiteral("trips.txt"),
         "route_id,service_id,trip_id,trip_headsign,direction_id\nR1,S,T1,終点行き,0\n"},
        {QStringLiteral("stops.txt"), stops},
        {QStringLiteral("stop_times.txt"), stopTimes(QStringLiteral("T1"), tripStops, pickups)},
    };
}

QString writeFolder(const Tables &tables)
{
    const QString dir = testsupport::tempFolder();
    for (const auto &[name, bytes] : tables) {
        QFile file(QDir(dir).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    return dir;
}

QString writeZip(const Tables &tables, const QString &prefix)
{
    const QString path = QDir(testsupport::tempFolder()).filePath(QStringLiteral("feed.zip"));
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(zip, nullptr);
    // EXPECT does not end the function, so a failed open has to return before the null handle is
    // used.
    if (!zip)
        return path;
    if (!prefix.isEmpty())
        zip_dir_add(zip, prefix.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
    // The buffers must live until zip_close.
    std::vector<QByteArray> keep;
    keep.reserve(tables.size());
    for (const auto &[name, bytes] : tables) {
        keep.push_back(bytes);
        // The final 0 tells libzip not to free the buffer, which stays owned by the vector.
        zip_source_t *source =
            zip_source_buffer(zip, keep.back().constData(), static_cast<zip_uint64_t>(keep.back().size()), 0);
        EXPECT_GE(zip_file_add(zip, (prefix + name).toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    // The tables are read and the archive is written only here.
    EXPECT_EQ(zip_close(zip), 0);
    return path;
}

} // namespace fixtures
