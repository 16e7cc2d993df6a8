#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace sound {
class AudioOutput;
class CommandInterpreter;
class Mixer;
} // namespace sound

// The four sound channels "S1" .. "S4" and the audio they play through. Each channel is a device
// addressed by the alias programBaseName() + channel and driven by command strings
// (sound/Commands.h) sent to an interpreter of its own, which drives the mixer. The board owns
// one; its audio output opens on the first command or the first use of mixer(), so a board that
// never sounds opens no device.
class mdlSndAPI {
public:
    // Plays through an audio output of its own (sound/AudioOutput.h), opened on first use.
    mdlSndAPI();
    // Drives a mixer that the caller owns and pulls (tests, tools); no device is opened.
    explicit mdlSndAPI(sound::Mixer &mixer);
    ~mdlSndAPI();
    mdlSndAPI(const mdlSndAPI &) = delete;
    mdlSndAPI &operator=(const mdlSndAPI &) = delete;

    // Plays a ".wav" or ".mid" file on a channel, replacing whatever plays there. With waitForEnd
    // the call returns when the sound has ended (the windows keep painting meanwhile, user input
    // is delivered afterwards) and then pauses pauseMs; otherwise it returns at once.
    // An empty path or one naming no normal file changes nothing on the channel.
    void SndPlayFile(const QString &path, const QString &channel, bool waitForEnd, int pauseMs);

    // Closes the four channels, in order.
    void SndCloseAll();

    // The mixer the channels play on; the speech engine plays there too.
    sound::Mixer &mixer();
    // The audio output, once opened; nullptr before, and always when driving a caller's mixer.
    sound::AudioOutput *output() const { return m_output.get(); }

    // Sends one command to the interpreter; returns a sound::CommandError.
    int sendCommand(const QString &command);
    // The commands sent, oldest first (the last few thousand are kept).
    QStringList commandLog() const;
    void clearCommandLog();

private:
    sound::CommandInterpreter &interpreter();

    // Declared in this order so that the interpreter goes before the mixer it drives.
    std::unique_ptr<sound::AudioOutput> m_output;
    sound::Mixer *m_mixer = nullptr;
    std::unique_ptr<sound::CommandInterpreter> m_interpreter;
};
