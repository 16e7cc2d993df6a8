// The build puts the demo routes it makes into the demo folder only where the file there is its
// own: missing, or the one it placed last. A route a user put there under that name stays.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

TEST(PlaceDemoFile, OnlyTheBuildsOwnFileIsReplaced)
{
    struct Row {
        const char *what;
        QByteArray before;   // in the demo folder; empty: no file
        QByteArray recorded; // what the build placed last; empty: nothing yet
        QByteArray after;
    };
    const std::vector<Row> rows = {
        {"a first build", "", "", "made v2"},
        {"the build's own from before", "made v1", "made v1", "made v2"},
        {"already the new one", "made v2", "made v1", "made v2"},
        {"a user's own route", "mine", "made v1", "mine"},
        {"a user's route before any build", "mine", "", "mine"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QString dir = testsupport::tempFolder();
        const QString made = dir + QStringLiteral("/made.hy3");
        const QString target = dir + QStringLiteral("/demo/57.hy3");
        const QString record = dir + QStringLiteral("/placed/57.hy3");
        write(made, "made v2");
        if (!row.before.isEmpty() || !row.recorded.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/demo")) &&
                        QDir().mkpath(dir + QStringLiteral("/placed")));
        }
        if (!row.before.isEmpty())
            write(target, row.before);
        if (!row.recorded.isEmpty())
            write(record, row.recorded);
        QProcess cmake;
        cmake.start(QStringLiteral("cmake"),
                    {QStringLiteral("-DMADE=") + made, QStringLiteral("-DTARGET=") + target,
                     QStringLiteral("-DRECORD=") + record, QStringLiteral("-P"),
                     QStringLiteral(MIRATOS_SOURCE_DIR "/data/build/place_demo_file.cmake")});
        ASSERT_TRUE(cmake.waitForFinished(20000));
        ASSERT_EQ(cmake.exitCode(), 0) << cmake.readAllStandardError().toStdString();
        EXPECT_EQ(read(target), row.after);
        // What the build placed is recorded; a kept user's file records nothing new.
        EXPECT_EQ(read(record), row.after == "mine"
                                    ? (row.recorded.isEmpty() ? QByteArray("(missing)") : row.recorded)
                                    : QByteArray("made v2"));
    }
}

} // namespace
