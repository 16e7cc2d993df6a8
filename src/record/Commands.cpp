/*
 * Turns the run options of the command line into an offscreen render to a file or a live playback
 * on screen. runCommand() checks the arguments, makes the QApplication and goes on to render() or
 * play(); both ways read the run file with readRun() before a board is made. A render drives a
 * VirtualRun whose frames and sound pass through EncoderCapture to an EncoderThread, which writes
 * the Output. A playback instead lets a LivePlayer press the keys while the event loop runs.
 */
#include "record/Commands.h"

#include "control/Board.h"
#include "control/SettingsIo.h"
#include "control/frmCtl.h"
#include "panel/Form1.h"
#include "platform/MessageBox.h"
#include "record/EncoderThread.h"
#include "record/LivePlayer.h"
#include "record/LiveRecorder.h"
#include "record/Output.h"
#include "record/VirtualRun.h"
#include "run/RunFile.h"
#include "sound/Mixer.h"
#include "sound/mdlSndAPI.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace record {

namespace {

void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

std::atomic<bool> g_interrupted{false};

// A signal handler may do very little, so it just sets the atomic flag, for SIGINT and SIGTERM
// alike; renderRun() acts on it once play() has returned.
extern "C" void onInterrupt(int)
{
    g_interrupted.store(true);
}

// Messages the board would show in a box go to standard error instead: nobody is there to answer
// a box during a render.
class PrintedMessages : public platform::MessageBoxService {
public:
    platform::MsgResult show(QWidget *, const QString &text, const QString &title, platform::MsgIcon,
                             platform::MsgButtons buttons) override
    {
        // Carriage returns are dropped, as they would move the terminal's cursor back over the
        // line. Both values go in through one arg() call, so a "%1" inside a message is not taken
        // for a place marker.
        print(stderr, QStringLiteral("miratos: %1%2\n")
                          .arg(title.isEmpty() ? QString() : title + QStringLiteral(": "),
                               QString(text).replace(QLatin1Char('\r'), QString())));
        // Gives the affirmative answer, so that a question does not hold up the render: Ok for Ok
        // and OkCancel, Yes for the other button sets.
        switch (buttons) {
        case platform::MsgButtons::Ok:
        case platform::MsgButtons::OkCancel: return platform::MsgResult::Ok;
        default: return platform::MsgResult::Yes;
        }
    }
};

// Minutes are not folded into hours: 125 seconds give 2:05 and 3700 give 61:40.
QString clockText(qint64 seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Sends frames and sound to the encoder; the sound in blocks of a tenth of a second.
class EncoderCapture : public Capture {
public:
    explicit EncoderCapture(EncoderThread &encoder, bool video)
        : m_encoder(encoder)
        , m_video(video)
    {
    }
    bool frame(qint64 index, const QImage &image) override
    {
        // Without video the frame is dropped but reported as taken, so a sound-only run goes on.
        // With video, pushFrame() may wait for room in the queue, which holds the run back to the
        // encoder's pace.
        return !m_video || m_encoder.pushFrame(image, index);
    }
    bool sound(const float *samples, int frames) override
    {
        m_sound.insert(m_sound.end(), samples, samples + size_t(frames) * kChannels);
        // Below a full block nothing is pushed that could report a failure, so failed() is asked
        // instead. At 48000 Hz, say, the limit would be 4800 frames: 1000 and then 4000 frames
        // would go out together as one block of 5000.
        if (m_sound.size() < size_t(kSampleRate / 10) * kChannels)
            return !m_encoder.failed();
        return flush();
    }
    // Sends whatever is gathered, even less than a block; an empty buffer counts as success, as
    // when the run ends just on a block.
    bool flush()
    {
        const bool ok =
            m_sound.empty() || m_encoder.pushSound(m_sound.data(), int(m_sound.size() / kChannels));
        m_sound.clear();
        return ok;
    }

private:
    EncoderThread &m_encoder;
    bool m_video;
    std::vector<float> m_sound;
};

bool readRun(const QString &path, run::Run &out)
{
    const run::ReadResult read = run::readRunFile(path);
    for (const run::RunError &e : read.errors)
        print(stderr, e.format(path) + QLatin1Char('\n'));
    if (!read.ok())
        return false;
    out = read.run;
    return true;
}

int usage(const QString &message)
{
    print(stderr, QStringLiteral("miratos: %1\nmiratos --help で使い方を表示します\n").arg(message));
    return 2;
}

// The offscreen platform says that it cannot raise windows or set their masks; nobody sees them.
QtMessageHandler g_standardMessages = nullptr;

void quietOffscreen(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (g_standardMessages)
        g_standardMessages(type, context, message);
}

int render(const QCommandLineParser &parser, const QString &runPath)
{
    RenderRequest request;
    request.run = runPath;
    request.output = parser.value(QStringLiteral("output"));
    if (request.output.isEmpty())
        return usage(QStringLiteral("--render には -o 出力 が要ります"));
    bool good = false;
    if (parser.isSet(QStringLiteral("fps"))) {
        // toInt() clears good for text that is not a number, so "abc" is refused just as 25 is.
        request.fps = parser.value(QStringLiteral("fps")).toInt(&good);
        if (!good || (request.fps != 30 && request.fps != 60))
            return usage(QStringLiteral("--fps は 30 か 60 です"));
    }
    if (parser.isSet(QStringLiteral("zoom"))) {
        request.zoom = parser.value(QStringLiteral("zoom")).toInt(&good);
        if (!good || request.zoom < 1 || request.zoom > 4)
            return usage(QStringLiteral("--zoom は 1 から 4 です"));
    }
    if (parser.isSet(QStringLiteral("settings")))
        request.settings = parser.value(QStringLiteral("settings"));
    return renderRun(request);
}

} // namespace

int renderRun(const RenderRequest &request)
{
    const QString &out = request.output;
    const int fps = request.fps;
    const int zoom = request.zoom;
    const QString &runPath = request.run;
    OutputKind kind;
    QString why;
    if (!outputKindOf(out, &kind, &why))
        return usage(why);
    run::Run plan;
    if (!readRun(runPath, plan))
        return 2;

    PrintedMessages messages;
    // Kept so that both later ways out can put it back; messages lives on this stack and must not
    // stay installed after the return.
    platform::MessageBoxService *previousMessages = platform::messageBoxService();
    platform::setMessageBoxService(&messages);
    Board::prepareApplication(*qobject_cast<QApplication *>(QCoreApplication::instance()));
    sound::Mixer mixer(kSampleRate);
    int status = 1;
    {
        Board board(mixer);
        if (!request.settings.isEmpty()) {
            const QString settings = request.settings;
            board.LoadSettings = [settings](Board &b) { mdlIniIoEx::LoadSettingsFrom(b, settings); };
        }
        board.start();
        if (zoom > 0)
            board.panel().setZoom(zoom);
        // Delivers what start() and setZoom() may have queued before the panel's size is read for
        // open().
        QCoreApplication::processEvents();

        std::unique_ptr<Output> output = makeOutput(out, kind);
        const bool video = output->hasVideo();
        if (!output->open(board.panel().size(), fps)) {
            print(stderr, QStringLiteral("miratos: %1: %2\n").arg(out, output->error()));
            platform::setMessageBoxService(previousMessages);
            return 1;
        }
        // EncoderThread takes an output that is already open. At most 6 frames may be pending,
        // after which pushFrame() makes the run wait.
        EncoderThread encoder(std::move(output), 6);
        EncoderCapture capture(encoder, video);
        VirtualRun runner(board, mixer, plan, capture, {fps, video});
        if (request.onFrame)
            runner.onFrame = [&request, &board](qint64 index, const QImage &image) {
                request.onFrame(board, index, image);
            };
        QElapsedTimer wall;
        wall.start();
        qint64 lastShown = -1000;
        runner.onProgress = [&] {
            if (wall.elapsed() - lastShown < 500)
                return;
            lastShown = wall.elapsed();
            // At least 1, so that the division below never has a zero divisor. With 60000 ms
            // planned, 15000 played and 5 seconds passed, done is 0.25, speed is 3 and left is (60
            // - 15) / 3 = 15 seconds, shown as 0:15.
            const double planned = double(std::max<qint64>(runner.plannedMs(), 1));
            const double done = std::min(1.0, double(runner.nowMs()) / planned);
            const double seconds = double(wall.elapsed()) / 1000.0;
            const double rate = seconds > 0 ? double(runner.framesCaptured()) / seconds : 0;
            const double speed = seconds > 0 ? double(runner.nowMs()) / 1000.0 / seconds : 0;
            const qint64 left = speed > 0 ? qint64((planned - double(runner.nowMs())) / 1000.0 / speed) : 0;
            print(stderr, QStringLiteral("\r%1%  %2 fps  残り %3 ")
                              .arg(int(done * 100), 3)
                              .arg(rate, 0, 'f', 0)
                              .arg(clockText(std::max<qint64>(left, 0))));
        };
        // Cleared before the handlers go in, or an interrupt left from an earlier render in this
        // process would end this one.
        g_interrupted.store(false);
        auto previous = std::signal(SIGINT, onInterrupt);
        auto previousTerm = std::signal(SIGTERM, onInterrupt);
        const bool played = runner.play(&g_interrupted);
        // The last part block must be queued before finish(), which closes the queue to further
        // sound.
        const bool flushed = played && capture.flush();
        std::signal(SIGINT, previous);
        std::signal(SIGTERM, previousTerm);
        print(stderr, QStringLiteral("\r%1\r").arg(QString(40, QLatin1Char(' '))));
        // Tested ahead of the results, so an interrupt during play() or flush() discards the
        // output whatever they returned.
        if (g_interrupted.load()) {
            encoder.discard();
            print(stderr, QStringLiteral("miratos: 中断しました。何も書いていません\n"));
            // The shell's customary 128 plus SIGINT's number 2; a SIGTERM ends with the same
            // status here.
            status = 130;
        } else if (!played || !flushed || !encoder.finish()) {
            // Reached by a failed run, flush or finish(). The condition stops at the first
            // failure, so finish() is called only when all the sound is queued. The encoder may
            // have no error of its own, as when the run itself failed, hence the general text
            // below.
            const QString error = encoder.error();
            encoder.discard();
            print(stderr, QStringLiteral("miratos: %1: %2\n")
                              .arg(out, error.isEmpty() ? QStringLiteral("書けません") : error));
            status = 1;
        } else {
            const double seconds = double(wall.elapsed()) / 1000.0;
            print(stderr, QStringLiteral("miratos: %1: %2 秒、%3 フレーム（%4 秒で作成）\n")
                              .arg(out)
                              .arg(double(runner.endMs()) / 1000.0, 0, 'f', 3)
                              .arg(video ? runner.framesCaptured() : 0)
                              .arg(seconds, 0, 'f', 1));
            status = 0;
        }
        // Called for all three outcomes above, while the board still exists.
        if (request.onFinished)
            request.onFinished(board, runner);
        board.sound().SndCloseAll();
    }
    platform::setMessageBoxService(previousMessages);
    return status;
}

namespace {

int play(QApplication &app, const QString &runPath)
{
    run::Run plan;
    if (!readRun(runPath, plan))
        return 2;
    Board::prepareApplication(app);
    Board board;
    board.start();
    installLiveRecording(board);
    LivePlayer player(board, plan);
    // The run's end leaves the event loop; the control panel's own close (asking "終了しますか？"
    // and saving the settings) is the operator's, not the run's.
    QObject::connect(&player, &LivePlayer::finished, &app, [] { QCoreApplication::exit(0); });
    // The zero timer fires once exec() is running. start() polls at once and can already finish
    // the run, and an exit() before the loop has started would be lost.
    QTimer::singleShot(0, &player, [&player] { player.start(); });
    const int status = app.exec();
    board.sound().SndCloseAll();
    return status;
}

} // namespace

void addRunOptions(QCommandLineParser &parser, bool withShortOutput)
{
    parser.addOption({QStringLiteral("render"),
                      QStringLiteral("走行ファイル RUN を画面なしで -o OUT に書き出す（docs/run.md）"),
                      QStringLiteral("RUN")});
    QStringList output{QStringLiteral("output")};
    if (withShortOutput)
        output.prepend(QStringLiteral("o"));
    parser.addOption({output, QStringLiteral("--render の出力 (-o): .mp4、.mov、.wav、%d の入った .png"),
                      QStringLiteral("OUT")});
    parser.addOption({QStringLiteral("zoom"), QStringLiteral("--render の拡大 1〜4"), QStringLiteral("N")});
    parser.addOption(
        {QStringLiteral("fps"), QStringLiteral("--render のフレーム数/秒: 30 か 60"), QStringLiteral("FPS")});
    parser.addOption(
        {QStringLiteral("settings"), QStringLiteral("--render に使う設定ファイル"), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("play"), QStringLiteral("走行ファイル RUN を実時間で再生する"),
                      QStringLiteral("RUN")});
}

bool isRunCommand(int argc, char **argv)
{
    // The options of the commands too, so that one given alone is refused there, not ignored.
    for (int i = 1; i < argc; ++i) {
        // "-o" alone belongs to --speak as well; it comes here with --render.
        for (const char *option : {"--render", "--play", "--output", "--zoom", "--fps", "--settings"}) {
            const size_t n = std::strlen(option);
            // Matches the bare option or its "=" form: --fps and --fps=30 count, --fpsx does not.
            if (std::strncmp(argv[i], option, n) == 0 && (argv[i][n] == '\0' || argv[i][n] == '='))
                return true;
        }
    }
    return false;
}

int runCommand(int argc, char **argv)
{
    // The request is checked before any window system is touched, so a mistake is reported
    // without a display too; Qt's own options (-platform, …) are left to QApplication.
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser first;
    addRunOptions(first, true);
    // The result is ignored here, since Qt's own options are still in the list and unknown to this
    // parser; the second parse below reports the errors.
    first.parse(raw);
    const bool rendering = first.isSet(QStringLiteral("render"));
    if (rendering && first.isSet(QStringLiteral("play")))
        return usage(QStringLiteral("--render と --play は一緒に使えません"));
    if (!rendering && !first.isSet(QStringLiteral("play")))
        return usage(QStringLiteral("--render か --play を指定してください"));
    if (!rendering) {
        for (const char *option : {"output", "zoom", "fps", "settings"}) {
            if (first.isSet(QString::fromLatin1(option)))
                return usage(QStringLiteral("--%1 は --render と使います").arg(QString::fromLatin1(option)));
        }
    }
    // A render needs no display: the program picks the offscreen platform itself.
    if (rendering) {
        // This and the message handler must be in place before the QApplication, which picks its
        // platform while it is constructed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        g_standardMessages = qInstallMessageHandler(quietOffscreen);
    }
    QApplication app(argc, argv);
    QCommandLineParser parser;
    addRunOptions(parser, true);
    // QApplication has taken its own options out of arguments() by now, so an option still unknown
    // is an error.
    if (!parser.parse(QCoreApplication::arguments()))
        return usage(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("引数は取りません: %1").arg(parser.positionalArguments().join(u' ')));
    if (rendering)
        return render(parser, parser.value(QStringLiteral("render")));
    return play(app, parser.value(QStringLiteral("play")));
}

} // namespace record
