// Plug-in files: what is not a normal, small file is refused without blocking, and a changed file is
// read again.

#include "companion/Plugin.h"
#include "test_plugin_support.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace plugintest;

namespace {

// Checks how plug-in files are opened, refused and cached, using real files. The tests write
// documents with writePlugin or make links, a pipe and a folder, then read them through
// loadPlugin, which gives an error text, or through infoOf, which passes on to the library call
// and yields 1 for success and 0 for refusal. The caching tests depend on order: a file is read,
// rewritten under the same path and read again.
qint32 infoOf(const QString &path, PlgInfo &info)
{
    return KV4_GetPlgInfo(path, info);
}

TEST(PluginFile, RefusedFiles)
{
    const QString dir = testsupport::tempFolder();
    const QString fifo = dir + QStringLiteral("/pipe.4SP");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir + QStringLiteral("/folder.4SP");
    ASSERT_TRUE(QDir().mkpath(folder));
    // One byte over the limit. Spaces alone would be refused as not JSON, so the expected reason
    // shows that the size is judged first.
    const QString big =
        writePlugin(QByteArray(ticketplugin::kMaxFileBytes + 1, ' '), QStringLiteral("big.4SP"));
    // The link exists but its target does not, and the reason must be that of a missing file.
    const QString dangling = dir + QStringLiteral("/dangling.4SP");
    ASSERT_TRUE(QFile::link(dir + QStringLiteral("/nothing"), dangling));

    // /dev/zero delivers bytes without end, so it has to be refused by its kind before its
    // contents are read.
    struct Case {
        QString path;
        const char *reason;
    } cases[] = {
        {.path = QString(), .reason = "no path"},
        {.path = dir + QStringLiteral("/missing.4SP"), .reason = "not found"},
        {.path = writePlugin(QByteArray(), QStringLiteral("empty.4SP")), .reason = "not JSON"},
        {.path = folder, .reason = "not a normal file"},
        {.path = fifo, .reason = "not a normal file"}, // would block a plain open() with no writer
        {.path = QStringLiteral("/dev/zero"), .reason = "not a normal file"},
        {.path = big, .reason = "larger than"},
        {.path = dangling, .reason = "not found"},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(ticketplugin::loadPlugin(c.path, &error)) << c.path.toStdString();
        // Comparing the start is enough, as a reason may go on with details such as the limit.
        EXPECT_TRUE(error.startsWith(QLatin1String(c.reason)))
            << c.path.toStdString() << ": " << error.toStdString();
        PlgInfo info;
        EXPECT_EQ(infoOf(c.path, info), 0) << c.path.toStdString();
    }
}

TEST(PluginFile, ALinkToAPluginIsRead)
{
    const QString target = writePlugin(bytesOf(plainDocument()));
    const QString link = testsupport::tempFolder() + QStringLiteral("/link.4SP");
    ASSERT_TRUE(QFile::link(target, link));
    PlgInfo info;
    EXPECT_EQ(infoOf(link, info), 1);
    EXPECT_EQ(info.PrevWidth, 100);
}

TEST(PluginFile, AChangedFileIsReadAgain)
{
    const QString path = writePlugin(bytesOf(plainDocument()));
    PlgInfo info;
    ASSERT_EQ(infoOf(path, info), 1);
    EXPECT_EQ(info.PrevWidth, 100);

    // Same size, other content: a new modification time is enough to notice.
    const QByteArray wider = bytesOf(edited(plainDocument(), "width", 300));
    // 100 and 300 have the same number of digits. With unequal sizes, a check of the size alone
    // could pass this test.
    ASSERT_EQ(wider.size(), bytesOf(plainDocument()).size());
    {
        // The scope closes the file and so flushes it before it is read again.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(wider);
    }
    ASSERT_EQ(infoOf(path, info), 1);
    EXPECT_EQ(info.PrevWidth, 300);

    // Broken, then mended again.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("{ broken");
    }
    // The good version read earlier must not be served from memory for a file that is now broken.
    EXPECT_EQ(infoOf(path, info), 0);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytesOf(plainDocument()));
    }
    ASSERT_EQ(infoOf(path, info), 1);
    EXPECT_EQ(info.PrevWidth, 100);
}

TEST(PluginFile, AnUnchangedFileIsServedFromMemory)
{
    const QString path = writePlugin(bytesOf(plainDocument()));
    const auto first = ticketplugin::loadPlugin(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(ticketplugin::loadPlugin(path), first);
    // Many other files pass through the cache; the first one is read again when asked for.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(ticketplugin::loadPlugin(
            writePlugin(bytesOf(plainDocument()), QStringLiteral("p%1.4SP").arg(i))));
    const auto again = ticketplugin::loadPlugin(path);
    ASSERT_TRUE(again);
    // The content is checked and not equality with first, as the file may have been parsed anew
    // after leaving the cache.
    EXPECT_EQ(again->info.PrevWidth, 100);
}

TEST(PluginFile, AFileWithoutReadPermissionIsRefused)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QString path = writePlugin(bytesOf(plainDocument()));
    // The owner keeps write access but can no longer read, which makes opening the file fail.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    QString error;
    EXPECT_FALSE(ticketplugin::loadPlugin(path, &error));
    EXPECT_EQ(error, QStringLiteral("cannot be opened"));
}

} // namespace
