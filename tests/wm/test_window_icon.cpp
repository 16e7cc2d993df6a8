// The real program's windows carry its icon for the window manager and the task bar: each of
// the board's windows holds _NET_WM_ICON at the sizes the build rendered, pixel for pixel the
// icon the package installs (unpremultiplied, as the property wants it).

#include "TestSupport.h"
#include "WmSupport.h"

#include <QImage>
#include <QProcess>
#include <QTest>

#include <map>

namespace {

// The window's _NET_WM_ICON as xprop prints it ("_NET_WM_ICON = 16, 16, 0, …"), one image per
// size; empty while the property is not there.
std::map<int, QImage> windowIcons(const QString &window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("-notype"),
                                          QStringLiteral("32c"), QStringLiteral("_NET_WM_ICON")});
    xprop.waitForFinished(5000);
    const QString printed = QString::fromLocal8Bit(xprop.readAllStandardOutput());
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

    wmtest::ChildProgram m_child;
};

TEST_F(WindowIconWm, BothWindowsCarryTheInstalledIcon)
{
    if (IsSkipped())
        return;
    const QString program = wmtest::copyProgramWithDemoSettings(testsupport::tempFolder());
    ASSERT_FALSE(program.isEmpty());
    ASSERT_TRUE(m_child.start(program));

    for (const QString &name : {QStringLiteral("^集中操作盤$"), QStringLiteral("^ミラトス - 型番:")}) {
        SCOPED_TRACE(name.toStdString());
        QString window;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(window = wmtest::visibleWindow(name)).isEmpty(); }, 15000))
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
