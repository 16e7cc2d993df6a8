// miratos --reading, --phonemes and --speak, run as a user runs them: without any display.
#include "speech/EspeakSynth.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <vector>

namespace {

// Runs the built program as a child process with chosen arguments and standard input, then checks
// its exit code, both output streams and any sound file it writes. Each test goes through one
// runner, which gathers the finished process into a plain result. Kana and phonemes are compared
// as exact text, while speech is read back through libsndfile and judged by format, length and
// loudness. A run that hangs or crashes yields exit code -1, which matches none of the codes
// expected here (0, 1 or 2).
struct CommandRun {
    int exitCode = -1;
    QString out, err;
};

// The board's program with no display and no platform plug-in chosen: a command that made a
// QApplication with a window system would fail here.
CommandRun miratos(const QStringList &args, const QByteArray &input = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child inherits the rest of the environment, so these must be removed even when the tests
    // themselves run on a desktop.
    for (const char *var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(var));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(testsupport::tempFolder());
    process.start(QStringLiteral(MIRATOS_BINARY_DIR "/bin/miratos"), args);
    process.write(input);
    // Closing the channel gives the child end of file once the input is written; a command reading
    // "-" would otherwise wait for more lines until the timeout.
    process.closeWriteChannel();
    // The limit is 30 seconds. ADD_FAILURE marks the test failed without leaving it, so the caller
    // goes on with an empty result.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << args.join(u' ').toStdString() << " did not finish";
        return {};
    }
    // After a crash QProcess's exit code means nothing, so it is replaced by -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

struct Wave {
    int rate = 0, channels = 0, format = 0;
    std::vector<float> samples;
};

// A file that cannot be opened gives a rate of 0 and no samples, which the caller's check on the
// rate catches.
Wave readWave(const QString &path)
{
    Wave w;
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return w;
    w.rate = info.samplerate;
    w.channels = info.channels;
    w.format = info.format;
    // Samples are interleaved: 100 stereo frames need 200 floats. The read below counts frames,
    // not floats.
    w.samples.resize(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, w.samples.data(), info.frames);
    sf_close(file);
    return w;
}

// Root mean square, the loudness measure: {0.5, -0.5} gives 0.5, where a plain mean would give 0.
// No samples gives 0 instead of dividing by zero.
double rms(const std::vector<float> &s)
{
    double sum = 0;
    for (float v : s)
        sum += double(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

TEST(ReadingCommand, PrintsTheKanaTheBoardSpeaks)
{
    // The rows tell apart the particle は, spoken ワ in 次は, from the は of はちのへ, which stays ハ. Long
    // vowels become ー, as in ちょうめ to チョーメ, and punctuation is kept.
    const struct {
        const char *text;
        const char *kana;
    } rows[] = {
        {"はちのへ", "ハチノヘ"},
        {"次は、六本木一丁目です。", "ツギワ、ロッポンギイッチョーメデス。"},
        {"県立盲学校前", "ケンリツモーガッコーマエ"},
        {"ちょうめ", "チョーメ"},
    };
    for (const auto &row : rows) {
        const CommandRun run = miratos({QStringLiteral("--reading"), QString::fromUtf8(row.text)});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, QString::fromUtf8(row.kana) + u'\n');
    }
}

TEST(ReadingCommand, StandardInputOneTextALineWithPhonemesAndTheUsersTable)
{
    const QString folder = testsupport::tempFolder();
    const QString table = folder + QStringLiteral("/table.yomi");
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("東町\tヒガシマチ\n");
    // Closing flushes the entry to disk before the child opens the table.
    file.close();

    const CommandRun run = miratos({QStringLiteral("--reading"), QStringLiteral("-"),
                                    QStringLiteral("--phonemes"), QStringLiteral("--reading-table"), table},
                                   "東町\nやこう\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The expected phonemes come from the same engine class in this process, so no phoneme
    // spelling is fixed in the test.
    ASSERT_TRUE(EspeakSynth::shared().open());
    EXPECT_EQ(run.out, QStringLiteral("ヒガシマチ\t%1\nヤコー\t%2\n")
                           .arg(EspeakSynth::shared().phonemes(QStringLiteral("ヒガシマチ")),
                                EspeakSynth::shared().phonemes(QStringLiteral("ヤコー"))));
    // A table file that cannot be read is refused, not taken for an empty one.
    EXPECT_EQ(miratos({QStringLiteral("--reading"), QStringLiteral("東町"), QStringLiteral("--reading-table"),
                       folder + QStringLiteral("/none.yomi")})
                  .exitCode,
              1);
}

TEST(ReadingCommand, SpeakWritesAWaveFile)
{
    const QString folder = testsupport::tempFolder();
    const QString one = folder + QStringLiteral("/one.wav"), two = folder + QStringLiteral("/two.wav");
    CommandRun run = miratos(
        {QStringLiteral("--speak"), QStringLiteral("次は、はちのへです。"), QStringLiteral("-o"), one});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const Wave a = readWave(one);
    EXPECT_EQ(a.channels, 1);
    EXPECT_EQ(a.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ASSERT_GT(a.rate, 0);
    EXPECT_GT(a.samples.size(), size_t(a.rate)); // more than a second of speech
    // Length alone would let a silent file pass.
    EXPECT_GT(rms(a.samples), 0.01);

    // Two lines of standard input: both sentences, one after the other.
    run = miratos({QStringLiteral("--speak"), QStringLiteral("-"), QStringLiteral("-o"), two},
                  "次は、はちのへです。\n次は、はちのへです。\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const Wave b = readWave(two);
    // The joined file must be longer than two single ones, by less than a second. With 40000
    // samples at a rate of 22050, it must lie strictly between 80000 and 102050.
    EXPECT_GT(b.samples.size(), 2 * a.samples.size());
    EXPECT_LT(b.samples.size(), 2 * a.samples.size() + size_t(a.rate));
}

TEST(ReadingCommand, RefusesWhatItCannotDo)
{
    const QString folder = testsupport::tempFolder();
    // Code 2 is for arguments that do not fit together, such as --speak without -o or an option
    // without its command. Code 1 is for a well-formed request that fails: a missing folder, or a
    // text that yields no speech.
    const struct {
        QStringList args;
        int exitCode;
    } rows[] = {
        {{QStringLiteral("--speak"), QStringLiteral("次は")}, 2},
        {{QStringLiteral("--reading"), QStringLiteral("a"), QStringLiteral("--speak"), QStringLiteral("b")},
         2},
        {{QStringLiteral("--phonemes")}, 2},
        {{QStringLiteral("-o"), folder + QStringLiteral("/a.wav")}, 2},
        {{QStringLiteral("--reading-table"), folder + QStringLiteral("/t.yomi")}, 2},
        {{QStringLiteral("--reading"), QStringLiteral("a"), QStringLiteral("extra")}, 2},
        {{QStringLiteral("--speak"), QStringLiteral("次は"), QStringLiteral("-o"),
          folder + QStringLiteral("/no/such.wav")},
         1},
        {{QStringLiteral("--speak"), QStringLiteral("★"), QStringLiteral("-o"),
          folder + QStringLiteral("/empty.wav")},
         1},
    };
    for (const auto &row : rows) {
        const CommandRun run = miratos(row.args);
        EXPECT_EQ(run.exitCode, row.exitCode) << row.args.join(u' ').toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("miratos: "))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    // No refused run may leave a file behind, not even an empty one at the path given with -o.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
