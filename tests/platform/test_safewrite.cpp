/*
 * These tests run document saving on real files in fresh temporary folders and check both the
 * reported status and what is left on disk. A save goes to a temporary file beside the target,
 * which takes the target's name only on commit. The checks therefore pair the target's bytes with
 * a listing of the whole folder, so that a stray temporary shows up. Some tests call
 * writeDocument() for the whole save, others step through SafeWriter's open, write and commit to
 * look in between. Failing system calls are put in by FailingCalls, and locks held on leftover
 * files stand in for writers that still run.
 */
#include "platform/Failure.h"
#include "platform/SafeWrite.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace {

using platform::WriteError;

// A file that can't be opened gives a marker text instead of empty bytes, because an empty
// document is one of the saves tested and a missing file must not pass for it.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The file is closed when f goes out of scope, so the bytes are on disk for the caller's next
// step. A failed assertion here ends only this helper; the calling test goes on, marked as failed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Unlike readAll(), this gives empty bytes for a missing file, so compare its result only with
// content that isn't empty.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden and System are needed to list sockets, FIFOs, devices and dangling links as well, since
// QDir leaves those out by default. Sorting by name lets two listings be compared directly.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

using testsupport::FailingCalls;
using testsupport::InstalledCalls;

TEST(SafeWrite, ReplacesThroughATemporaryFile)
{
    const QString dir = testsupport::tempFolder();
    const QString path = dir + QStringLiteral("/out.hy3");
    // Each round overwrites the one before: "first" shrinks to nothing, then nothing grows to
    // 100000 bytes. Leftover bytes of a longer old file or a document cut short would both fail
    // the comparison.
    for (const QByteArray &bytes : {QByteArray("first"), QByteArray(), QByteArray(100000, 'x')}) {
        const platform::WriteStatus status = platform::writeDocument(path, bytes);
        EXPECT_TRUE(status.ok());
        EXPECT_EQ(readAll(path), bytes);
        EXPECT_EQ(entries(dir), QStringList{QStringLiteral("out.hy3")});
    }
}

TEST(SafeWrite, OldFileUntouchedUntilCommit)
{
    const QString dir = testsupport::tempFolder();
    const QString path = dir + QStringLiteral("/miratos.in4");
    writeFile(path, "old");
    {
        // The inner block ends the writer's life before the last two checks, so its destructor has
        // to clean up by itself.
        platform::SafeWriter writer(path);
        ASSERT_TRUE(writer.open());
        // The temporary lies in the target's own folder, since a rename can replace a file in one
        // step only within one file system.
        EXPECT_TRUE(writer.temporaryPath().startsWith(dir + QStringLiteral("/miratos.in4.tmp-")))
            << writer.temporaryPath().toStdString();
        EXPECT_TRUE(writer.write(QByteArray("new")));
        EXPECT_EQ(readAll(path), QByteArray("old"));
        // Two entries at this point: the untouched target and the temporary that holds "new".
        EXPECT_EQ(entries(dir).size(), 2);
        // Going away without commit() drops the temporary file.
    }
    EXPECT_EQ(readAll(path), QByteArray("old"));
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("miratos.in4")});
}

TEST(SafeWrite, KeepsPermissionsAndLinks)
{
    const QString dir = testsupport::tempFolder();
    const QString real = dir + QStringLiteral("/real.voice");
    writeFile(real, "old");
    // The mode is set explicitly, so the result doesn't hang on the umask of whoever runs the
    // test.
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    // The link's text is relative and is resolved from the link's own folder, so the writer has to
    // follow it to find real.voice.
    ASSERT_EQ(::symlink("real.voice", QFile::encodeName(dir + QStringLiteral("/link.voice")).constData()), 0);
    ASSERT_TRUE(platform::writeDocument(dir + QStringLiteral("/link.voice"), "new").ok());
    EXPECT_EQ(readAll(real), QByteArray("new"));
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/link.voice")).isSymLink()) << "link replaced";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    // The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky,
    // so a bit gained on the way would show too.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Outputs that must be refused before anything is touched.
TEST(SafeWrite, RefusedOutputsAreLeftAlone)
{
    const QString dir = testsupport::tempFolder();
    const QString input = dir + QStringLiteral("/r.csv");
    writeFile(input, "input");
    ASSERT_EQ(::symlink("r.csv", QFile::encodeName(dir + QStringLiteral("/alias.csv")).constData()), 0);
    // A hard link shares neither name nor link text with the input; only the device and inode
    // numbers show that both are one file.
    ASSERT_EQ(::link(QFile::encodeName(input).constData(),
                     QFile::encodeName(dir + QStringLiteral("/hard.csv")).constData()),
              0);
    ASSERT_TRUE(
        testsupport::makeNotADocument(testsupport::NotADocument::Fifo, dir + QStringLiteral("/fifo")));
    ASSERT_TRUE(
        testsupport::makeNotADocument(testsupport::NotADocument::Socket, dir + QStringLiteral("/sock")));
    ASSERT_TRUE(
        testsupport::makeNotADocument(testsupport::NotADocument::LinkLoop, dir + QStringLiteral("/loop")));
    QDir(dir).mkdir(QStringLiteral("folder"));
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(dir + QStringLiteral("/dangling")).constData()), 0);
    // A device node of our own where the system lets us make one (as root): like /dev/full.
    const bool haveDevice = ::mknod(QFile::encodeName(dir + QStringLiteral("/full")).constData(),
                                    S_IFCHR | 0666, makedev(1, 7)) == 0;

    // The first four rows reach the input by its own path, a symbolic link, a hard link and a
    // "/./" detour, which a plain comparison of path strings would miss. The next six exist but
    // aren't regular files, or are links that lead to none. The last four fail on the folder or
    // the name: 256 letters is one more than the 255 bytes Linux allows.
    struct Case {
        QString output;
        WriteError error;
    } cases[] = {
        {.output = input, .error = WriteError::SameAsInput},
        {.output = dir + QStringLiteral("/alias.csv"), .error = WriteError::SameAsInput},
        {.output = dir + QStringLiteral("/hard.csv"), .error = WriteError::SameAsInput},
        {.output = dir + QStringLiteral("/./r.csv"), .error = WriteError::SameAsInput},
        {.output = dir + QStringLiteral("/fifo"), .error = WriteError::NotRegular},
        {.output = dir + QStringLiteral("/sock"), .error = WriteError::NotRegular},
        {.output = dir + QStringLiteral("/loop"), .error = WriteError::NotRegular},
        {.output = dir + QStringLiteral("/folder"), .error = WriteError::NotRegular},
        {.output = dir + QStringLiteral("/dangling"), .error = WriteError::NotRegular},
        {.output = QStringLiteral("/dev/null"), .error = WriteError::NotRegular},
        {.output = dir + QStringLiteral("/no/such/folder"), .error = WriteError::FolderNotFound},
        {.output = QString(), .error = WriteError::BadName},
        {.output = dir + QLatin1Char('/'), .error = WriteError::BadName},
        {.output = dir + QLatin1Char('/') + QString(256, QLatin1Char('n')), .error = WriteError::NameTooLong},
    };
    // Taken once, after all the special files are made; every refused save must leave exactly this
    // listing.
    const QStringList before = entries(dir);
    for (const Case &c : cases) {
        bool done = false;
        platform::WriteStatus status;
        // Opening a FIFO for writing blocks until a reader comes. The time limit turns a save that
        // opens before it checks into a failed test instead of a hung run.
        ASSERT_TRUE(testsupport::finishesWithin(5000, [&] {
            // The third argument lists the files being read, which is what the output is compared
            // with for SameAsInput.
            status = platform::writeDocument(c.output, "output", {input});
            done = true;
        })) << c.output.toStdString();
        EXPECT_EQ(status.error, c.error) << c.output.toStdString();
        EXPECT_FALSE(platform::describeWriteError(status).isEmpty());
        EXPECT_EQ(entries(dir), before) << c.output.toStdString();
        EXPECT_EQ(readAll(input), QByteArray("input"));
    }
    // Making a device node needs privileges, so this part runs only where mknod() succeeded.
    if (haveDevice) {
        EXPECT_EQ(platform::writeDocument(dir + QStringLiteral("/full"), "x").error, WriteError::NotRegular);
        struct stat st {};
        // lstat() looks at the entry itself, so a regular file or a link put in the device's place
        // would be noticed.
        ASSERT_EQ(::lstat(QFile::encodeName(dir + QStringLiteral("/full")).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << "device replaced";
    }
}

// Every step failing with every errno: the old file stays whole, nothing else is left, and the
// failure names the step and the cause.
TEST(SafeWrite, FailureAtEachStepKeepsTheOldFile)
{
    for (const FailingCalls::Step step : testsupport::kWriterSteps) {
        for (const int error : testsupport::kWriterErrors) {
            // A new folder for each pair of step and error, so that a leftover of one round can't
            // disturb the listing of the next.
            const QString dir = testsupport::tempFolder();
            const QString path = dir + QStringLiteral("/miratos.in4");
            writeFile(path, "old settings");
            FailingCalls calls(step, error);
            // Declared after calls and so destroyed before it at the end of each round: the
            // installed pointer never outlives the object it points to.
            InstalledCalls installed(&calls);
            const platform::WriteStatus status = platform::writeDocument(path, QByteArray(5000, 'n'));
            // Any step other than Write and Flush is taken for the rename. A step added to
            // kWriterSteps needs its own branch here.
            const WriteError expected = step == FailingCalls::Write   ? WriteError::WriteFailed
                                        : step == FailingCalls::Flush ? WriteError::FlushFailed
                                                                      : WriteError::RenameFailed;
            const std::string what =
                std::string(testsupport::nameOf(step)) + "/" + testsupport::errorName(error);
            EXPECT_EQ(status.error, expected) << what;
            // The errno must come through the cleanup unchanged, although removing the temporary
            // makes further system calls.
            EXPECT_EQ(status.systemError, error) << what;
            EXPECT_EQ(readAll(path), QByteArray("old settings")) << what;
            EXPECT_EQ(entries(dir), QStringList{QStringLiteral("miratos.in4")}) << what;
            // The general description depends only on the code of the failed step, while
            // describeWriteError() below also names the cause.
            EXPECT_EQ(platform::writeFailureDescription(status),
                      platform::failureDescription(platform::failureCodeOf(expected)))
                << what;
            const QString description = platform::describeWriteError(status);
            // Whatever is neither ENOSPC nor EIO is expected to read as "read-only", so a new
            // value in kWriterErrors needs a text here.
            const QString cause = error == ENOSPC ? QStringLiteral("空きがありません")
                                  : error == EIO  ? QStringLiteral("入出力エラー")
                                                  : QStringLiteral("読み取り専用");
            EXPECT_TRUE(description.contains(cause)) << what << " " << description.toStdString();
        }
    }
}

// Failure codes by step: writing and flushing are device failures, the rest access failures.
TEST(SafeWrite, FailureCodes)
{
    struct Case {
        WriteError error;
        int code;
    } cases[] = {
        {.error = WriteError::None, .code = 0},
        {.error = WriteError::BadName, .code = platform::BadFileNameOrNumber},
        {.error = WriteError::NameTooLong, .code = platform::BadFileNameOrNumber},
        {.error = WriteError::FolderNotFound, .code = platform::PathNotFound},
        {.error = WriteError::WriteFailed, .code = platform::DeviceIoFailure},
        {.error = WriteError::FlushFailed, .code = platform::DeviceIoFailure},
        {.error = WriteError::SameAsInput, .code = platform::PathFileAccessFailure},
        {.error = WriteError::NotRegular, .code = platform::PathFileAccessFailure},
        {.error = WriteError::CreateFailed, .code = platform::PathFileAccessFailure},
        {.error = WriteError::RenameFailed, .code = platform::PathFileAccessFailure},
    };
    // The enumerator's number is printed because the rows have no label of their own.
    for (const Case &c : cases)
        EXPECT_EQ(platform::failureCodeOf(c.error), c.code) << int(c.error);
    // A name too long has its own description, not the device's nor a bad name's.
    const QString tooLong = platform::writeFailureDescription({WriteError::NameTooLong, ENAMETOOLONG});
    EXPECT_TRUE(tooLong.contains(QStringLiteral("長すぎ"))) << tooLong.toStdString();
    // BadName and NameTooLong share one code in the table above, so the text can't be derived from
    // the code alone.
    EXPECT_NE(tooLong, platform::failureDescription(platform::BadFileNameOrNumber));
}

// A name that fits but whose temporary name would not: the save still goes through a temporary
// file, with the short name.
TEST(SafeWrite, LongNamesUseAShortTemporaryName)
{
    const QString dir = testsupport::tempFolder();
    // ".in4" adds 4 and a full temporary name 11 more: ".tmp-" and six characters. With 240
    // letters that is 244 + 11 = 255, which just fits. With 245 it is 260, so the short form is
    // needed. 251 gives a target name of exactly 255, and 252 gives 256, which can't be saved at
    // all.
    struct Case {
        int baseLength;
        bool ok;
    } cases[] = {{.baseLength = 240, .ok = true},
                 {.baseLength = 245, .ok = true},
                 {.baseLength = 251, .ok = true},
                 {.baseLength = 252, .ok = false}};
    for (const Case &c : cases) {
        const QString fileName = QString(c.baseLength, QLatin1Char('m')) + QStringLiteral(".in4");
        const QString path = dir + QLatin1Char('/') + fileName;
        const QString prefix = platform::temporaryNamePrefix(fileName, NAME_MAX);
        // The 6 stands for the random characters after the prefix. The length is measured on the
        // encoded name because the file system's limit counts bytes, not characters.
        EXPECT_LE(QFile::encodeName(prefix).size() + 6, NAME_MAX) << c.baseLength;
        platform::SafeWriter writer(path);
        ASSERT_EQ(writer.open(), c.ok) << c.baseLength;
        // The refusal comes from open() itself, before anything is created, so there is nothing to
        // write or clean up.
        if (!c.ok) {
            EXPECT_EQ(writer.status().error, WriteError::NameTooLong);
            EXPECT_EQ(writer.status().systemError, ENAMETOOLONG);
            EXPECT_TRUE(entries(dir).isEmpty());
            continue;
        }
        EXPECT_EQ(QFileInfo(writer.temporaryPath()).fileName().left(prefix.size()), prefix);
        ASSERT_TRUE(writer.write(QByteArray("saved")));
        ASSERT_TRUE(writer.commit()) << int(writer.status().error);
        EXPECT_EQ(readAll(path), QByteArray("saved"));
        EXPECT_EQ(entries(dir), QStringList{fileName});
        // The folder must be empty again for the next round, since the refused row checks that no
        // entry exists.
        QFile::remove(path);
    }
}

// Sets both the access and the modification time to the given number of seconds before now.
void age(const QString &path, qint64 seconds)
{
    const time_t when = std::time(nullptr) - static_cast<time_t>(seconds);
    const utimbuf times{when, when};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

// A later write of the same target removes the temporaries killed runs left, however young; a
// temporary a live writer holds (locked), and nothing else however alike its name, stays.
TEST(SafeWrite, RemovesStrayTemporariesOfTheSameTarget)
{
    const QString dir = testsupport::tempFolder();
    // 254 bytes with the ending: valid as a target, but too long for the full temporary name (254
    // + 11 = 265), so its prefix is the short form.
    const QString longName = QString(250, QLatin1Char('x')) + QStringLiteral(".in4");
    const QString shortPrefix = platform::temporaryNamePrefix(longName, NAME_MAX);
    // A stray is the target's name, ".tmp-" and exactly six letters or digits. The rows that must
    // stay break this in one way each: three characters, seven, a "_" and a ".", another ending or
    // another target. The ages run from 0 to two days to show that age decides nothing.
    struct Case {
        QString name;
        qint64 ageSeconds;
        bool removed;
        bool held = false; // a writer that still runs holds it
    } cases[] = {
        {.name = QStringLiteral("miratos.in4.tmp-Ab3dE9"), .ageSeconds = 2 * 86400, .removed = true},
        {.name = QStringLiteral("miratos.in4.tmp-zzzzzz"), .ageSeconds = 86400 + 60, .removed = true},
        {.name = QStringLiteral("miratos.in4.tmp-Young1"), .ageSeconds = 0, .removed = true},
        {.name = QStringLiteral("miratos.in4.tmp-Young2"), .ageSeconds = 3600, .removed = true},
        {.name = QStringLiteral("miratos.in4.tmp-Held01"), .ageSeconds = 0, .removed = false, .held = true},
        {.name = QStringLiteral("miratos.in4.tmp-Held02"),
         .ageSeconds = 2 * 86400,
         .removed = false,
         .held = true},
        {.name = QStringLiteral("miratos.in4.tmp-abc"), .ageSeconds = 2 * 86400, .removed = false},
        {.name = QStringLiteral("miratos.in4.tmp-abcdefg"), .ageSeconds = 2 * 86400, .removed = false},
        {.name = QStringLiteral("miratos.in4.tmp-ab_d.f"), .ageSeconds = 2 * 86400, .removed = false},
        {.name = QStringLiteral("miratos.in4.bak"), .ageSeconds = 2 * 86400, .removed = false},
        {.name = QStringLiteral("other.in4.tmp-Ab3dE9"), .ageSeconds = 2 * 86400, .removed = false},
        {.name = QStringLiteral("miratos.in4"), .ageSeconds = 2 * 86400, .removed = false},
        {.name = shortPrefix + QStringLiteral("Ab3dE9"),
         .ageSeconds = 2 * 86400,
         .removed = false}, // another target's short name
    };
    std::vector<int> holds;
    for (const Case &c : cases) {
        const QString path = dir + QLatin1Char('/') + c.name;
        writeFile(path, "left");
        // Ageing comes after writing, as the write itself would set the modification time back to
        // now.
        age(path, c.ageSeconds);
        if (c.held) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            // A flock() lock belongs to the open file, not to the process, so the writer's own
            // attempt on a second descriptor is refused just as if another program held it.
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            holds.push_back(fd);
        }
    }
    ASSERT_TRUE(platform::writeDocument(dir + QStringLiteral("/miratos.in4"), "new").ok());
    // The target itself is a row as well; it must exist afterwards, now with the new content.
    for (const Case &c : cases)
        EXPECT_EQ(!QFileInfo::exists(dir + QLatin1Char('/') + c.name), c.removed) << c.name.toStdString();
    // Closing the descriptors releases the locks, just as the system does when a writer's process
    // ends.
    for (const int fd : holds)
        ::close(fd);

    // Once its writer is gone, the next write removes it too.
    ASSERT_TRUE(platform::writeDocument(dir + QStringLiteral("/miratos.in4"), "newer").ok());
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/miratos.in4.tmp-Held01")));

    // The short form is cleaned by a write of its own target.
    writeFile(dir + QLatin1Char('/') + longName, "old");
    // The same file survived both writes of miratos.in4 above, so it is the target that decides,
    // not the look of the name.
    ASSERT_TRUE(platform::writeDocument(dir + QLatin1Char('/') + longName, "new").ok());
    EXPECT_FALSE(QFileInfo::exists(dir + QLatin1Char('/') + shortPrefix + QStringLiteral("Ab3dE9")));
}

// A writer's own temporary file is locked while it is open, so that another writer of the same
// target leaves it alone, and is gone after commit or discard.
TEST(SafeWrite, AnOpenWritersTemporaryIsLockedAndKept)
{
    const QString dir = testsupport::tempFolder();
    const QString target = dir + QStringLiteral("/miratos.voice");
    platform::SafeWriter first(target);
    ASSERT_TRUE(first.open());
    ASSERT_TRUE(first.write(QByteArray("first")));
    // A complete save by a second writer while the first is still open; its search for strays
    // comes across the first one's temporary.
    ASSERT_TRUE(platform::writeDocument(target, "second").ok());
    EXPECT_TRUE(QFileInfo::exists(first.temporaryPath())) << "a live writer's file was removed";
    ASSERT_TRUE(first.commit());
    // The later commit wins: "second" was in place for a moment and is now replaced as a whole.
    EXPECT_EQ(readFile(target), QByteArray("first"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("miratos.voice")});
}

} // namespace
