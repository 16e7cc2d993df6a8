/*
 * Parses one command string at a time and turns it into calls on the mixer, answering with an
 * error number. execute() logs the command, splits it on spaces and chooses by the first word;
 * open() parses the raw string again because a path may contain spaces. Verbs and keywords ignore
 * case, while aliases go to the mixer as written.
 */
#include "sound/Commands.h"

#include "sound/Mixer.h"

namespace sound {

namespace {
constexpr qsizetype kLogLimit = 4000;

bool is(const QString &word, const char *keyword)
{
    return word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}
} // namespace

CommandInterpreter::CommandInterpreter(Mixer &mixer)
    : m_mixer(&mixer)
{
}

int CommandInterpreter::execute(const QString &command)
{
    // Logged before parsing, so rejected commands are kept too.
    m_log.append(command);
    if (m_log.size() > kLogLimit)
        m_log.remove(0, m_log.size() - kLogLimit);

    const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return UnknownCommand;
    const QString &verb = words.first();
    if (is(verb, "open"))
        return open(command);
    if (is(verb, "play"))
        return play(words);
    if (is(verb, "stop") || is(verb, "close")) {
        if (words.size() != 2)
            return BadSyntax;
        const QString alias = words[1];
        const bool found = is(verb, "stop") ? m_mixer->stop(alias) : m_mixer->close(alias);
        return found ? NoError : UnknownAlias;
    }
    return UnknownCommand;
}

// open "path" type waveaudio|sequencer alias A [wait]
int CommandInterpreter::open(const QString &command)
{
    const QString head = QStringLiteral("open \"");
    if (!command.startsWith(head, Qt::CaseInsensitive))
        return BadSyntax;
    // The path ends at the next double quote; what follows must be the keywords alone, so a
    // quote inside a path cannot turn the rest of the name into command words.
    const qsizetype endQuote = command.indexOf(QLatin1Char('"'), head.size());
    // The size test comes first, so the index after the quote is in range. A command that ends at
    // the quote is refused.
    if (endQuote < 0 || endQuote + 1 >= command.size() || command[endQuote + 1] != QLatin1Char(' '))
        return BadSyntax;
    const QString path = command.mid(head.size(), endQuote - head.size());
    const QStringList words = command.mid(endQuote + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // type waveaudio alias A gives four words and a closing wait five; here wait is accepted but
    // changes nothing.
    if (words.size() < 4 || words.size() > 5 || !is(words[0], "type") || !is(words[2], "alias") ||
        (words.size() == 5 && !is(words[4], "wait")))
        return BadSyntax;
    if (path.isEmpty())
        return CannotOpen;
    const QString alias = words[3];
    bool opened = false;
    if (is(words[1], "waveaudio"))
        opened = m_mixer->openWave(alias, path);
    else if (is(words[1], "sequencer"))
        opened = m_mixer->openSequencer(alias, path);
    else
        return BadSyntax;
    return opened ? NoError : CannotOpen;
}

// play A from 0 [wait]
int CommandInterpreter::play(const QStringList &words)
{
    // Zero is the only start position accepted, which matches the mixer's play(): it starts at the
    // beginning.
    if (words.size() < 4 || words.size() > 5 || !is(words[2], "from") || words[3] != QLatin1String("0") ||
        (words.size() == 5 && !is(words[4], "wait")))
        return BadSyntax;
    const QString alias = words[1];
    if (!m_mixer->play(alias))
        return UnknownAlias;
    // Five words mean a closing wait, so the call blocks here; without it the sound is left
    // playing.
    if (words.size() == 5)
        m_mixer->waitUntilEnded(alias);
    return NoError;
}

} // namespace sound
