// The route tool's inputs and outputs: nothing it is pointed at is destroyed or waited on.

#include "TestSupport.h"
#include "MiratosVersion.h"
#include "hy3/Command.h"
#include "hy3/RouteCsv.h"
#include "platform/Documents.h"
#include "route/RouteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <utime.h>

namespace {

const QByteArray kCsv = "停留所名,整理券番号,1,2\n駅前,1,0,0\n本町,2,180,0\n";

// An unreadable file gives a marker instead of stopping the test, and the comparison with the
// expected bytes then shows it as a difference.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Hidden and System are needed to see dot files, FIFOs, sockets and devices, so that leftovers of
// those kinds show up. Sorting by name lets two listings be compared with ==.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

struct ToolRun {
    // -1 is no status of the tool: it stands for a run that was killed or crashed.
    int exitCode = -1;
    QByteArray out, err;
};

// The built program; standard output may go to a file instead (such as /dev/full).
ToolRun runTool(const QStringList &args, const QString &stdoutFile = QString())
{
    QProcess process;
    // The redirection takes effect at start(), so it has to be set before; readAllStandardOutput()
    // then gives nothing.
    if (!stdoutFile.isEmpty())
        process.setStandardOutputFile(stdoutFile);
    process.start(QStringLiteral(MIRATOS_BINARY_DIR "/bin/hy3"), args);
    // Far more than any of these runs takes; a tool blocked on a FIFO is killed and fails the case.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "hy3 " << args.join(u' ').toStdString() << " did not finish";
        return {};
    }
    // exitCode() has a meaning only after a normal exit, so a crash must not pass as a status.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// Outputs that must be refused with status 1, leaving the folder exactly as it was.
TEST(Hy3Outputs, RefusedWithoutTouchingAnything)
{
    const QString dir = testsupport::tempFolder();
    const QString csv = dir + QStringLiteral("/r.csv");
    writeFile(csv, kCsv);
    ASSERT_EQ(::symlink("r.csv", QFile::encodeName(dir + QStringLiteral("/alias.csv")).constData()), 0);
    ASSERT_TRUE(
        testsupport::makeNotADocument(testsupport::NotADocument::Fifo, dir + QStringLiteral("/fifo.hy3")));
    ASSERT_TRUE(
        testsupport::makeNotADocument(testsupport::NotADocument::Socket, dir + QStringLiteral("/sock.hy3")));
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("folder.hy3")));
    // A device node like /dev/full, where the system lets us make one (as root).
    const QString device = dir + QStringLiteral("/full.hy3");
    // 1, 7 is the device number of /dev/full on Linux. Without the right to make nodes this output
    // is left out and the rest are still tried.
    const bool haveDevice =
        ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0;

    // The first three are the input itself under different paths: plain, through the link and with
    // a ./ in it. Comparing path strings would miss the last two, and writing there would destroy
    // the CSV being imported.
    QStringList outputs = {csv,
                           dir + QStringLiteral("/alias.csv"),
                           dir + QStringLiteral("/./r.csv"),
                           dir + QStringLiteral("/fifo.hy3"),
                           dir + QStringLiteral("/sock.hy3"),
                           dir + QStringLiteral("/folder.hy3")};
    if (haveDevice)
        outputs << device;
    // Taken once all the odd entries exist, so a later difference is the tool's doing, a temporary
    // file left behind included.
    const QStringList before = entries(dir);
    for (const QString &output : outputs) {
        const ToolRun r = runTool({QStringLiteral("import"), csv, QStringLiteral("-o"), output});
        EXPECT_EQ(r.exitCode, 1) << output.toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("書きません")) << r.err.toStdString();
        EXPECT_EQ(entries(dir), before) << output.toStdString();
        EXPECT_EQ(readFile(csv), kCsv);
    }
    // The listing shows names alone; a FIFO replaced by a regular file of the same name would be
    // noticed just here.
    EXPECT_FALSE(QFileInfo(dir + QStringLiteral("/fifo.hy3")).isFile());
    if (haveDevice) {
        struct stat st {};
        // lstat looks at the entry itself and opens nothing, so it tells a device from a file put
        // in its place.
        ASSERT_EQ(::lstat(QFile::encodeName(device).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << "device replaced";
    }
}

// Inputs that are not regular files within their cap: refused unread with status 2, for each
// command.
TEST(Hy3Inputs, NonFilesAndOversizedFilesAreRefusedUnread)
{
    const QString dir = testsupport::tempFolder();
    std::vector<std::pair<std::string, QString>> inputs;
    for (const testsupport::NotADocument kind : testsupport::kNotDocuments) {
        const QString path = dir + QStringLiteral("/in%1").arg(int(kind));
        ASSERT_TRUE(testsupport::makeNotADocument(kind, path)) << testsupport::nameOf(kind);
        inputs.emplace_back(testsupport::nameOf(kind), path);
    }
    // One byte over the cap is the smallest file that must be refused; the same holds for the
    // route below.
    const QString bigCsv = dir + QStringLiteral("/big.csv");
    ASSERT_TRUE(testsupport::makeSizedFile(bigCsv, platform::caps::kCsvTable + 1));
    const QString bigRoute = dir + QStringLiteral("/big.hy3");
    ASSERT_TRUE(testsupport::makeSizedFile(bigRoute, platform::caps::kRouteFile + 1));

    struct Case {
        std::string what;
        QStringList args;
        const char *says;
    };
    std::vector<Case> cases;
    for (const auto &[what, path] : inputs) {
        // Import is given a proper output, so that the refusal concerns the input and not the
        // place to write.
        cases.push_back(
            {.what = "import " + what,
             .args = {QStringLiteral("import"), path, QStringLiteral("-o"), dir + QStringLiteral("/o.hy3")},
             .says = "読めません"});
        cases.push_back(
            {.what = "export " + what, .args = {QStringLiteral("export"), path}, .says = "読めません"});
        cases.push_back(
            {.what = "check " + what, .args = {QStringLiteral("check"), path}, .says = "読めません"});
    }
    cases.push_back(
        {.what = "import of a CSV over the cap",
         .args = {QStringLiteral("import"), bigCsv, QStringLiteral("-o"), dir + QStringLiteral("/o.hy3")},
         .says = "大きすぎます"});
    cases.push_back({.what = "check of a route over the cap",
                     .args = {QStringLiteral("check"), bigRoute},
                     .says = "大きすぎます"});
    for (const Case &c : cases) {
        const ToolRun r = runTool(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.what;
        EXPECT_TRUE(r.err.contains(c.says)) << c.what << ": " << r.err.toStdString();
        // o.hy3 is shared by the import cases, so one of them creating it would fail the cases
        // after it as well.
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/o.hy3"))) << c.what;
    }
}

// A report that cannot be written is a failure: status 2 and a word on standard error.
TEST(Hy3Outputs, StandardOutputThatCannotBeWritten)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    const QString dir = testsupport::tempFolder();
    const QString csv = dir + QStringLiteral("/r.csv");
    const QString route = dir + QStringLiteral("/r.hy3");
    writeFile(csv, kCsv);
    // Without -o the route is written next to the CSV under its base name, which is the path held
    // in route.
    ASSERT_EQ(runTool({QStringLiteral("import"), csv}).exitCode, 0);
    // A route that check finds faulty (status 1 when its report is read) is still 2 here.
    const QString faulty = dir + QStringLiteral("/f.hy3");
    // Ten bytes are too few for the stops the file states, so check has a fault to report.
    writeFile(faulty, readFile(route).left(10));
    ASSERT_EQ(runTool({QStringLiteral("check"), faulty}).exitCode, 1);

    // Each of these prints something, be it a report, a table, the help or the import's message,
    // and so has a write that can fail.
    const QStringList commands[] = {
        {QStringLiteral("check"), route},
        {QStringLiteral("check"), faulty},
        {QStringLiteral("export"), route},
        {QStringLiteral("--help")},
        {QStringLiteral("import"), csv, QStringLiteral("-o"), dir + QStringLiteral("/again.hy3")},
    };
    for (const QStringList &args : commands) {
        // /dev/full opens normally and fails writes with ENOSPC, often not until a buffer is
        // flushed, so a tool that ignored the result of its last flush would report success.
        const ToolRun r = runTool(args, QStringLiteral("/dev/full"));
        EXPECT_EQ(r.exitCode, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains("標準出力に書けません")) << r.err.toStdString();
        // Readable standard output: the same commands succeed (or report data faults) as before.
        EXPECT_LE(runTool(args).exitCode, 1) << args.join(u' ').toStdString();
    }
}

// Temporary files a killed import left go with the next import of the same output; one that a run
// still going holds (locked) stays.
TEST(Hy3Outputs, StaleTemporaryFilesAreRemoved)
{
    const QString dir = testsupport::tempFolder();
    const QString csv = dir + QStringLiteral("/r.csv");
    writeFile(csv, kCsv);
    // Both names are that of the output followed by .tmp- and six characters, so they belong to
    // the import of 5.hy3 below.
    const QString stale = dir + QStringLiteral("/5.hy3.tmp-Ab12Cd");
    const QString young = dir + QStringLiteral("/5.hy3.tmp-Young1");
    writeFile(stale, "half");
    writeFile(young, "half");
    // 36 hours back, for both access and modification time. The other file keeps its present time
    // and gets the lock instead.
    const time_t dayAndAHalf = std::time(nullptr) - 36 * 3600;
    const utimbuf times{dayAndAHalf, dayAndAHalf};
    ASSERT_EQ(::utime(QFile::encodeName(stale).constData(), &times), 0);
    // O_CLOEXEC keeps the descriptor, and with it the lock, out of the tool's process, so the tool
    // meets it as another's lock.
    const int held = ::open(QFile::encodeName(young).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // The lock belongs to the open file, so held has to stay open until the import has ended;
    // closing it earlier would release the lock.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_EQ(runTool({QStringLiteral("import"), csv, QStringLiteral("-o"), dir + QStringLiteral("/5.hy3")})
                  .exitCode,
              0);
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(young)) << "a temporary file of a run that is still going was removed";
    ::close(held);
}

// The text a stream of the command received.
QByteArray contents(FILE *stream)
{
    // The stream was last written to: C asks for a flush or a seek before it is read, and the
    // rewind puts reading at the start.
    std::fflush(stream);
    std::rewind(stream);
    QByteArray bytes;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        bytes.append(buffer, static_cast<qsizetype>(n));
    return bytes;
}

// The import failing at each step of its write with each cause: status 2, the cause on standard
// error, the previous route file whole and nothing else left.
TEST(Hy3Outputs, WriteFailuresAtEachStep)
{
    for (const auto step : testsupport::kWriterSteps) {
        for (const int error : testsupport::kWriterErrors) {
            const std::string what =
                std::string(testsupport::nameOf(step)) + "/" + testsupport::errorName(error);
            // A fresh folder for each pair of step and error lets the listing at the end name
            // exactly two files.
            const QString dir = testsupport::tempFolder();
            const QString csv = dir + QStringLiteral("/r.csv");
            const QString out = dir + QStringLiteral("/5.hy3");
            writeFile(csv, kCsv);
            writeFile(out, "previous route");
            FILE *stdoutFile = std::tmpfile();
            FILE *stderrFile = std::tmpfile();
            ASSERT_TRUE(stdoutFile && stderrFile);
            int status = -1;
            {
                // calls is declared before installed and so outlives it, and the block ends both
                // before the streams and files are read. The command runs in this process, as
                // calls replaced here would not reach a child.
                testsupport::FailingCalls calls(step, error);
                testsupport::InstalledCalls installed(&calls);
                status = hy3::run({QStringLiteral("import"), csv, QStringLiteral("-o"), out}, stdoutFile,
                                  stderrFile);
            }
            const QString err = QString::fromUtf8(contents(stderrFile));
            std::fclose(stdoutFile);
            std::fclose(stderrFile);
            EXPECT_EQ(status, 2) << what;
            EXPECT_TRUE(err.startsWith(out + QStringLiteral(": 書けません")))
                << what << ": " << err.toStdString();
            // An error other than ENOSPC and EIO is taken as the read-only one, so a further kind
            // in kWriterErrors needs its text here.
            const QString cause = error == ENOSPC ? QStringLiteral("空きがありません")
                                  : error == EIO  ? QStringLiteral("入出力エラー")
                                                  : QStringLiteral("読み取り専用");
            EXPECT_TRUE(err.contains(cause)) << what << ": " << err.toStdString();
            EXPECT_EQ(readFile(out), QByteArray("previous route")) << what;
            EXPECT_EQ(entries(dir), (QStringList{QStringLiteral("5.hy3"), QStringLiteral("r.csv")})) << what;
        }
    }
    // Without a failing step the same call writes the route.
    const QString dir = testsupport::tempFolder();
    writeFile(dir + QStringLiteral("/r.csv"), kCsv);
    FILE *sink = std::tmpfile();
    EXPECT_EQ(hy3::run({QStringLiteral("import"), dir + QStringLiteral("/r.csv")}, sink, sink), 0);
    std::fclose(sink);
    EXPECT_EQ(readFile(dir + QStringLiteral("/r.hy3")),
              route::writeRouteBytes(hy3::importRouteCsv(kCsv).stops));
}

} // namespace

namespace {

// hy3 run with bytes on its standard input.
ToolRun runToolWithInput(const QStringList &args, const QByteArray &input)
{
    QProcess process;
    process.start(QStringLiteral(MIRATOS_BINARY_DIR "/bin/hy3"), args);
    process.write(input);
    // Closing the channel, once the written bytes are through, gives the tool its end of input; a
    // tool reading to the end would otherwise wait until the time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "hy3 " << args.join(u' ').toStdString() << " did not finish";
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

TEST(Hy3CommandLine, VersionFromTheProject)
{
    for (const char *option : {"--version", "-v"}) {
        const ToolRun r = runTool({QString::fromLatin1(option)});
        EXPECT_EQ(r.exitCode, 0) << option;
        // MIRATOS_VERSION is a string literal joined at compile time, so the output has to match
        // the project's version to the byte, newline included.
        EXPECT_EQ(r.out, QByteArray("hy3 " MIRATOS_VERSION "\n")) << option;
    }
}

// Files that are not route files are called so, and their first bytes are not read as a count.
TEST(Hy3CommandLine, CheckSaysWhenAFileIsNotARouteFile)
{
    const QString dir = testsupport::tempFolder();
    struct Case {
        const char *name;
        // Bytes with a NUL are given with their length, as a plain literal would end at the first
        // one. The reason expected depends on what the leading bytes make as a stop count:
        // negative for the CSV, far more stops than the data holds for the text and the picture,
        // and a believable count with too little of the first stop for the last.
        QByteArray bytes;
        const char *why;
    } cases[] = {
        {.name = "the CSV itself", .bytes = kCsv, .why = "負"},
        {.name = "a text", .bytes = "abcdefgh\n", .why = "見合うデータがありません"},
        {.name = "a picture",
         .bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, '\0'),
         .why = "見合うデータがありません"},
        {.name = "a short first stop",
         .bytes = QByteArray("\x02\x00\x05\x00", 4),
         .why = "最初の停留所が読めません"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The name is that of a route file in all four cases, so the verdict has to come from the
        // content.
        const QString path = dir + QStringLiteral("/x.hy3");
        writeFile(path, c.bytes);
        const ToolRun r = runTool({QStringLiteral("check"), path});
        EXPECT_EQ(r.exitCode, 1);
        const QString said = QString::fromUtf8(r.out);
        EXPECT_TRUE(said.contains(QStringLiteral("運賃データ (.hy3) ではありません"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.why))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("停留所の数:"))) << said.toStdString();
    }
    // A real route file is still checked as before.
    const QString route = dir + QStringLiteral("/5.hy3");
    // An import of a CSV that does not exist comes first: it must give 2 and not hinder the import
    // that follows.
    ASSERT_EQ(
        runTool({QStringLiteral("import"), dir + QStringLiteral("/none.csv"), QStringLiteral("-o"), route})
            .exitCode,
        2);
    writeFile(dir + QStringLiteral("/r.csv"), kCsv);
    ASSERT_EQ(runTool({QStringLiteral("import"), dir + QStringLiteral("/r.csv"), QStringLiteral("-o"), route})
                  .exitCode,
              0);
    const ToolRun r = runTool({QStringLiteral("check"), route});
    EXPECT_TRUE(r.out.contains("停留所の数: 2")) << r.out.toStdString();
}

// The board loads only <route number>.hy3: other output names are written, with a warning.
TEST(Hy3CommandLine, ImportWarnsAboutNamesTheBoardDoesNotLoad)
{
    const QString dir = testsupport::tempFolder();
    const QString csv = dir + QStringLiteral("/r.csv");
    writeFile(csv, kCsv);
    struct Case {
        // A name without a warning is one to five digits with no leading zero, then .hy3 in lower
        // case: 0 and 12345 pass, while 05 and 123456 do not.
        const char *name;
        bool warned;
    } cases[] = {
        {.name = "5.hy3", .warned = false},     {.name = "12345.hy3", .warned = false},
        {.name = "0.hy3", .warned = false},     {.name = "r.hy3", .warned = true},
        {.name = "05.hy3", .warned = true},     {.name = "123456.hy3", .warned = true},
        {.name = "5.HY3", .warned = true},      {.name = "5.hy3.bak", .warned = true},
        {.name = "route5.hy3", .warned = true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir + QLatin1Char('/') + QString::fromLatin1(c.name);
        const ToolRun r = runTool({QStringLiteral("import"), csv, QStringLiteral("-o"), out});
        // The warning does not change the status, and the file is written under the name asked
        // for.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(QFileInfo(out).isFile());
        EXPECT_EQ(r.err.contains("警告"), c.warned) << r.err.toStdString();
    }
    // Without -o the name comes from the CSV's.
    EXPECT_TRUE(runTool({QStringLiteral("import"), csv}).err.contains("警告"));
}

// "-" is standard input and output: CSV in, route out, and the route checked and exported again.
TEST(Hy3CommandLine, DashIsStandardInputAndOutput)
{
    const QByteArray expected = route::writeRouteBytes(hy3::importRouteCsv(kCsv).stops);
    // The route itself goes to standard output here, so a message there would spoil it; the
    // comparison below is with the exact bytes.
    const ToolRun imported = runToolWithInput(
        {QStringLiteral("import"), QStringLiteral("-"), QStringLiteral("-o"), QStringLiteral("-")}, kCsv);
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out, expected);
    EXPECT_FALSE(imported.err.contains("警告")) << imported.err.toStdString();

    const ToolRun checked = runToolWithInput({QStringLiteral("check"), QStringLiteral("-")}, expected);
    EXPECT_EQ(checked.exitCode, 0) << checked.out.toStdString();
    EXPECT_TRUE(checked.out.contains("停留所の数: 2")) << checked.out.toStdString();

    const ToolRun exported = runToolWithInput({QStringLiteral("export"), QStringLiteral("-")}, expected);
    EXPECT_EQ(exported.exitCode, 0);
    EXPECT_EQ(exported.out, hy3::exportRouteCsv(route::inspectRouteBytes(expected).stops));

    // Reading standard input needs a named output.
    EXPECT_EQ(runToolWithInput({QStringLiteral("import"), QStringLiteral("-")}, kCsv).exitCode, 2);
}
