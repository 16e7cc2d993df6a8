/*
 * Renders short key-press runs to PNG sequences, MP4, MOV and WAV, then reads the results back to
 * check frame counts, pixels, samples, exit codes and leftovers. Tests either call
 * record::renderRun in this process, where an onFrame hook can look at the live board, or start
 * the miratos program when the environment, standard error or a signal matters. Both ways share
 * one fixture, which makes a settings file and moves the process into the demo folder. Fixtures
 * derived from it add the pixel comparison and the table of failing file calls.
 */
#include "MediaDecode.h"
#include "TestSupport.h"

#include "control/Board.h"
#include "panel/Form1.h"
#include "platform/SafeWrite.h"
#include "record/Commands.h"
#include "record/VirtualRun.h"
#include "PanelWidgets.h"
#include "widgets/ChimeiCtl_DX.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>

#include <sndfile.h>

#include <cmath>
#include <csignal>
#include <vector>

namespace {

// Returns the whole file as interleaved samples, so frame f of a stereo file sits at 2 * f and 2 *
// f + 1. A file that cannot be opened gives an empty vector and leaves *channels as it was, so
// callers check the size before indexing.
std::vector<float> readSound(const QString &path, int *channels = nullptr)
{
    // libsndfile wants the format field zero when it opens a file for reading, hence the zeroed
    // struct.
    SF_INFO info{};
    SNDFILE *file = sf_open(path.toUtf8().constData(), SFM_READ, &info);
    if (!file)
        return {};
    // sf_readf_float counts in frames, not samples, so the buffer needs frames times channels
    // elements.
    std::vector<float> samples(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    if (channels)
        *channels = info.channels;
    return samples;
}

// Renders on the demo's settings, routes and sounds, as ./run.sh shows them.
class RenderTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test renders without its
    // settings file.
    void SetUp() override
    {
        m_folder = testsupport::tempFolder();
        m_settings = m_folder + QStringLiteral("/demo.in4");
        QProcess tool;
        tool.start(QStringLiteral(MIRATOS_BINARY_DIR "/bin/demo_settings"), {m_settings});
        ASSERT_TRUE(tool.waitForFinished(30000));
        ASSERT_EQ(tool.exitCode(), 0);
        // Taken before the change of folder, since TearDown goes back to this path.
        m_previousFolder = QDir::currentPath();
        // Relative paths resolve from here on against the demo folder; the step chime test reads
        // sounds/chime_step.wav that way.
        ASSERT_TRUE(QDir::setCurrent(QStringLiteral(MIRATOS_BINARY_DIR "/demo")));
    }
    // The current folder belongs to the whole process, so without this the next test would start
    // in the demo folder.
    void TearDown() override { QDir::setCurrent(m_previousFolder); }

    // The name is fixed, so a second call in one test writes to the same path. The failure is an
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    QString writeRun(const char *text)
    {
        const QString path = m_folder + QStringLiteral("/run.txt");
        EXPECT_TRUE(platform::writeDocument(path, QByteArray(text)).ok());
        return path;
    }

    // Takes the request by value and overwrites its run, output, fps and settings; what a caller
    // sets beforehand, such as onFrame, is kept. The result is renderRun's own status, 0 on
    // success.
    int render(const char *run, const QString &output, int fps, record::RenderRequest request = {})
    {
        request.run = writeRun(run);
        request.output = output;
        request.fps = fps;
        request.settings = m_settings;
        return record::renderRun(request);
    }

    QString m_folder;
    QString m_settings;
    QString m_previousFolder;
};

// Route setting, then a step: the chime, the new stop and its name.
constexpr const char *kStepRun = "0 R 1 Enter\n4.01 Right\n5 end\n";

// Renders one run twice into separate folders and compares them byte by byte, so anything
// depending on thread timing or the clock shows up as a difference.
TEST_F(RenderTest, TheSameRunRendersTheSameFramesAndSound)
{
    const QString a = m_folder + QStringLiteral("/a"), b = m_folder + QStringLiteral("/b");
    ASSERT_TRUE(QDir().mkpath(a) && QDir().mkpath(b));
    // With an announcement: the speech, made on a thread of its own, lands at the same sample too.
    constexpr const char *run = "0 R 1 Enter\n3.5 A\n4.01 Right\n5 end\n";
    ASSERT_EQ(render(run, a + QStringLiteral("/f%04d.png"), 30), 0);
    ASSERT_EQ(render(run, b + QStringLiteral("/f%04d.png"), 30), 0);
    // Sorting by name puts the sound last: its name takes the pattern's leading "f", and "fsound"
    // comes after "f0149" because digits sort before letters.
    const QStringList files = QDir(a).entryList(QDir::Files, QDir::Name);
    // 5 s at 30 fps, and the sound beside them.
    ASSERT_EQ(files.size(), 150 + 1);
    EXPECT_EQ(files.first(), QStringLiteral("f0000.png"));
    EXPECT_EQ(files.at(149), QStringLiteral("f0149.png"));
    EXPECT_EQ(files.last(), QStringLiteral("fsound.wav"));
    EXPECT_EQ(QDir(b).entryList(QDir::Files, QDir::Name), files);
    // The list holds the WAV as well as the pictures, so this loop compares the sound too.
    for (const QString &name : files) {
        QFile fa(a + u'/' + name), fb(b + u'/' + name);
        ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
        ASSERT_EQ(fa.readAll(), fb.readAll()) << name.toStdString();
    }
    int channels = 0;
    const std::vector<float> sound = readSound(a + QStringLiteral("/fsound.wav"), &channels);
    EXPECT_EQ(channels, 2);
    // 5 s of 48000 frames with 2 samples each make 480000 values.
    EXPECT_EQ(sound.size(), size_t(5 * 48000 * 2));
    // Something was heard, and the frames are not all the same picture.
    EXPECT_TRUE(std::any_of(sound.begin(), sound.end(), [](float v) { return v != 0.0f; }));
    EXPECT_NE(QImage(a + QStringLiteral("/f0000.png")), QImage(a + QStringLiteral("/f0149.png")));
}

// Checks the rounding at the end of a run. At 30 fps frame 60 falls at 2000 ms and frame 61 at
// 2033 ms, past the end at 2010, so indices 0 to 60 give 61 frames. At 60 fps frame 120 is at 2000
// ms and frame 121 at about 2017 ms, giving 121.
TEST_F(RenderTest, FrameCountIsTheLengthTimesTheRate)
{
    // 2.01 s: 120.6 frames at 60 fps, 60.3 at 30; a frame whose time is before the end is made.
    for (int fps : {30, 60}) {
        record::RenderRequest request;
        qint64 frames = 0;
        // Comparing the index with a running counter proves that frames arrive in order from 0,
        // with no gap or repeat.
        request.onFrame = [&frames](Board &, qint64 index, const QImage &) { EXPECT_EQ(index, frames++); };
        const QString out = m_folder + QStringLiteral("/count.mp4");
        ASSERT_EQ(render("0 F6\n2.01 end\n", out, fps, request), 0);
        EXPECT_EQ(frames, fps == 60 ? 121 : 61);
        // The hook's count alone would miss frames lost in encoding, so the file is decoded and
        // counted as well.
        EXPECT_EQ(mediadecode::decodeFrames(out).size(), frames);
    }
}

// Compares the rendered sound with the chime file sample by sample, so a shift of even one sample
// fails.
TEST_F(RenderTest, TheStepChimeStartsAtThePressToTheSample)
{
    const QString out = m_folder + QStringLiteral("/step.wav");
    ASSERT_EQ(render("0 R 1 Enter\n6 Right\n7 end\n", out, 60), 0);
    const std::vector<float> sound = readSound(out);
    ASSERT_EQ(sound.size(), size_t(7 * 48000 * 2));
    const std::vector<float> chime = readSound(QStringLiteral("sounds/chime_step.wav"));
    // The loop below reads chime[0] to chime[999]; this also stops the test when the file could
    // not be read.
    ASSERT_GT(chime.size(), 1000u);
    // The press is at frame 288000, so its left and right samples are elements 576000 and 576001.
    // The silent stretch checked before it is 24000 frames, or half a second.
    const size_t press = 6 * 48000;
    // Silence before the press (the route's chime is long over), the chime's samples from it on.
    for (size_t f = press - 24000; f < press; ++f)
        ASSERT_EQ(sound[2 * f], 0.0f) << f;
    // The chime is indexed by frame, which takes it as mono: sample k is expected unchanged in
    // both output channels.
    for (size_t k = 0; k < 1000; ++k) {
        ASSERT_FLOAT_EQ(sound[2 * (press + k)], chime[k]) << k;
        ASSERT_FLOAT_EQ(sound[2 * (press + k) + 1], chime[k]) << k;
    }
}

TEST_F(RenderTest, TheNewStopIsShownFromTheFirstFrameAtOrAfterThePress)
{
    // The press at 4010 ms: frame 120 is at 4000 ms, frame 121 at 4033 ms.
    QMap<qint64, QString> names;
    QMap<qint64, QImage> frames;
    record::RenderRequest request;
    // The name is read from the board while the frame is being made, since after the render only
    // the last state would be left. Names are kept for each frame, pictures only for the four
    // around the press.
    request.onFrame = [&](Board &board, qint64 index, const QImage &frame) {
        names.insert(index, testsupport::widgets(board.panel()).ChimeiCtl->accessibleName());
        if (index >= 119 && index <= 122)
            frames.insert(index, frame);
    };
    ASSERT_EQ(render(kStepRun, m_folder + QStringLiteral("/s%d.png"), 30, request), 0);
    ASSERT_EQ(names.size(), 150);
    const QString first = names.value(120);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(names.value(119), first);
    EXPECT_NE(names.value(121), first);
    EXPECT_EQ(names.value(122), names.value(121));
    // Frames 119 and 120 must match, so that the difference between 120 and 121 can be put down to
    // the press.
    EXPECT_EQ(frames.value(119), frames.value(120));
    EXPECT_NE(frames.value(120), frames.value(121));
}

// What was written against the board painted by Qt itself at the same moment (QWidget::grab).
class WrittenFrames : public RenderTest {
protected:
    // Returns one picture per frame, in frame order, so index k matches frame k of the output. The
    // frame handed to the hook is ignored; using it would compare the renderer with itself.
    QList<QImage> renderAndGrab(const QString &out)
    {
        QList<QImage> grabbed;
        record::RenderRequest request;
        request.onFrame = [&grabbed](Board &board, qint64, const QImage &) {
            // The grab has to happen inside the hook, while the board still shows that frame's
            // moment.
            grabbed.append(board.panel().grab().toImage().convertToFormat(QImage::Format_ARGB32));
        };
        EXPECT_EQ(render("0 R 1 Enter\n1.5 end\n", out, 30, request), 0);
        return grabbed;
    }
    // The board's outline: opaque inside, transparent outside.
    static void expectOutline(const QImage &frame, const QImage &painted, int tolerance)
    {
        // An ASSERT in this helper ends the helper, not the test that called it, so a caller's
        // loop goes on to its next frame.
        ASSERT_EQ(frame.size(), painted.size());
        int differing = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb f = frame.pixel(x, y);
                // Corners are the four 3 by 3 squares. Only there may a pixel be fully
                // transparent; partly transparent pixels fail everywhere.
                const bool corner = (x < 3 || x >= frame.width() - 3) && (y < 3 || y >= frame.height() - 3);
                if (qAlpha(f) == 0) {
                    ASSERT_TRUE(corner) << x << "," << y;
                    continue;
                }
                ASSERT_EQ(qAlpha(f), 255) << x << "," << y;
                const QRgb p = painted.pixel(x, y);
                // The tolerance applies to each colour channel by itself: with 3, red 100 against
                // 103 passes and 100 against 104 counts as differing.
                if (std::abs(qRed(f) - qRed(p)) > tolerance || std::abs(qGreen(f) - qGreen(p)) > tolerance ||
                    std::abs(qBlue(f) - qBlue(p)) > tolerance)
                    ++differing;
            }
        }
        EXPECT_EQ(differing, 0);
        // The rounded corners are cut.
        EXPECT_EQ(qAlpha(frame.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(frame.pixel(frame.width() - 1, frame.height() - 1)), 0);
    }
};

TEST_F(WrittenFrames, PngFramesAreTheBoardExactly)
{
    const QList<QImage> grabbed = renderAndGrab(m_folder + QStringLiteral("/p%03d.png"));
    // 1.5 s at 30 fps is 45 frames, so 0 and 44 below are the first and the last.
    ASSERT_EQ(grabbed.size(), 45);
    for (int k : {0, 20, 44}) {
        // Pads the number to three digits as %03d does: 20 becomes p020.png.
        const QImage frame = QImage(m_folder + QStringLiteral("/p%1.png").arg(k, 3, 10, QLatin1Char('0')))
                                 .convertToFormat(QImage::Format_ARGB32);
        expectOutline(frame, grabbed.at(k), 0);
    }
}

TEST_F(WrittenFrames, ProResFramesKeepTheBoardAndItsOutline)
{
    const QString out = m_folder + QStringLiteral("/board.mov");
    const QList<QImage> grabbed = renderAndGrab(out);
    const QList<QImage> decoded = mediadecode::decodeFrames(out);
    ASSERT_EQ(decoded.size(), grabbed.size());
    // ProRes is a near-lossless codec: the alpha comes back exactly, the colours within a step or two.
    for (int k : {0, 20, 44})
        expectOutline(decoded.at(k), grabbed.at(k), 3);
}

TEST_F(WrittenFrames, H264FramesAreAtLeast40DecibelsFromTheBoard)
{
    const QString out = m_folder + QStringLiteral("/board.mp4");
    const QList<QImage> grabbed = renderAndGrab(out);
    const QList<mediadecode::Planes> decoded = mediadecode::decodePlanes(out);
    ASSERT_EQ(decoded.size(), grabbed.size());
    // Steps of 11 over 45 frames test 0, 11, 22, 33 and 44, so both ends are included.
    for (int k = 0; k < decoded.size(); k += 11) {
        // The board's picture in the encoder's own colour form: the codec's loss alone.
        QImage opaque = grabbed.at(k);
        const double db = mediadecode::psnr(mediadecode::toPlanes(opaque), decoded.at(k));
        EXPECT_GE(db, 40.0) << "frame " << k;
    }
}

TEST_F(RenderTest, RendersWithoutADisplay)
{
    const QString out = m_folder + QStringLiteral("/nodisplay.mp4");
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variables are removed from the child's copy only. QT_QPA_PLATFORM goes too, or a
    // platform chosen for the test process would be passed on and hide a failure to pick one.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(MIRATOS_BINARY_DIR "/bin/miratos"),
                  {QStringLiteral("--render"), writeRun("0 R 1 Enter\n1 end\n"), QStringLiteral("-o"), out,
                   QStringLiteral("--fps"), QStringLiteral("30"), QStringLiteral("--settings"), m_settings});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(mediadecode::decodeFrames(out).size(), 30);
}

TEST_F(RenderTest, ABadRunFileWritesNothing)
{
    QProcess program;
    const QString out = m_folder + QStringLiteral("/bad.mp4");
    program.start(
        QStringLiteral(MIRATOS_BINARY_DIR "/bin/miratos"),
        {QStringLiteral("--render"), writeRun("0 R 1 Enter\n0:03 Rihgt\n"), QStringLiteral("-o"), out});
    ASSERT_TRUE(program.waitForFinished(60000));
    // Status 2 stands for a run that could not be read, apart from the 1 of a failed write.
    EXPECT_EQ(program.exitCode(), 2);
    const QStringList lines = QString::fromUtf8(program.readAllStandardError()).split(u'\n');
    EXPECT_TRUE(lines.contains(m_folder + QStringLiteral("/run.txt:2:6: 知らないキーです: \"Rihgt\"")))
        << lines.join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(RenderTest, CtrlCStopsAndLeavesNothing)
{
    const QString folder = m_folder + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(folder));
    QProcess program;
    // The run lasts ten minutes, or 18000 frames at 30 fps, to leave time for the signal to arrive
    // in the middle of the work.
    program.start(QStringLiteral(MIRATOS_BINARY_DIR "/bin/miratos"),
                  {QStringLiteral("--render"), writeRun("0 R 1 Enter\n10:00 end\n"), QStringLiteral("-o"),
                   folder + QStringLiteral("/long.mp4"), QStringLiteral("--settings"), m_settings});
    ASSERT_TRUE(program.waitForStarted());
    // Under way once its progress shows on standard error.
    program.setReadChannel(QProcess::StandardError);
    QByteArray said;
    // Output may come in pieces, so it is gathered until a percent sign is seen. The loop also
    // ends after 20 s without output or when the program exits, which the next check catches.
    while (!said.contains('%') && program.waitForReadyRead(20000))
        said += program.readAll();
    ASSERT_TRUE(said.contains('%')) << said.toStdString();
    ::kill(pid_t(program.processId()), SIGINT);
    ASSERT_TRUE(program.waitForFinished(60000));
    // 130 is the shell convention for a program ended by SIGINT: 128 plus signal number 2.
    EXPECT_EQ(program.exitCode(), 130);
    // Hidden and system entries are listed too, so a temporary file with a leading dot would be
    // noticed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

// One failure to inject: the output name selects the format, step the kind of file call that fails
// and error the errno it reports.
struct FailRow {
    const char *name;
    const char *output;
    testsupport::FailingCalls::Step step;
    int error;
};

const FailRow kFailRows[] = {
    {"Mp4DiskFull", "out.mp4", testsupport::FailingCalls::Write, ENOSPC},
    {"Mp4FlushFails", "out.mp4", testsupport::FailingCalls::Flush, EIO},
    {"MovDiskFull", "out.mov", testsupport::FailingCalls::Write, ENOSPC},
    {"MovRenameFails", "out.mov", testsupport::FailingCalls::Rename, EROFS},
    {"PngDiskFull", "f%03d.png", testsupport::FailingCalls::Write, ENOSPC},
    {"PngSoundRenameFails", "f%03d.png", testsupport::FailingCalls::Rename, EROFS},
    {"WavDiskFull", "out.wav", testsupport::FailingCalls::Write, ENOSPC},
};

class FailingOutput : public RenderTest, public ::testing::WithParamInterface<FailRow> {};

// Makes one kind of file call fail during a render and expects status 1 and an empty output
// folder.
TEST_P(FailingOutput, LeavesNothingBehind)
{
    const FailRow &row = GetParam();
    // A folder of its own, because m_folder already holds the run and settings files and would not
    // list as empty.
    const QString folder = m_folder + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(folder));
    record::RenderRequest request;
    // The request is filled by hand instead of through render(), which would write the run file
    // while the failing calls are installed.
    request.run = writeRun("0 R 1 Enter\n1 end\n");
    request.output = folder + u'/' + QString::fromLatin1(row.output);
    request.fps = 30;
    request.settings = m_settings;
    testsupport::FailingCalls calls(row.step, row.error);
    int status = 0;
    {
        // The inner block ends this object's life right after renderRun, before the folder is
        // examined.
        testsupport::InstalledCalls installed(&calls);
        status = record::renderRun(request);
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Render, FailingOutput, ::testing::ValuesIn(kFailRows),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
