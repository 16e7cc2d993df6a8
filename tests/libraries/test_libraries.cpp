// The libraries opened at their first use (platform/SharedLibrary.h): the program starts without
// them, each stack loads its own when it is first used, and a stack whose library cannot be loaded
// says so once and does without it.
#include "companion/Plugin.h"
#include "platform/SharedLibrary.h"
#include "record/Output.h"
#include "sound/AudioOutput.h"
#include "sound/Mixer.h"
#include "speech/EspeakSynth.h"
#include "speech/KanaReader.h"

#include "MiratosLibraries.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// Whether the process has the library loaded (without loading it).
bool loaded(const char *soname)
{
    // RTLD_NOLOAD makes dlopen return a handle only when the library is already in the process.
    // Without that flag the question itself would load it, and the checks for its absence would
    // mean nothing.
    void *handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    // A successful dlopen counts as one more user of the library even with RTLD_NOLOAD, so the
    // handle is given back. Otherwise the check would keep the library loaded.
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// Only the test of the program's link reads this list, so a library opened at first use is covered
// there only once its soname stands here.
const char *const kLazy[] = {MIRATOS_SONAME_SDL2,       MIRATOS_SONAME_SNDFILE,  MIRATOS_SONAME_SAMPLERATE,
                             MIRATOS_SONAME_FLUIDSYNTH, MIRATOS_SONAME_ESPEAKNG, MIRATOS_SONAME_MECAB,
                             MIRATOS_SONAME_ZINT,       MIRATOS_SONAME_AVUTIL,   MIRATOS_SONAME_AVCODEC,
                             MIRATOS_SONAME_AVFORMAT,   MIRATOS_SONAME_SWSCALE};

// Reads the NEEDED entries of the built program, which name the libraries it links directly. What
// those libraries pull in for themselves does not show here.
TEST(LazyLibraries, TheProgramLinksNoneOfThem)
{
    QProcess objdump;
    objdump.start(QStringLiteral("objdump"),
                  {QStringLiteral("-p"), QStringLiteral(MIRATOS_BINARY_DIR "/bin/miratos")});
    // False when objdump cannot be started as well as when it takes over 30 seconds. The test
    // stops here because the exit code means nothing without a finished run.
    ASSERT_TRUE(objdump.waitForFinished(30000));
    ASSERT_EQ(objdump.exitCode(), 0) << objdump.readAllStandardError().toStdString();
    QStringList needed;
    for (const QByteArray &line : objdump.readAllStandardOutput().split('\n'))
        if (line.trimmed().startsWith("NEEDED"))
            needed << QString::fromLatin1(line.trimmed().mid(6).trimmed());
    // Shows that the parsing found something: with an empty list every check below would pass.
    ASSERT_TRUE(needed.contains(QStringLiteral("libQt6Widgets.so.6"))) << needed.join(' ').toStdString();
    for (const char *soname : kLazy)
        EXPECT_FALSE(needed.contains(QString::fromLatin1(soname))) << soname;
}

ticketplugin::TicketInputs stop()
{
    ticketplugin::TicketInputs in;
    in.stopName = QStringLiteral("市役所前");
    in.routeNumber = 12;
    in.ticketNumber = 7;
    in.stopIndex = 5;
    return in;
}

// On failure this records the loader's error and returns null, so callers must assert the pointer
// before they use it.
std::shared_ptr<const ticketplugin::Plugin> barcodePlugin()
{
    QString error;
    auto plugin =
        ticketplugin::loadPlugin(QStringLiteral(MIRATOS_BINARY_DIR "/demo/plugins/Nw7Barcode.4SP"), &error);
    EXPECT_TRUE(plugin) << error.toStdString();
    return plugin;
}

// The first barcode element decides, and it must be both drawn and have bars. A ticket without a
// barcode element counts as not drawn.
bool barcodeDrawn(const ticketplugin::Plugin &plugin)
{
    for (const ticketplugin::ResolvedElement &r : ticketplugin::resolveTicket(plugin, stop()))
        if (r.kind == ticketplugin::Element::Kind::Barcode)
            return r.drawn && !r.bars.empty();
    return false;
}

// Reading the plugin must not load Zint; resolving a ticket must. The first check needs a process
// in which nothing earlier has left Zint loaded, as do the like checks in the tests below.
TEST(LazyLibraries, ZintLoadsAtTheFirstBarcode)
{
    const auto plugin = barcodePlugin();
    ASSERT_TRUE(plugin);
    EXPECT_FALSE(loaded(MIRATOS_SONAME_ZINT));
    EXPECT_TRUE(barcodeDrawn(*plugin));
    EXPECT_TRUE(loaded(MIRATOS_SONAME_ZINT));
}

// A MIDI file with one empty track.
QString writeMidi(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("empty.mid"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // No close is needed: the QFile goes out of scope on return, which flushes and closes it
    // before the caller opens the path.
    file.write(QByteArray::fromHex("4d546864000000060000000101e04d54726b0000000400ff2f00"));
    return path;
}

TEST(LazyLibraries, SoundLoadsAtTheFirstSound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(loaded(MIRATOS_SONAME_FLUIDSYNTH));
    EXPECT_FALSE(loaded(MIRATOS_SONAME_SDL2));
    sound::AudioOutput output;
    // A close of what was never opened is no sound.
    EXPECT_FALSE(output.mixer().close(QStringLiteral("S1")));
    EXPECT_FALSE(loaded(MIRATOS_SONAME_SDL2));
    EXPECT_FALSE(loaded(MIRATOS_SONAME_FLUIDSYNTH));
    // The 480 zero samples are silence, but playing a buffer is enough to load SDL, whatever it
    // holds.
    output.mixer().playBuffer(QStringLiteral("speech"), std::vector<float>(480, 0.0f), 48000);
    EXPECT_TRUE(loaded(MIRATOS_SONAME_SDL2));
    // This is SDL's driver that needs no sound hardware, so the test relies on surroundings that
    // make SDL choose it, such as SDL_AUDIODRIVER=dummy.
    EXPECT_EQ(output.driver(), QStringLiteral("dummy"));
    // (Debian's FluidSynth links SDL for its own drivers, so only the MIDI file can tell.)
    EXPECT_TRUE(output.mixer().openSequencer(QStringLiteral("S2"), writeMidi(dir)));
    EXPECT_TRUE(loaded(MIRATOS_SONAME_FLUIDSYNTH));
}

TEST(LazyLibraries, SpeechLoadsWhenItsPartsOpen)
{
    EXPECT_FALSE(loaded(MIRATOS_SONAME_MECAB));
    EXPECT_FALSE(loaded(MIRATOS_SONAME_ESPEAKNG));
    KanaReader reader;
    ASSERT_TRUE(reader.open(KanaReader::defaultDictionaryFolder()));
    EXPECT_TRUE(loaded(MIRATOS_SONAME_MECAB));
    EXPECT_EQ(reader.reading(QStringLiteral("市役所")), QStringLiteral("シヤクショ"));
    // MeCab has been opened and used by now, and eSpeak NG must still be out: each half of the
    // speech stack loads only its own library.
    EXPECT_FALSE(loaded(MIRATOS_SONAME_ESPEAKNG));
    ASSERT_TRUE(EspeakSynth::shared().open());
    EXPECT_TRUE(loaded(MIRATOS_SONAME_ESPEAKNG));
    EXPECT_FALSE(EspeakSynth::shared().synthesize(QStringLiteral("シヤクショ"), VoiceSettings{}).empty());
}

TEST(LazyLibraries, VideoLoadsAtTheFirstFileWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto output = record::makeOutput(dir.filePath(QStringLiteral("run.wav")), record::OutputKind::Wav);
    EXPECT_FALSE(loaded(MIRATOS_SONAME_AVFORMAT));
    EXPECT_FALSE(loaded(MIRATOS_SONAME_AVCODEC));
    // A WAV file has no picture, so the invalid size of QSize() must be accepted here. Making the
    // output loaded nothing; opening it loads both libraries.
    ASSERT_TRUE(output->open(QSize(), 30)) << output->error().toStdString();
    EXPECT_TRUE(loaded(MIRATOS_SONAME_AVFORMAT));
    EXPECT_TRUE(loaded(MIRATOS_SONAME_AVCODEC));
    output->discard();
}

// Each stack with its library replaced by a name that cannot be loaded: one message naming it,
// however often the stack is used, and the stack works on without it as it does for input it
// cannot use.
constexpr char kMissing[] = "libmiratos-missing.so.0";
// Repeats the name in kMissing, so the two must change together. It stops at the opening bracket
// to leave the reason that follows out of the comparison.
const QString kMissingMessage = QStringLiteral("libmiratos-missing.so.0 を読み込めません（");

int count(const QString &text, const QString &part)
{
    return static_cast<int>(text.count(part));
}

TEST(LazyLibraries, WithoutZintTicketsHaveNoBars)
{
    // Must come before the first barcode, since the library is opened at its first use.
    platform::setLibraryNameForTesting(QStringLiteral(MIRATOS_SONAME_ZINT), QString::fromLatin1(kMissing));
    const auto plugin = barcodePlugin();
    ASSERT_TRUE(plugin);
    testing::internal::CaptureStderr();
    // Both draws fall inside the capture, so a second message would be counted.
    const bool first = barcodeDrawn(*plugin);
    const bool second = barcodeDrawn(*plugin);
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(count(err, kMissingMessage), 1) << err.toStdString();
    EXPECT_FALSE(loaded(MIRATOS_SONAME_ZINT));
}

TEST(LazyLibraries, WithoutSdlTheOutputHasNoDevice)
{
    platform::setLibraryNameForTesting(QStringLiteral(MIRATOS_SONAME_SDL2), QString::fromLatin1(kMissing));
    testing::internal::CaptureStderr();
    {
        sound::AudioOutput output;
        EXPECT_TRUE(output.driver().isEmpty());
    }
    sound::AudioOutput again;
    // Ends the capture while the second output still exists, so nothing its destructor writes is
    // counted.
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_EQ(count(err, kMissingMessage), 1) << err.toStdString();
}

TEST(LazyLibraries, WithoutFluidSynthMidiIsRefused)
{
    platform::setLibraryNameForTesting(QStringLiteral(MIRATOS_SONAME_FLUIDSYNTH),
                                       QString::fromLatin1(kMissing));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString midi = writeMidi(dir);
    testing::internal::CaptureStderr();
    sound::Mixer mixer(48000);
    EXPECT_FALSE(mixer.openSequencer(QStringLiteral("S2"), midi));
    EXPECT_FALSE(mixer.openSequencer(QStringLiteral("S3"), midi));
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    // A refusal alone could also come from an unusable MIDI file; the message shows that the
    // library was the cause.
    EXPECT_EQ(count(err, kMissingMessage), 1) << err.toStdString();
    EXPECT_FALSE(loaded(MIRATOS_SONAME_FLUIDSYNTH));
}

TEST(LazyLibraries, WithoutSpeechLibrariesNeitherPartOpens)
{
    platform::setLibraryNameForTesting(QStringLiteral(MIRATOS_SONAME_MECAB), QString::fromLatin1(kMissing));
    platform::setLibraryNameForTesting(QStringLiteral(MIRATOS_SONAME_ESPEAKNG),
                                       QString::fromLatin1(kMissing));
    testing::internal::CaptureStderr();
    KanaReader reader;
    EXPECT_FALSE(reader.open(KanaReader::defaultDictionaryFolder()));
    EXPECT_FALSE(reader.isOpen());
    // A reader that is not open hands the text back unchanged, where an open one gives シヤクショ.
    EXPECT_EQ(reader.reading(QStringLiteral("市役所")), QStringLiteral("市役所"));
    EXPECT_FALSE(EspeakSynth::shared().open());
    EXPECT_FALSE(EspeakSynth::shared().open());
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    // Both libraries were replaced by the same name, so their messages look alike: one from MeCab
    // and one from eSpeak NG, although the latter was opened twice.
    EXPECT_EQ(count(err, kMissingMessage), 2) << err.toStdString();
}

TEST(SharedLibrary, AMissingFunctionFailsTheLibraryAndIsNamed)
{
    platform::SharedLibrary library(MIRATOS_SONAME_ZINT);
    ASSERT_TRUE(library.ok()) << library.failure().toStdString();
    // The pointer is only compared with null. It does not have the function's real signature, so
    // it must not be called.
    void (*present)() = nullptr;
    library.resolve("ZBarcode_Create", present);
    EXPECT_NE(present, nullptr);
    EXPECT_TRUE(library.ok());
    void (*absent)() = nullptr;
    // One unresolved function turns ok() false for the whole library, although the file loaded and
    // an earlier function was found. A caller can therefore resolve everything first and check
    // once.
    library.resolve("ZBarcode_NoSuchFunction", absent);
    EXPECT_EQ(absent, nullptr);
    EXPECT_FALSE(library.ok());
    EXPECT_TRUE(library.failure().contains(QStringLiteral("ZBarcode_NoSuchFunction")))
        << library.failure().toStdString();
    EXPECT_TRUE(platform::libraryFailureMessage(library).startsWith(
        QStringLiteral(MIRATOS_SONAME_ZINT " を読み込めません（")));

    // Here the file itself cannot be loaded, so ok() is false before anything is resolved.
    platform::SharedLibrary missing(kMissing);
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.failure().contains(QString::fromLatin1(kMissing))) << missing.failure().toStdString();
}

} // namespace

// Replacing the libavformat name alone must refuse both kinds of file, with one message between
// the two outputs.
TEST(LazyLibraries, WithoutFfmpegAFileIsRefusedAndNothingWritten)
{
    platform::setLibraryNameForTesting(QStringLiteral(MIRATOS_SONAME_AVFORMAT),
                                       QString::fromLatin1(kMissing));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    testing::internal::CaptureStderr();
    for (const char *name : {"a.mp4", "b.wav"}) {
        const auto output = record::makeOutput(dir.filePath(QString::fromLatin1(name)),
                                               QString::fromLatin1(name).endsWith(QStringLiteral(".mp4"))
                                                   ? record::OutputKind::Mp4
                                                   : record::OutputKind::Wav);
        EXPECT_FALSE(output->open(QSize(64, 32), 30)) << name;
        EXPECT_FALSE(output->error().isEmpty()) << name;
    }
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_EQ(count(err, kMissingMessage), 1) << err.toStdString();
    // The refusal must come before any file is created, so neither a.mp4 nor b.wav may be left
    // behind, not even empty.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_FALSE(loaded(MIRATOS_SONAME_AVFORMAT));
}
