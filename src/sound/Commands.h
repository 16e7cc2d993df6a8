#pragma once

#include <QString>
#include <QStringList>

namespace sound {

class Mixer;

// Error numbers returned by the command interpreter. Callers of the channels ignore them.
enum CommandError {
    NoError = 0,
    UnknownCommand = 1,
    BadSyntax = 2,
    UnknownAlias = 3,
    CannotOpen = 4,
};

// Reads media-control command strings and drives a mixer:
//   open "path" type waveaudio|sequencer alias A [wait]
//   play A from 0 [wait]
//   stop A
//   close A
// The path is taken strictly between the first two double quotes; anything else after it must
// be the words above. "play ... wait" returns when the sound has ended, keeping the windows
// painted meanwhile (platform::clock().waitPaintingUntil).
class CommandInterpreter {
public:
    explicit CommandInterpreter(Mixer &mixer);

    int execute(const QString &command);

    // Commands received, oldest first (the last few thousand are kept).
    const QStringList &log() const { return m_log; }
    void clearLog() { m_log.clear(); }

private:
    int open(const QString &command);
    int play(const QStringList &words);

    Mixer *m_mixer;
    QStringList m_log;
};

} // namespace sound
