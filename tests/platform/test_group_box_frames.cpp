// Group box frames drawn from Fusion's frame picture read as PNG at once: the first frame loads no
// image plug-in, and every frame looks exactly as Fusion itself draws it.

#include "platform/Fonts.h"
#include "platform/GroupBoxFrames.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLibraryInfo>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <memory>

namespace {

// Runs first in its process: nothing else has read a picture yet.
TEST(GroupBoxFrames, TheFirstFrameLoadsNoImagePlugin)
{
    platform::installGroupBoxFrames();
    QGroupBox box(QStringLiteral("音合使用可"));
    box.resize(86, 85);
    ASSERT_FALSE(box.grab().toImage().isNull());
    const QString folder = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats/");
    int installed = 0;
    for (const char *plugin : {"libqgif.so", "libqico.so", "libqjpeg.so", "libqsvg.so"}) {
        const QString path = folder + QLatin1String(plugin);
        if (!QFile::exists(path))
            continue;
        ++installed;
        void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(handle, nullptr) << plugin;
        if (handle)
            dlclose(handle);
    }
    EXPECT_GT(installed, 0) << "Qt's image plug-ins are installed with Qt";
}

TEST(GroupBoxFrames, FramesLookAsFusionDrawsThem)
{
    platform::installGroupBoxFrames();
    // The tests run under Fusion, so the frames are ours.
    const auto *installed = dynamic_cast<const QProxyStyle *>(QApplication::style());
    ASSERT_NE(installed, nullptr);
    ASSERT_EQ(installed->baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive), 0);
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(fusion);
    struct Case {
        const char *label;
        QString title;
        bool checkable;
        QSize size;
        double points;
    } cases[] = {
        {"Titled", QStringLiteral("音合使用可"), false, {86, 85}, 9},
        {"Untitled", QString(), false, {113, 48}, 9},
        {"Checkable", QStringLiteral("深夜"), true, {115, 94}, 9},
        {"CheckableUntitled", QString(), true, {60, 40}, 9},
        {"LargeTitle", QStringLiteral("系統設定"), false, {133, 60}, 14.25},
        {"Tiny", QStringLiteral("x"), false, {8, 8}, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QGroupBox box(c.title);
        box.setCheckable(c.checkable);
        QFont font = platform::faceFont(QStringLiteral("ＭＳ Ｐゴシック"));
        font.setPointSizeF(c.points);
        box.setFont(font);
        box.resize(c.size);
        const QImage ours = box.grab().toImage();
        box.setStyle(fusion.get());
        const QImage theirs = box.grab().toImage();
        box.setStyle(nullptr);
        ASSERT_EQ(ours.size(), theirs.size());
        EXPECT_TRUE(ours == theirs);
    }
}

} // namespace
