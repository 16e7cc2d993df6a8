// Feeds arbitrary text to the sound command interpreter, one command a line, driving a mixer that
// a fake output pulls during every wait. The commands reach the files of a small folder only: a
// wave file, a MIDI file and a text file; a command naming any other folder is left out.

#include "FakeOutput.h"
#include "FuzzSupport.h"

#include "platform/Time.h"
#include "sound/Commands.h"
#include "sound/Mixer.h"
#include "FakeClock.h"
#include "WaveWriter.h"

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

// 8 kHz mono 16-bit, 160 frames of a square wave.
std::vector<float> shortWave()
{
    std::vector<float> samples(160);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i / 8) % 2 ? 8000.0f / 32768.0f : -8000.0f / 32768.0f;
    return samples;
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

std::unique_ptr<Rig> g_rig;
int g_inputsOnRig = 0;

// A mixer keeps a synthesiser for every alias that ever held a MIDI file; the fuzzer invents
// aliases without end, so the rig is built anew from time to time to keep the memory flat.
constexpr int kInputsPerRig = 2000;

void newRig()
{
    g_rig.reset();
    g_rig = std::make_unique<Rig>();
    // The fake output pulls one block for every millisecond a wait lasts.
    g_rig->clock.onYield = [] {
        if (g_rig->blocksLeft > 0) {
            --g_rig->blocksLeft;
            g_rig->output.pull();
        }
    };
    g_inputsOnRig = 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    (void)argc;
    static int appArgc = 1;
    static char *appArgv[] = {(*argv)[0], nullptr};
    static QCoreApplication app(appArgc, appArgv);
    const QString folder = fuzzsupport::scratchFolder();
    testsupport::writeWave(folder + QStringLiteral("/tone.wav"), shortWave(), 8000, 1,
                           testsupport::WaveFormat::Pcm16);
    fuzzsupport::writeFile(folder + QStringLiteral("/tune.mid"), shortMidi());
    fuzzsupport::writeFile(folder + QStringLiteral("/notes.txt"), QByteArrayLiteral("not a sound\n"));
    require(QDir::setCurrent(folder));
    newRig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(fuzzsupport::bytesOf(data, size));
    if (text.contains(QLatin1Char('/')))
        return 0;
    if (++g_inputsOnRig > kInputsPerRig)
        newRig();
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
