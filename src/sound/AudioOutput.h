#pragma once

#include <QString>

#include <memory>

namespace sound {

class Mixer;

// An SDL audio device pulling its own mixer from SDL's audio thread, as interleaved stereo
// float. The device opens when the mixer makes its first sound (or is tapped, or the driver or
// rate is asked for), so a program that never sounds never loads SDL and the sound server's
// libraries. It opens the default device; when that fails it falls back to SDL's "dummy" driver
// in the same process, so everything runs, silently. The fallback's driver choice is an SDL hint,
// which holds for the whole process: once the default device has failed, outputs opened later
// use the dummy driver too. The board's sound channels (mdlSndAPI) own one.
class AudioOutput {
public:
    AudioOutput();
    ~AudioOutput();
    AudioOutput(const AudioOutput &) = delete;
    AudioOutput &operator=(const AudioOutput &) = delete;

    Mixer &mixer() { return *m_mixer; }
    // The SDL driver in use ("pulseaudio", "alsa", "dummy"...), empty if none could be opened.
    QString driver() const
    {
        open();
        return m_driver;
    }
    int sampleRate() const
    {
        open();
        return m_sampleRate;
    }

private:
    // Opens the device once; const so that asking what was opened can open it.
    void open() const;
    bool openDevice() const;
    static void callback(void *userdata, unsigned char *stream, int length);

    std::unique_ptr<Mixer> m_mixer;
    // The device, once open().
    mutable bool m_opened = false;
    mutable unsigned m_device = 0;
    mutable QString m_driver;
    mutable int m_sampleRate = 48000;
    mutable int m_bufferFrames = 512;
};

} // namespace sound
