/*
 * Checks the ways of opening a document by path: readDocument for the bytes, openDocumentFd for an
 * owned descriptor, openDocument for a QFile, and the throwing readForReading and openForReading.
 * The tests build real files, links and special files in a temporary folder and compare the
 * reported DocumentError, which failureCodeOf turns into the failure code a reader reports. Opens
 * that might never return run under a deadline, so a hang becomes a test failure. The rest pins
 * down the inclusive size cap, the flags of an opened descriptor and who closes it.
 */
#include "platform/Documents.h"
#include "platform/Failure.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

using platform::DocumentError;
using testsupport::NotADocument;

// Milliseconds allowed for one group of opens. It only bounds a hang; the tests do not measure
// speed.
constexpr int kDeadlineMs = 5000;

// Creates or replaces the file and returns its path, so a call can stand inside an expression. The
// QFile closes on return, which flushes the bytes before the caller opens the path. The open is
// checked with EXPECT because ASSERT cannot be used in a function that returns a value.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Each kind of non-document through each way of opening: refused, in time, without a descriptor.
TEST(Documents, RefusesWhatIsNotARegularFile)
{
    const QString dir = testsupport::tempFolder();
    for (const NotADocument kind : testsupport::kNotDocuments) {
        const QString path = dir + QStringLiteral("/doc-") + QString::number(int(kind));
        ASSERT_TRUE(testsupport::makeNotADocument(kind, path)) << testsupport::nameOf(kind);
        // A link loop fails while the path is being resolved, before there is a file whose type
        // could be looked at, so it has an error of its own. Both errors map to the same failure
        // code, as the last check of the loop shows.
        const DocumentError expected =
            kind == NotADocument::LinkLoop ? DocumentError::LinkLoop : DocumentError::NotRegular;

        platform::DocumentBytes read;
        platform::DocumentStatus fdStatus, fileStatus;
        // Both start as true so that the checks for false below pass only if the calls ran and
        // refused.
        bool fdOpen = true, fileOpen = true;
        // Opening some special files can block, a pipe without a writer for instance, so all three
        // calls share one deadline. The ASSERT ends the test on a timeout, before the results are
        // looked at.
        ASSERT_TRUE(testsupport::finishesWithin(
            kDeadlineMs,
            [&] {
                read = platform::readDocument(path, 1024);
                // The returned DocumentFd is a temporary: it is asked once and destroyed at the
                // end of the statement, so no descriptor is held even if the open succeeded.
                fdOpen = platform::openDocumentFd(path, 1024, &fdStatus).isOpen();
                fileOpen = platform::openDocument(path, platform::kNoCap, &fileStatus) != nullptr;
            }))
            << testsupport::nameOf(kind) << " blocked";
        EXPECT_EQ(read.status.error, expected) << testsupport::nameOf(kind);
        EXPECT_TRUE(read.bytes.isEmpty()) << testsupport::nameOf(kind);
        EXPECT_FALSE(fdOpen) << testsupport::nameOf(kind);
        EXPECT_EQ(fdStatus.error, expected) << testsupport::nameOf(kind);
        EXPECT_FALSE(fileOpen) << testsupport::nameOf(kind);
        EXPECT_EQ(fileStatus.error, expected) << testsupport::nameOf(kind);
        EXPECT_EQ(platform::failureCodeOf(expected), platform::PathFileAccessFailure);
    }
}

TEST(Documents, DevicePathsAreRefusedDirectly)
{
    // These can be opened and read like files, so the refusal has to come from their type. With no
    // cap, reading /dev/zero would never end, and /dev/null would pass for an empty document.
    for (const char *device : {"/dev/zero", "/dev/null", "/dev/urandom"}) {
        platform::DocumentBytes read;
        ASSERT_TRUE(testsupport::finishesWithin(kDeadlineMs, [&] {
            read = platform::readDocument(QString::fromLatin1(device), platform::kNoCap);
        })) << device;
        EXPECT_EQ(read.status.error, DocumentError::NotRegular) << device;
    }
}

// Names that do not lead to a file, with the failure code each reader reports.
TEST(Documents, MissingAndBadNames)
{
    const QString dir = testsupport::tempFolder();
    // The target is relative to the link's folder, where nothing called "nowhere" is created, so
    // following the link finds no file.
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(dir + QStringLiteral("/dangling")).constData()), 0);
    // Used below as if it were a folder: "plain/file" must be reported as a missing folder, not a
    // missing file.
    writeFile(dir + QStringLiteral("/plain"), "x");
    // The path with a zero character must be refused as a name, since a C string would end there
    // and silently mean "a". The system reports a missing file and a missing folder alike, yet the
    // two need different errors here. The name of 300 characters is over the usual limit of 255
    // bytes for one path component.
    struct Case {
        QString path;
        DocumentError error;
        int code;
    } cases[] = {
        {.path = QString(), .error = DocumentError::BadName, .code = platform::BadFileNameOrNumber},
        {.path = dir + QStringLiteral("/a") + QChar(0) + QStringLiteral("b"),
         .error = DocumentError::BadName,
         .code = platform::BadFileNameOrNumber},
        {.path = dir + QStringLiteral("/missing"),
         .error = DocumentError::NotFound,
         .code = platform::FileNotFound},
        {.path = dir + QStringLiteral("/dangling"),
         .error = DocumentError::NotFound,
         .code = platform::FileNotFound},
        {.path = dir + QStringLiteral("/no-folder/file"),
         .error = DocumentError::FolderNotFound,
         .code = platform::PathNotFound},
        {.path = dir + QStringLiteral("/plain/file"),
         .error = DocumentError::FolderNotFound,
         .code = platform::PathNotFound},
        {.path = dir + QLatin1Char('/') + QString(300, QLatin1Char('n')),
         .error = DocumentError::NameTooLong,
         .code = platform::BadFileNameOrNumber},
    };
    for (const Case &c : cases) {
        const platform::DocumentBytes read = platform::readDocument(c.path, platform::kNoCap);
        EXPECT_EQ(read.status.error, c.error) << c.path.toStdString();
        EXPECT_EQ(platform::failureCodeOf(read.status.error), c.code) << c.path.toStdString();
        EXPECT_FALSE(platform::describeDocumentError(c.error).isEmpty());
    }
}

// The readers' way in: the same refusals become the failure each reader reports, by the common
// codes or the reader's own, with a too-long name said as such only where the reader asks for it.
int ownCode(DocumentError error)
{
    // Neither result is what failureCodeOf gives for the cases that use it (FileNotFound and
    // PathFileAccessFailure), so the code that arrives shows which mapping was used.
    return error == DocumentError::NotFound ? platform::InternalFailure : platform::Overflow;
}

TEST(Documents, ReadersThrowTheFailureOfTheirError)
{
    const QString dir = testsupport::tempFolder();
    const QString plain = writeFile(dir + QStringLiteral("/plain"), "abc");
    const QString tooLong = dir + QLatin1Char('/') + QString(300, QLatin1Char('n'));
    const QString nameTooLong = QStringLiteral("ファイル名が長すぎます。");
    struct Case {
        const char *what;
        QString path;
        qint64 cap;
        // Left empty, the common codes apply and a too-long name gets the plain description of its
        // code; the last cases set one option each.
        platform::ReadFailures how;
        int code;
        QString description; // empty: the code's own
    } cases[] = {
        {.what = "missing file",
         .path = dir + QStringLiteral("/missing"),
         .cap = platform::kNoCap,
         .how = {},
         .code = platform::FileNotFound,
         .description = {}},
        {.what = "missing folder",
         .path = dir + QStringLiteral("/none/file"),
         .cap = platform::kNoCap,
         .how = {},
         .code = platform::PathNotFound,
         .description = {}},
        {.what = "a folder",
         .path = dir,
         .cap = platform::kNoCap,
         .how = {},
         .code = platform::PathFileAccessFailure,
         .description = {}},
        {.what = "too large",
         .path = plain,
         .cap = 2,
         .how = {},
         .code = platform::PathFileAccessFailure,
         .description = {}},
        {.what = "long name",
         .path = tooLong,
         .cap = platform::kNoCap,
         .how = {},
         .code = platform::BadFileNameOrNumber,
         .description = {}},
        {.what = "long name, said",
         .path = tooLong,
         .cap = platform::kNoCap,
         .how = {.sayNameTooLong = true},
         .code = platform::BadFileNameOrNumber,
         .description = nameTooLong},
        {.what = "own codes",
         .path = dir + QStringLiteral("/missing"),
         .cap = platform::kNoCap,
         .how = {.codeOf = ownCode},
         .code = platform::InternalFailure,
         .description = {}},
        {.what = "own codes, too large",
         .path = plain,
         .cap = 2,
         .how = {.codeOf = ownCode},
         .code = platform::Overflow,
         .description = {}},
    };
    for (const Case &c : cases) {
        // Only the case that asks for the name to be called too long has its own text; the others
        // expect the standard description of their code.
        const QString description =
            c.description.isEmpty() ? platform::failureDescription(c.code) : c.description;
        // Runs each case through both throwing forms, which must fail with the same code and
        // description.
        for (const bool whole : {false, true}) {
            try {
                if (whole)
                    platform::readForReading(c.path, c.cap, c.how);
                else
                    platform::openForReading(c.path, c.cap, c.how);
                // Reached only when nothing was thrown. It records the failure and the loop goes
                // on to the next form or case.
                ADD_FAILURE() << c.what << ": no failure";
            } catch (const platform::Failure &failure) {
                EXPECT_EQ(failure.code(), c.code) << c.what;
                EXPECT_EQ(failure.description(), description) << c.what;
            }
        }
    }
    // The cap equals the three bytes of the file, so both forms must also accept a file that just
    // fits.
    EXPECT_EQ(platform::readForReading(plain, 3), QByteArray("abc"));
    const std::unique_ptr<QFile> file = platform::openForReading(plain, 3);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->readAll(), QByteArray("abc"));
}

// The cap is inclusive: a file of exactly the cap is read, one byte more is refused by every form.
TEST(Documents, SizeCap)
{
    const QString dir = testsupport::tempFolder();
    // Zero is a real cap that admits only an empty file, not a way to say "no limit"; that is
    // kNoCap.
    struct Case {
        qint64 size, cap;
        bool ok;
    } cases[] = {
        {.size = 0, .cap = 0, .ok = true},
        {.size = 0, .cap = 10, .ok = true},
        {.size = 10, .cap = 10, .ok = true},
        {.size = 11, .cap = 10, .ok = false},
        {.size = 200000, .cap = 199999, .ok = false},
        {.size = 200000, .cap = platform::kNoCap, .ok = true},
    };
    for (const Case &c : cases) {
        const QString path = dir + QStringLiteral("/sized");
        ASSERT_TRUE(testsupport::makeSizedFile(path, c.size));
        const platform::DocumentBytes read = platform::readDocument(path, c.cap);
        EXPECT_EQ(read.ok(), c.ok) << c.size << " / " << c.cap;
        // A refused file yields no bytes at all rather than the part that fits: 11 bytes under a
        // cap of 10 give 0, not 10.
        EXPECT_EQ(read.bytes.size(), c.ok ? c.size : 0) << c.size << " / " << c.cap;
        if (!c.ok) {
            EXPECT_EQ(read.status.error, DocumentError::TooLarge);
        }
        platform::DocumentStatus status;
        // The descriptor form applies the cap when opening, before anything is read, and keeps the
        // size for the caller.
        const platform::DocumentFd fd = platform::openDocumentFd(path, c.cap, &status);
        EXPECT_EQ(fd.isOpen(), c.ok) << c.size << " / " << c.cap;
        if (c.ok) {
            EXPECT_EQ(fd.size(), c.size);
        }
    }
}

// A readable regular file, also through a link: the bytes, and a blocking descriptor for streaming.
TEST(Documents, ReadsRegularFilesThroughLinks)
{
    const QString dir = testsupport::tempFolder();
    // The length is given because the text holds a zero byte: 5 letters, the zero, 4 letters and
    // the newline make 11. Without it the array would end after "route".
    const QByteArray bytes("route\0data\n", 11);
    writeFile(dir + QStringLiteral("/real.hy3"), bytes);
    ASSERT_EQ(::symlink("real.hy3", QFile::encodeName(dir + QStringLiteral("/link.hy3")).constData()), 0);
    for (const QString &name : {QStringLiteral("real.hy3"), QStringLiteral("link.hy3")}) {
        const QString path = dir + QLatin1Char('/') + name;
        // The cap is the exact size of the target, so the link must be measured and read as the
        // file it leads to.
        const platform::DocumentBytes read = platform::readDocument(path, 11);
        EXPECT_TRUE(read.ok()) << name.toStdString();
        EXPECT_EQ(read.bytes, bytes);

        platform::DocumentStatus status;
        std::unique_ptr<QFile> file = platform::openDocument(path, platform::kNoCap, &status);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(status.ok());
        EXPECT_EQ(file->readAll(), bytes);
        // F_GETFL reads the flags of the open file, where O_NONBLOCK lives; F_GETFD below reads
        // those of the descriptor itself, where close-on-exec lives.
        EXPECT_EQ(::fcntl(file->handle(), F_GETFL) & O_NONBLOCK, 0) << "left non-blocking";
        EXPECT_NE(::fcntl(file->handle(), F_GETFD) & FD_CLOEXEC, 0) << "inherited by children";
    }
}

TEST(Documents, DescriptorOwnership)
{
    const QString dir = testsupport::tempFolder();
    writeFile(dir + QStringLiteral("/f"), "abc");
    // Declared outside the block so that the number can still be tested after its owner is gone.
    int raw = -1;
    {
        platform::DocumentFd fd = platform::openDocumentFd(dir + QStringLiteral("/f"), 3);
        ASSERT_TRUE(fd.isOpen());
        platform::DocumentFd moved = std::move(fd);
        // Looks at the moved-from object on purpose: it must report itself closed, or two owners
        // would close the same descriptor.
        EXPECT_FALSE(fd.isOpen());
        raw = moved.get();
        EXPECT_EQ(::fcntl(raw, F_GETFD) >= 0, true);
    }
    // fcntl returns -1 for a number that is not open. Nothing may open a file between the end of
    // the block and this check, as the system would hand out the same number again.
    EXPECT_EQ(::fcntl(raw, F_GETFD), -1) << "descriptor not closed";

    platform::DocumentFd kept = platform::openDocumentFd(dir + QStringLiteral("/f"), 3);
    // release gives the descriptor up without closing it: kept no longer owns it, the number stays
    // valid, and the test has to close it by hand.
    const int released = kept.release();
    EXPECT_FALSE(kept.isOpen());
    EXPECT_GE(::fcntl(released, F_GETFD), 0);
    ::close(released);
}

} // namespace
