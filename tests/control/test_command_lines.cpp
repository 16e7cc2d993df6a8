#include "MiratosVersion.h"
#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct ProgramRun {
    int exitCode = -1;
    QByteArray out, err;
};

// Runs a built program with no display at all: a program that opened a window here would fail.
// With offscreen, the offscreen platform instead: the window system starts, and a program that
// accepted a wrong option would keep running until killed.
ProgramRun runProgram(const QString &name, const QStringList &args, const QString &folder,
                      bool offscreen = false)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(var));
    if (offscreen)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(MIRATOS_BINARY_DIR "/bin/") + name, args);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << name.toStdString() << " " << args.join(u' ').toStdString() << " did not finish";
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

const char *const kPrograms[] = {"miratos", "hy3", "demo_settings", "gensounds", "widgets_demo"};

// Every program answers --version with its name and the project's version, and --help with its
// usage, without a display, without opening a window and without writing anything.
TEST(CommandLines, VersionAndHelpWithoutADisplay)
{
    for (const char *program : kPrograms) {
        const QString name = QString::fromLatin1(program);
        SCOPED_TRACE(program);
        const QString folder = testsupport::tempFolder();

        const ProgramRun version = runProgram(name, {QStringLiteral("--version")}, folder);
        EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
        EXPECT_EQ(version.out, name.toUtf8() + " " MIRATOS_VERSION "\n");

        const ProgramRun help = runProgram(name, {QStringLiteral("--help")}, folder);
        EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
        EXPECT_FALSE(help.out.isEmpty());
        if (name != QStringLiteral("hy3")) {
            EXPECT_TRUE(help.out.contains("--version")) << help.out.toStdString();
            const QByteArray firstLine = help.out.left(help.out.indexOf('\n'));
            EXPECT_TRUE(firstLine.startsWith("Usage: ") && firstLine.contains(name.toUtf8()))
                << help.out.toStdString();
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList())
            << "written by " << program;
    }
}

// Options a program does not know end it with status 2 and leave the folder alone; demo_settings
// needs its one file.
TEST(CommandLines, MistakesAreRefused)
{
    struct Case {
        const char *program;
        QStringList args;
        bool offscreen = false;
    } cases[] = {
        {.program = "miratos", .args = {QStringLiteral("--frobnicate")}, .offscreen = true},
        {.program = "miratos", .args = {QStringLiteral("extra")}, .offscreen = true},
        {.program = "demo_settings", .args = {}},
        {.program = "demo_settings", .args = {QStringLiteral("a.in4"), QStringLiteral("b.in4")}},
        {.program = "demo_settings", .args = {QStringLiteral("--frobnicate"), QStringLiteral("a.in4")}},
        {.program = "gensounds", .args = {}},
        {.program = "widgets_demo", .args = {QStringLiteral("--frobnicate")}, .offscreen = true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.args.join(u' ').toStdString());
        const QString folder = testsupport::tempFolder();
        const ProgramRun r = runProgram(QString::fromLatin1(c.program), c.args, folder, c.offscreen);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
    }
}

} // namespace
