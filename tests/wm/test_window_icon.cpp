// The real program's windows carry its icon for the window manager and the task bar: each of
// the board's windows holds _NET_WM_ICON at the sizes the build rendered, pixel for pixel the
// icon the package installs (unpremultiplied, as the property wants it).

#include "TestSupport.h"
#include "WmSupport.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <map>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

QString output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(5000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString visibleWindow(const QString &namePattern)
{
    return output(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                              QStringLiteral("--name"), namePattern})
        .section(u'\n', 0, 0)
        .trimmed();
}

// The window's _NET_WM_ICON as xprop prints it ("_NET_WM_ICON = 16, 16, 0, …"), one image per
// size; empty while the property is not there.
std::map<int, QImage> windowIcons(const QString &window)
{
    const QString printed =
        output(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("-notype"),
                                         QStringLiteral("32c"), QStringLiteral("_NET_WM_ICON")});
    std::map<int, QImage> icons;
    const qsizetype equals = printed.indexOf(u'=');
    if (equals < 0)
        return icons;
    std::vector<quint32> values;
    for (const QString &field : printed.mid(equals + 1).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        values.push_back(field.trimmed().toUInt(&ok));
        if (!ok)
            return {};
    }
    for (size_t at = 0; at + 2 <= values.size();) {
        const int width = static_cast<int>(values[at]);
        const int height = static_cast<int>(values[at + 1]);
        at += 2;
        if (width <= 0 || height <= 0 || at + size_t(width) * height > values.size())
            return {};
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, values[at++]);
        icons[width] = image;
    }
    return icons;
}

class WindowIconWm : public ::testing::Test {
protected:
    void SetUp() override { wmtest::requireWindowManager(); }
    void TearDown() override
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    pid_t m_pid = -1;
};

TEST_F(WindowIconWm, BothWindowsCarryTheInstalledIcon)
{
    if (IsSkipped())
        return;
    const QString folder = testsupport::tempFolder();
    const QString program = folder + QStringLiteral("/miratos");
    ASSERT_TRUE(QFile::copy(QStringLiteral(MIRATOS_BINARY_DIR_TESTS "/bin/miratos"), program));
    ASSERT_EQ(wmtest::run(QStringLiteral(MIRATOS_BINARY_DIR_TESTS "/bin/demo_settings"),
                          {QStringLiteral("--data-dir"), QStringLiteral(MIRATOS_BINARY_DIR_TESTS "/demo"),
                           folder + QStringLiteral("/miratos.in4")}),
              0);
    const QByteArray path = QFile::encodeName(program);
    char *const argv[] = {const_cast<char *>(path.constData()), nullptr};
    ASSERT_EQ(::posix_spawn(&m_pid, path.constData(), nullptr, nullptr, argv, environ), 0);

    for (const QString &name : {QStringLiteral("^集中操作盤$"), QStringLiteral("^ミラトス - 型番:")}) {
        SCOPED_TRACE(name.toStdString());
        QString window;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(window = visibleWindow(name)).isEmpty(); }, 15000))
            << "the window never showed";
        std::map<int, QImage> icons;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(icons = windowIcons(window)).empty(); }, 5000))
            << "the window has no icon";
        std::vector<int> sizes;
        for (const auto &[side, image] : icons) {
            SCOPED_TRACE(side);
            sizes.push_back(side);
            const QImage installed =
                QImage(QStringLiteral(MIRATOS_BINARY_DIR_TESTS "/icons/%1x%1/apps/" MIRATOS_APP_ID ".png")
                           .arg(side))
                    .convertToFormat(QImage::Format_ARGB32);
            ASSERT_FALSE(installed.isNull());
            EXPECT_EQ(image, installed);
        }
        EXPECT_EQ(sizes, (std::vector<int>{16, 32, 64, 128}));
    }
}

} // namespace
