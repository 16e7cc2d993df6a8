/*
 * Checks where the program looks for a file of its own, where it writes one, and how a file found
 * in one place is carried over to another. The fixture lays out a small tree in a temporary folder
 * and points the program path and XDG_CONFIG_HOME into it, so the platform functions resolve
 * there. The tests then place files whose text names their folder, which lets a later read tell
 * which copy it got. Both settings are process-wide, so they are put back after each test.
 */
#include "platform/Files.h"
#include "platform/OwnFiles.h"
#include "TestSupport.h"
#include "UnwritableFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

void writeText(const QString &path, const QByteArray &text)
{
    // QFile::open does not create missing folders, and the table test deletes the configuration
    // and share folders before each case.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QByteArray readText(const QString &path)
{
    QFile f(path);
    // The marker text keeps a missing file apart from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

// The program in <root>/usr/bin, an installed data folder <root>/usr/share/miratos, and a fresh
// per-user configuration folder.
class OwnFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = testsupport::tempFolder();
        bin = root + QStringLiteral("/usr/bin");
        share = root + QStringLiteral("/usr/share/miratos");
        ASSERT_TRUE(QDir().mkpath(bin));
        platform::setProgramPathOverride(bin + QStringLiteral("/miratos"));
        m_config = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/home/.config")));
        // Asked for only after XDG_CONFIG_HOME is set, since the answer depends on it.
        config = platform::userConfigFolder();
    }
    void TearDown() override
    {
        platform::setProgramPathOverride(QString());
        qputenv("XDG_CONFIG_HOME", m_config);
    }

    QString root, bin, share, config;
    QByteArray m_config;
};

// Which file is read and where one is written, for each place a file may already lie in, with the
// program's folder writable and not.
TEST_F(OwnFiles, ReadFromTheFirstPlaceThatHasOneWrittenWhereTheProgramMay)
{
    // While the program's folder is writable the search order is program, configuration, installed
    // data; while it is not, configuration comes before program. "both" shows the switch: the same
    // two files give "bin" first and "config" second. With no file anywhere, the answer is the
    // place a new one would be written.
    struct Case {
        const char *name;
        bool inProgram, inConfig, inShare;
        const char *readWritable;   // the file read while the program's folder can be written
        const char *readUnwritable; // and while it cannot
    } cases[] = {
        {.name = "none",
         .inProgram = false,
         .inConfig = false,
         .inShare = false,
         .readWritable = "bin",
         .readUnwritable = "config"},
        {.name = "beside the program",
         .inProgram = true,
         .inConfig = false,
         .inShare = false,
         .readWritable = "bin",
         .readUnwritable = "bin"},
        {.name = "in the configuration",
         .inProgram = false,
         .inConfig = true,
         .inShare = false,
         .readWritable = "config",
         .readUnwritable = "config"},
        {.name = "both",
         .inProgram = true,
         .inConfig = true,
         .inShare = false,
         .readWritable = "bin",
         .readUnwritable = "config"},
        {.name = "only installed",
         .inProgram = false,
         .inConfig = false,
         .inShare = true,
         .readWritable = "share",
         .readUnwritable = "share"},
        {.name = "installed and configured",
         .inProgram = false,
         .inConfig = true,
         .inShare = true,
         .readWritable = "config",
         .readUnwritable = "config"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty layout; a copy adopted in the previous round would
        // otherwise count as a configured file.
        QDir(config).removeRecursively();
        QDir(share).removeRecursively();
        QFile::remove(bin + QStringLiteral("/miratos.yomi"));
        if (c.inProgram)
            writeText(bin + QStringLiteral("/miratos.yomi"), "bin");
        if (c.inConfig)
            writeText(config + QStringLiteral("/miratos.yomi"), "config");
        if (c.inShare)
            writeText(share + QStringLiteral("/miratos.yomi"), "share");
        // Returns std::string so that EXPECT_EQ compares text with the table's const char* and not
        // two pointers.
        auto placeOf = [&](const QString &path) -> std::string {
            const QString folder = QFileInfo(path).absolutePath();
            return folder == bin      ? "bin"
                   : folder == config ? "config"
                   : folder == share  ? "share"
                                      : "elsewhere";
        };

        EXPECT_EQ(platform::ownFilePath(QStringLiteral(".yomi")), bin + QStringLiteral("/miratos.yomi"));
        EXPECT_EQ(placeOf(platform::ownFileToRead(QStringLiteral(".yomi"))), c.readWritable);
        {
            testsupport::UnwritableFolder unwritable(bin);
            // GTEST_SKIP returns from the whole test, so the remaining cases are not run either.
            if (!unwritable.active())
                GTEST_SKIP() << unwritable.how();
            EXPECT_EQ(platform::ownFilePath(QStringLiteral(".yomi")),
                      config + QStringLiteral("/miratos.yomi"));
            EXPECT_EQ(placeOf(platform::ownFileToRead(QStringLiteral(".yomi"))), c.readUnwritable);
            // One path to read and write: what was read elsewhere is copied to where it is written.
            const QString adopted = platform::adoptOwnFile(QStringLiteral(".yomi"));
            EXPECT_EQ(adopted, config + QStringLiteral("/miratos.yomi"));
            // Same order as reading from an unwritable program folder. When no file exists,
            // adopting still returns the path but creates nothing there, hence "(none)".
            const QByteArray expected = c.inConfig    ? "config"
                                        : c.inProgram ? "bin"
                                        : c.inShare   ? "share"
                                                      : "(none)";
            EXPECT_EQ(readText(adopted), expected);
        }
        if (c.inProgram) {
            EXPECT_EQ(readText(bin + QStringLiteral("/miratos.yomi")), "bin") << "the program's copy changed";
        }
    }
}

TEST_F(OwnFiles, InstalledDataOnlyBesideAnInstalledProgram)
{
    // SetUp makes usr/bin but not the share folder, so the answer is empty until that folder
    // exists.
    EXPECT_EQ(platform::installedDataFolder(), QString());
    ASSERT_TRUE(QDir().mkpath(share));
    EXPECT_EQ(platform::installedDataFolder(), share);
}

TEST_F(OwnFiles, TheProbeLeavesNothingBehind)
{
    EXPECT_TRUE(platform::canWriteInFolder(bin));
    EXPECT_FALSE(platform::canWriteInFolder(bin + QStringLiteral("/missing")));
    EXPECT_FALSE(platform::canWriteInFolder(QString()));
    // Hidden entries are listed too, so a probe file with a leading dot would show up, as would a
    // "missing" folder created by the check.
    EXPECT_EQ(QDir(bin).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

} // namespace
