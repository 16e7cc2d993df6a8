#pragma once

class QCommandLineParser;

// "--reading TEXT" prints the kana the board speaks for TEXT (after the user's reading table and
// every rule), "--phonemes" adds espeak-ng's phonemes, "--speak TEXT -o FILE.wav" writes the
// spoken sentence as a WAV file. TEXT "-" reads standard input, one text per line. None of them
// needs a display.
namespace readingcommand {

void addOptions(QCommandLineParser &parser);
// True when the command line asks for one of them.
bool wanted(const QCommandLineParser &parser);
// Runs it with a QCoreApplication of its own; the exit status.
int run(QCommandLineParser &parser, int argc, char *argv[]);

} // namespace readingcommand
