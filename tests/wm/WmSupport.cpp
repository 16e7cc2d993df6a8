/*
 * Puts real windows on the X server for the tests and reads their frames back by running xwininfo
 * and xprop as child processes. startBoard() relies on settle(), which polls serverFrame(), which
 * parses the text collected by output(). The other helpers work on a separate copy of the program:
 * they prepare it, spawn it and find its window by name. A tool that fails shows up as an empty
 * value or -1.
 */
#include "WmSupport.h"

#include "control/Board.h"
#include "control/frmCtl.h"
#include "panel/Form1.h"
#include "settingsfile/mdlIniIoEx.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace wmtest {

void requireWindowManager()
{
    // A set variable skips even when its text is empty. The skip and the assertion below return
    // from this function only, so a caller has to test IsSkipped() and HasFatalFailure() before
    // going on.
    if (const char *why = std::getenv("MIRATOS_WM_UNAVAILABLE"))
        GTEST_SKIP() << "no window manager: " << why;
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
        << "run through scripts/with-openbox.sh (ctest -L wm)";
}

std::unique_ptr<Board> startBoard()
{
    auto board = std::make_unique<Board>();
    board->start();
    board->control().hooks.EndProgram = [] {};
    if (!settle(&board->control()) || !settle(&board->panel())) {
        ADD_FAILURE() << "the windows never settled";
        return nullptr;
    }
    return board;
}

// Runs two waits of up to about 8 seconds each, both delivering Qt's events: first for the window
// to appear with its frame, then for it to stop moving.
bool settle(QWidget *window)
{
    const bool framed = !(window->windowFlags() & Qt::FramelessWindowHint);
    if (!QTest::qWaitFor(
            [&] {
                // The order matters: serverFrame() asks for the native window id, so it comes
                // after the checks that the window exists and is exposed. Without published frame
                // extents it returns the bare client size, so a differing size is taken as the
                // frame.
                return window->isVisible() && window->windowHandle() != nullptr &&
                       window->windowHandle()->isExposed() &&
                       (!framed || serverFrame(window).size() != window->size());
            },
            8000))
        return false;
    // The window manager may still be placing it: wait until frame and client stay put.
    QElapsedTimer stable;
    stable.start();
    QElapsedTimer total;
    total.start();
    QRect frame = serverFrame(window);
    QRect client = window->geometry();
    // A move restarts the 200 ms: a window that shifts after 150 ms needs another 200 ms of rest.
    while (stable.elapsed() < 200) {
        QTest::qWait(25);
        const QRect now = serverFrame(window);
        if (now.isEmpty())
            continue; // a tool that could not answer this time
        if (now != frame || window->geometry() != client) {
            frame = now;
            client = window->geometry();
            stable.restart();
        }
        if (total.elapsed() > 8000)
            return false;
    }
    return true;
}

namespace {

// Gives an empty string when the command cannot start, takes over 10 seconds, crashes or exits
// non-zero.
QString output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Reads the first number after "name:", so "Width: 400" gives 400. A minus sign is accepted
// because a window may lie partly off the screen; a missing field gives 0.
int field(const QString &text, const QString &name)
{
    const QRegularExpression re(QRegularExpression::escape(name) + QStringLiteral(":\\s*(-?\\d+)"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

QRect serverFrame(QWidget *window)
{
    const QString id = QString::number(window->winId());
    const QString info = output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    if (info.isEmpty())
        return QRect();
    QRect r(field(info, QStringLiteral("Absolute upper-left X")),
            field(info, QStringLiteral("Absolute upper-left Y")), field(info, QStringLiteral("Width")),
            field(info, QStringLiteral("Height")));
    // _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom
    const QString extents =
        output(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)")).match(extents);
    // The match order is left, right, top, bottom, hence group 3 for the top edge. Extents 1, 1,
    // 20, 5 turn a client at (101, 120) of 400x300 into a frame at (100, 100) of 402x325. With no
    // match the client rectangle stays.
    if (m.hasMatch())
        r.adjust(-m.captured(1).toInt(), -m.captured(3).toInt(), m.captured(2).toInt(),
                 m.captured(4).toInt());
    return r;
}

int run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The folder must not hold a "miratos" yet, since QFile::copy() does not overwrite.
QString copyProgramWithDemoSettings(const QString &folder)
{
    const QString program = folder + QStringLiteral("/miratos");
    if (!QFile::copy(QStringLiteral(MIRATOS_BINARY_DIR_TESTS "/bin/miratos"), program)) {
        ADD_FAILURE() << "cannot copy the program into " << folder.toStdString();
        return {};
    }
    if (run(QStringLiteral(MIRATOS_BINARY_DIR_TESTS "/bin/demo_settings"),
            {QStringLiteral("--data-dir"), QStringLiteral(MIRATOS_BINARY_DIR_TESTS "/demo"),
             folder + QStringLiteral("/miratos.in4")}) != 0) {
        ADD_FAILURE() << "demo_settings failed";
        return {};
    }
    return program;
}

QString visibleWindow(const QString &namePattern)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), namePattern});
    search.waitForFinished(5000);
    return QString::fromLocal8Bit(search.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
}

ChildProgram::~ChildProgram()
{
    // The guard matters: kill() with -1 would signal every process the user may signal. waitpid()
    // then removes the zombie.
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

bool ChildProgram::start(const QString &program)
{
    const QByteArray path = QFile::encodeName(program);
    char *const argv[] = {const_cast<char *>(path.constData()), nullptr};
    // Returns once the child is spawned, not when its window is up. The path is used as given,
    // with no PATH search.
    return ::posix_spawn(&pid, path.constData(), nullptr, nullptr, argv, environ) == 0;
}

} // namespace wmtest
