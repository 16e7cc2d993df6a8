#include "ReadingCommand.h"
#include "control/Board.h"
#include "record/Commands.h"

#include "MiratosVersion.h"
#include "control/frmCtl.h"
#include "platform/EndSignals.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>

#include <cstdio>

namespace {

void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// The window icon from the pixels the build rendered, wrapped without decoding or converting.
QIcon windowIcon()
{
    QIcon icon;
    const QString icons = QStringLiteral(":/miratos/icons/");
    for (const QString &size : QDir(icons).entryList(QDir::Dirs)) {
        const int side = size.section(QLatin1Char('x'), 0, 0).toInt();
        const QResource pixels(icons + size + QStringLiteral("/apps/" MIRATOS_APP_ID ".argb32"));
        if (side <= 0 || pixels.compressionAlgorithm() != QResource::NoCompression ||
            pixels.size() != qint64(side) * side * 4)
            continue;
        icon.addPixmap(QPixmap::fromImage(QImage(pixels.data(), side, side, side * 4, QImage::Format_ARGB32),
                                          Qt::NoFormatConversion));
    }
    return icon;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("miratos"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MIRATOS_VERSION));
    // Rendering and playing a run file (docs/run.md).
    if (record::isRunCommand(argc, argv))
        return record::runCommand(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("ミラトス: 路線バスの運賃表示器のシミュレーター"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    readingcommand::addOptions(parser);
    record::addRunOptions(parser, false);

    // --help and --version answer before any window system is touched, so they work without a
    // display. Qt's own options (-platform, -style, …) are left to QApplication below.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    parser.parse(args);
    if (parser.isSet(help)) {
        print(stdout,
              parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("miratos")));
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("miratos %1\n").arg(QStringLiteral(MIRATOS_VERSION)));
        return 0;
    }

    if (readingcommand::wanted(parser))
        return readingcommand::run(parser, argc, argv);

    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(MIRATOS_APP_ID));
    // What QApplication left over must be ours; anything else is a mistake, reported and ended.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        print(stderr,
              QStringLiteral("miratos: 引数は取りません: %1\n").arg(parser.positionalArguments().join(u' ')));
        return 2;
    }
    Board::prepareApplication(app);
    // Before anything starts the sound: SIGTERM, SIGINT and SIGHUP end the board in order.
    platform::EndSignals ending;

    int status = 0;
    {
        Board board;
        ending.setEnd([&board] { board.control().EndInOrder(); });
        board.start();
        // The window icon at each size the build rendered (src/app/CMakeLists.txt), as raw pixels
        // in the form the window system takes. Set once the board's windows exist: each then
        // sends it once, where a window made under an application icon sends it twice.
        QApplication::setWindowIcon(windowIcon());
        record::installLiveRecording(board);
        // A signal answered inside the start (a message box's loop) has ended the board already.
        status = ending.ended() ? 0 : app.exec();
        ending.setEnd({});
    }
    return platform::EndSignals::finish(status);
}
