// Writing the settings file: a failed save leaves the previous file as it was.

#include "TestSupport.h"
#include "test_settingsfile_support.h"

#include "platform/Failure.h"
#include "platform/Files.h"
#include "platform/OwnFiles.h"
#include "settingsfile/mdlIniIoEx.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using mdlIniIoEx::SettingsRecords;

namespace {

// Starts each test with one complete settings file on disk and keeps its bytes in previous. A test
// can then tell whether the old content survived a save and, from the folder listing, whether a
// temporary file was left beside it.
class SafeSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testsupport::tempFolder();
        path = folder + QStringLiteral("/miratos.in4");
        // The old file holds changed values while the tests save default or failing records, so a
        // file that was kept cannot be mistaken for one that was newly written.
        previous = mdlIniIoEx::encodeRecords(settingstest::everyFieldChanged());
        settingstest::writeBytes(path, previous);
    }

    // The failure code of a save, 0 when it succeeded.
    static int saveCode(const QString &target, const std::function<void(QIODevice &)> &write)
    {
        // Only platform::Failure is turned into a code. An exception of another type leaves this
        // function and fails the test that called it.
        try {
            mdlIniIoEx::writeFileSafely(target, write);
        } catch (const platform::Failure &f) {
            return f.code();
        }
        return 0;
    }

    QString folder;
    QString path;
    QByteArray previous;
};

} // namespace

TEST_F(SafeSave, ReplacesTheOldFileAndLeavesNothingElse)
{
    const SettingsRecords fresh;
    mdlIniIoEx::saveRecordsFile(path, fresh);
    EXPECT_EQ(settingstest::fileBytes(path), mdlIniIoEx::encodeRecords(fresh));
    // Comparing the whole listing catches two faults at once: a target that is gone and an extra
    // file that stayed.
    EXPECT_EQ(settingstest::folderEntries(folder), QStringList{QStringLiteral("miratos.in4")});
}

TEST_F(SafeSave, CreatesTheFirstFile)
{
    // Removes the file written by SetUp, so this save finds nothing to replace.
    QFile::remove(path);
    mdlIniIoEx::saveRecordsFile(path, SettingsRecords{});
    EXPECT_EQ(QFileInfo(path).size(), mdlIniIoEx::kEmptyFileSize);
}

// The bytes stop reaching the file midway (a full disk, an I/O error): the old file stays whole
// and no temporary file is left behind.
TEST_F(SafeSave, AWriteFailingMidwayKeepsThePreviousFile)
{
    const SettingsRecords fresh;
    // The limits cover a failure on the very first byte, two early ones, and one where only the
    // last byte of the file is missing.
    for (qint64 failAfter : {qint64(0), qint64(2), qint64(200), mdlIniIoEx::kEmptyFileSize - 1}) {
        SCOPED_TRACE(failAfter);
        const int code = saveCode(path, [&](QIODevice &file) {
            // The failing device sits between writeRecords and the file handed out by
            // writeFileSafely, so the error arises inside the callback, before the new file can
            // take the old one's place.
            settingstest::FailDevice device(failAfter, &file);
            device.open(QIODevice::WriteOnly);
            mdlIniIoEx::writeRecords(device, fresh);
        });
        EXPECT_EQ(code, platform::DeviceIoFailure);
        // Checked after each limit. The next pass relies on it too, since it starts from the same
        // old file.
        EXPECT_EQ(settingstest::fileBytes(path), previous);
        EXPECT_EQ(settingstest::folderEntries(folder), QStringList{QStringLiteral("miratos.in4")});
    }
}

// The file system refuses bytes beyond the first hundred (a file-size limit stands in for a
// full disk). The bytes are taken into the file's buffer and fail only when it is flushed.
TEST_F(SafeSave, ADiskThatFillsUpKeepsThePreviousFile)
{
    // The limit belongs to the whole process, so the present one is kept here to be put back after
    // the save.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. With the signal ignored, a write past the limit returns
    // an error instead, which is what the save has to report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit goes down. The hard limit keeps its value, which lets a process without
    // privileges raise the soft one again afterwards.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int code = saveCode(path, [](QIODevice &d) { mdlIniIoEx::writeRecords(d, SettingsRecords{}); });
    // Restored before the checks below, because the limit would also apply to a log file that the
    // test program is writing its messages to.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(code, platform::DeviceIoFailure);
    EXPECT_EQ(settingstest::fileBytes(path), previous);
    EXPECT_EQ(settingstest::folderEntries(folder), QStringList{QStringLiteral("miratos.in4")});
}

// Here the records themselves cannot be written, while the disk and the device are fine. The test
// goes through saveRecordsFile and not saveCode, so the whole path from records to file is
// covered.
TEST_F(SafeSave, AnyFailureWhileWritingKeepsThePreviousFile)
{
    SettingsRecords tooLong;
    tooLong.folderInfo.TapeDataFolder = QString(70000, QLatin1Char('x'));
    try {
        mdlIniIoEx::saveRecordsFile(path, tooLong);
        // FAIL returns from the test, so the checks on the file below run only after a failure was
        // caught.
        FAIL() << "no failure";
    } catch (const platform::Failure &f) {
        EXPECT_EQ(f.code(), platform::Overflow);
    }
    EXPECT_EQ(settingstest::fileBytes(path), previous);
    EXPECT_EQ(settingstest::folderEntries(folder), QStringList{QStringLiteral("miratos.in4")});
}

TEST_F(SafeSave, PlacesThatCannotBeWritten)
{
    // A folder in place of the file: the rename over it fails and the folder stays.
    const QString asFolder = folder + QStringLiteral("/folder.in4");
    ASSERT_TRUE(QDir().mkdir(asFolder));
    EXPECT_EQ(saveCode(asFolder, [](QIODevice &d) { mdlIniIoEx::writeRecords(d, SettingsRecords{}); }),
              platform::PathFileAccessFailure);
    EXPECT_TRUE(QFileInfo(asFolder).isDir());

    // A folder that does not exist is not created.
    const QString missing = folder + QStringLiteral("/gone/miratos.in4");
    // The missing folder has a code of its own, PathNotFound, unlike the folder standing in the
    // file's place above.
    EXPECT_EQ(saveCode(missing, [](QIODevice &d) { mdlIniIoEx::writeRecords(d, SettingsRecords{}); }),
              platform::PathNotFound);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/gone")));
    EXPECT_EQ(settingstest::fileBytes(path), previous);
}

TEST_F(SafeSave, ReadOnlyFolder)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    const QString locked = folder + QStringLiteral("/locked");
    ASSERT_TRUE(QDir().mkdir(locked));
    const QString target = locked + QStringLiteral("/miratos.in4");
    // Written while the folder still accepts new files; after the next step this could no longer
    // create the target.
    settingstest::writeBytes(target, previous);
    // Without write permission on the folder no file can be created or renamed in it, although the
    // old file itself stays writable. A save that overwrote the file in place would therefore
    // succeed here and fail the test.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const int code = saveCode(target, [](QIODevice &d) { mdlIniIoEx::writeRecords(d, SettingsRecords{}); });
    // Write permission comes back before the checks, so the folder's content can be deleted again
    // whatever they find.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(code, platform::PathFileAccessFailure);
    EXPECT_EQ(settingstest::fileBytes(target), previous);
}

// A file that cannot be opened gives a code that depends on what is wrong with its path, and the
// records passed in stay at their defaults.
TEST(SettingsLoadFile, OpeningFailures)
{
    const QString folder = testsupport::tempFolder();
    struct Case {
        const char *name;
        QString path;
        int code;
    };
    // Gives the last case an existing folder where a file is expected.
    QDir().mkdir(folder + QStringLiteral("/dir.in4"));
    const Case cases[] = {
        {.name = "missing file",
         .path = folder + QStringLiteral("/none.in4"),
         .code = platform::FileNotFound},
        {.name = "missing folder",
         .path = folder + QStringLiteral("/none/x.in4"),
         .code = platform::PathNotFound},
        {.name = "empty name", .path = QString(), .code = platform::BadFileNameOrNumber},
        {.name = "name ending in a separator",
         .path = folder + QLatin1Char('/'),
         .code = platform::BadFileNameOrNumber},
        {.name = "a folder",
         .path = folder + QStringLiteral("/dir.in4"),
         .code = platform::PathFileAccessFailure},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // New records for each case, so that a value changed by one failed load cannot show up in
        // the next.
        SettingsRecords r;
        try {
            mdlIniIoEx::loadRecordsFile(c.path, r);
            // Unlike FAIL, this does not return, so the remaining cases still run.
            ADD_FAILURE() << "no failure";
        } catch (const platform::Failure &f) {
            EXPECT_EQ(f.code(), c.code);
        }
        EXPECT_TRUE(r == SettingsRecords{});
    }
}

// A round trip through the file: a field that was not written or not read back would keep its
// default and make the comparison false.
TEST(SettingsLoadFile, ReadsWhatWasSaved)
{
    const QString path = testsupport::tempFolder() + QStringLiteral("/board.in4");
    mdlIniIoEx::saveRecordsFile(path, settingstest::everyFieldChanged());
    SettingsRecords r;
    mdlIniIoEx::loadRecordsFile(path, r);
    EXPECT_TRUE(r == settingstest::everyFieldChanged());
}

TEST(SettingsPath, NextToTheProgram)
{
    const QString folder = testsupport::tempFolder();
    platform::setProgramPathOverride(folder + QStringLiteral("/board"));
    EXPECT_EQ(mdlIniIoEx::settingsPath(), folder + QStringLiteral("/board.in4"));
    // The extension is replaced and not added to: board.bin gives board.in4, the same name as
    // board without an extension.
    platform::setProgramPathOverride(folder + QStringLiteral("/board.bin"));
    EXPECT_EQ(mdlIniIoEx::settingsPath(), folder + QStringLiteral("/board.in4"));
    // An empty override brings back the path of the running program, here the test program
    // test_settings. It also keeps the override from reaching later tests.
    platform::setProgramPathOverride(QString());
    EXPECT_EQ(mdlIniIoEx::settingsPath(), QFileInfo(QCoreApplication::applicationFilePath()).absolutePath() +
                                              QStringLiteral("/test_settings.in4"));
}

// A program folder that cannot be written (here: one that does not exist) sends the file to the
// per-user configuration folder, under the same name.
TEST(SettingsPath, InTheConfigurationFolderWhenTheProgramsCannotBeWritten)
{
    platform::setProgramPathOverride(QStringLiteral("/nonexistent/fare/board"));
    EXPECT_EQ(mdlIniIoEx::settingsPath(), platform::userConfigFolder() + QStringLiteral("/board.in4"));
    // EXPECT_EQ does not return on a mismatch, so the override is cleared in either case.
    platform::setProgramPathOverride(QString());
}

TEST(SettingsMessage, CodeAndDescription)
{
    // A failure that carries its own text shows that text after the code, on a second line.
    EXPECT_EQ(mdlIniIoEx::failureMessage(platform::Failure(75, QStringLiteral("説明"))),
              QStringLiteral("エラー Code:75\r\n内容:説明"));
    // Without a text of its own, the failure is described by failureDescription for its code, 53
    // for FileNotFound.
    EXPECT_EQ(mdlIniIoEx::failureMessage(platform::Failure(platform::FileNotFound)),
              QStringLiteral("エラー Code:53\r\n内容:") + platform::failureDescription(53));
}
