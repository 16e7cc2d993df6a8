// Feeds arbitrary text to the sound command interpreter, one command a line, driving a mixer that
// a fake output pulls during every wait. The commands reach the files of a small folder only: a
// wave file, a MIDI file and a text file; a command naming any other folder is left out.

#include "FakeOutput.h"
#include "FuzzSupport.h"

#include "platform/Time.h"
#include "sound/Commands.h"
#include "sound/Mixer.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>

#include <cstdint>
#include <memory>

using fuzzsupport::require;

namespace {

// Blocks the fake output pulls for one input at most; after them it stalls, which ends a wait.
constexpr int kBlocksPerInput = 1500;
constexpr int kCommandsPerInput = 64;

QByteArray shortWave()
{
    // 8 kHz mono 16-bit, 160 frames of a square wave.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 frames = 160;
    out.writeRawData("RIFF", 4);
    out << quint32(36 + frames * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(frames * 2);
    for (quint32 i = 0; i < frames; ++i)
        out << qint16((i / 8) % 2 ? 8000 : -8000);
    return bytes;
}

QByteArray shortMidi()
{
    // Format 0, one track: a note on and, 48 ticks later, its note off.
    static const char smf[] = "MThd\0\0\0\x06\0\0\0\x01\0\x60"
                              "MTrk\0\0\0\x0c"
                              "\x00\x90\x3c\x64"
                              "\x30\x80\x3c\x40"
                              "\x00\xff\x2f\x00";
    return QByteArray(smf, sizeof smf - 1);
}

struct Rig {
    sound::Mixer mixer{48000};
    fuzzsupport::FakeOutput output{mixer};
    sound::CommandInterpreter interpreter{mixer};
    platform::FakeClock clock;
    int blocksLeft = 0;
};

Rig *g_rig = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    (void)argc;
    static int appArgc = 1;
    static char *appArgv[] = {(*argv)[0], nullptr};
    static QCoreApplication app(appArgc, appArgv);
    const QString folder = fuzzsupport::scratchFolder();
    fuzzsupport::writeFile(folder + QStringLiteral("/tone.wav"), shortWave());
    fuzzsupport::writeFile(folder + QStringLiteral("/tune.mid"), shortMidi());
    fuzzsupport::writeFile(folder + QStringLiteral("/notes.txt"), QByteArrayLiteral("not a sound\n"));
    require(QDir::setCurrent(folder));
    static Rig rig;
    // The fake output pulls one block for every millisecond a wait lasts.
    rig.clock.onYield = [] {
        if (g_rig->blocksLeft > 0) {
            --g_rig->blocksLeft;
            g_rig->output.pull();
        }
    };
    g_rig = &rig;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(fuzzsupport::bytesOf(data, size));
    if (text.contains(QLatin1Char('/')))
        return 0;
    Rig &rig = *g_rig;
    rig.mixer.closeAll();
    rig.interpreter.clearLog();
    rig.clock.clearRecords();
    rig.blocksLeft = kBlocksPerInput;

    const QStringList commands = text.split(QLatin1Char('\n'));
    int sent = 0;
    for (const QString &command : commands) {
        if (++sent > kCommandsPerInput)
            break;
        const int error = rig.interpreter.execute(command);
        require(error >= sound::NoError && error <= sound::CannotOpen);
        const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (error == sound::NoError && words.size() >= 2) {
            const QString verb = words.first().toLower();
            // A command that succeeded did what it says to the alias it names.
            if (verb == QLatin1String("play") && words.size() == 4)
                require(rig.mixer.isOpen(words[1]));
            if (verb == QLatin1String("close"))
                require(!rig.mixer.isOpen(words[1]));
            if (verb == QLatin1String("stop"))
                require(rig.mixer.isOpen(words[1]) && !rig.mixer.isPlaying(words[1]));
        }
        if (rig.blocksLeft > 0) {
            --rig.blocksLeft;
            rig.output.pull();
        }
    }
    require(rig.interpreter.log().size() == qMin<qsizetype>(commands.size(), kCommandsPerInput));
    return 0;
}
