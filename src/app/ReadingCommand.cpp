/*
 * Runs the reading and speech options from the command line without opening the board: it either
 * prints the kana reading of Japanese texts or joins their speech into one WAV file. The options
 * have to be registered on the parser before the caller asks whether any is present, and the run
 * then parses the arguments again on that same parser. Bad usage ends with exit code 2, a failure
 * while working with 1, and success with 0.
 */
#include "ReadingCommand.h"

#include "platform/SafeWrite.h"
#include "speech/EspeakSynth.h"
#include "speech/JapaneseSpeech.h"
#include "speech/SpeechWave.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace readingcommand {

namespace {

// Names are held without their dashes, as QCommandLineParser expects; registration and lookup
// share them, so the two cannot drift apart.
const QString kReading = QStringLiteral("reading");
const QString kPhonemes = QStringLiteral("phonemes");
const QString kSpeak = QStringLiteral("speak");
const QString kOutput = QStringLiteral("o");
const QString kTable = QStringLiteral("reading-table");

// Silence between two sentences of standard input in one WAV file.
constexpr double kPauseSeconds = 0.3;

void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    // Flushed each time, so a program reading through a pipe gets each result as it is made.
    std::fflush(stream);
}

int usage(const QString &message)
{
    print(stderr, QStringLiteral("miratos: %1\n").arg(message));
    return 2;
}

// The texts asked for: the option's value, or each line of standard input for "-".
QStringList texts(const QString &value)
{
    // An empty value still gives one empty text, whereas "-" with no input gives an empty list.
    if (value != u"-")
        return {value};
    QStringList lines;
    QTextStream in(stdin);
    in.setEncoding(QStringConverter::Utf8);
    QString line;
    while (in.readLineInto(&line))
        lines << line;
    return lines;
}

} // namespace

void addOptions(QCommandLineParser &parser)
{
    parser.addOption({kReading,
                      QStringLiteral("TEXT を読み上げる読み（かな）を表示します（- は標準入力の各行）。"),
                      QStringLiteral("TEXT")});
    parser.addOption({kPhonemes, QStringLiteral("--reading で espeak-ng の音素も表示します。")});
    parser.addOption(
        {kSpeak,
         QStringLiteral("TEXT を読み上げた音声を -o の WAV ファイルに書きます（- は標準入力の各行）。"),
         QStringLiteral("TEXT")});
    parser.addOption(
        {kOutput, QStringLiteral("--speak の書き出し先（WAV ファイル）。"), QStringLiteral("FILE")});
    parser.addOption({kTable, QStringLiteral("読み方の表として FILE を使います（既定はボードの表）。"),
                      QStringLiteral("FILE")});
}

bool wanted(const QCommandLineParser &parser)
{
    // Any of them: one given alone is refused with a message rather than ignored by the board.
    return parser.isSet(kReading) || parser.isSet(kSpeak) || parser.isSet(kPhonemes) ||
           parser.isSet(kOutput) || parser.isSet(kTable);
}

int run(QCommandLineParser &parser, int argc, char *argv[])
{
    // No window system: this runs without a display.
    QCoreApplication app(argc, argv);
    // parse() returns its failure, where process() would print its own message and exit, so bad
    // options also leave through usage().
    if (!parser.parse(QCoreApplication::arguments()))
        return usage(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("引数は取りません: %1").arg(parser.positionalArguments().join(u' ')));
    const bool reading = parser.isSet(kReading), speak = parser.isSet(kSpeak);
    // Equal flags mean neither or both were given; past this check exactly one is set.
    if (reading == speak)
        return usage(QStringLiteral("--reading か --speak のどちらか一つを指定してください"));
    if (parser.isSet(kPhonemes) && !reading)
        return usage(QStringLiteral("--phonemes は --reading と使います"));
    // Catches both mismatches: --speak without -o, and -o with --reading.
    if (speak != parser.isSet(kOutput))
        return usage(speak ? QStringLiteral("--speak には -o FILE.wav が要ります")
                           : QStringLiteral("-o は --speak と使います"));

    JapaneseSpeech::Paths paths;
    if (parser.isSet(kTable))
        paths.readingTableFile = parser.value(kTable);
    const std::unique_ptr<JapaneseSpeech> speech = JapaneseSpeech::create(SpeechOutput{}, paths);
    if (!speech) {
        print(
            stderr,
            QStringLiteral(
                "miratos: 音声合成を開始できません（MeCab の辞書か espeak-ng の日本語の声がありません）\n"));
        return 1;
    }
    // Only a table named by the user must load; the state of the default one is not checked here.
    if (parser.isSet(kTable) && speech->readingTableState() != ReadingTable::LoadResult::Loaded) {
        print(stderr, QStringLiteral("miratos: 読み方の表を読めません: %1\n").arg(parser.value(kTable)));
        return 1;
    }

    if (reading) {
        for (const QString &text : texts(parser.value(kReading))) {
            const QString kana = speech->reading(text);
            if (parser.isSet(kPhonemes))
                print(stdout, kana + u'\t' + EspeakSynth::shared().phonemes(kana) + u'\n');
            else
                print(stdout, kana + u'\n');
        }
        return 0;
    }

    std::vector<float> samples;
    // A count of samples: at 22050 per second the pause would be 6615.
    const auto pause = static_cast<size_t>(kPauseSeconds * speech->sampleRate());
    for (const QString &text : texts(parser.value(kSpeak))) {
        const std::vector<float> sentence = speech->synthesizeNow(text);
        if (sentence.empty())
            continue;
        // The pause goes before each sentence but the first, so the file neither starts nor ends
        // with it. Texts without samples were skipped above and add no second pause: lengths 1000,
        // 0 and 2000 with a pause of 6615 give 9615 samples.
        if (!samples.empty())
            samples.resize(samples.size() + pause, 0.0f);
        samples.insert(samples.end(), sentence.begin(), sentence.end());
    }
    if (samples.empty()) {
        print(stderr, QStringLiteral("miratos: 読み上げるものがありません\n"));
        return 1;
    }
    const QByteArray wave = encodeSpeechWave(samples, speech->sampleRate());
    const QString path = parser.value(kOutput);
    // An empty encoding is turned into a write error, so it shares the report below and the output
    // path is not touched.
    const platform::WriteStatus written = wave.isEmpty()
                                              ? platform::WriteStatus{platform::WriteError::WriteFailed, 0}
                                              : platform::writeDocument(path, wave);
    if (!written.ok()) {
        print(stderr, QStringLiteral("miratos: %1: %2\n").arg(path, platform::describeWriteError(written)));
        return 1;
    }
    return 0;
}

} // namespace readingcommand
