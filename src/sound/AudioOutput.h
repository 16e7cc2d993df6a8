#pragma once

#include <QString>

#include <memory>

namespace sound {

class Mixer;

// An SDL audio device pulling its own mixer from SDL's audio thread, as interleaved stereo
// float. It opens the default device; when that fails it falls back to SDL's "dummy" driver in
// the same process, so everything runs, silently. The fallback's driver choice is an SDL hint,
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
    QString driver() const { return m_driver; }
    int sampleRate() const { return m_sampleRate; }

private:
    bool openDevice();
    static void callback(void *userdata, unsigned char *stream, int length);

    std::unique_ptr<Mixer> m_mixer;
    unsigned m_device = 0;
    QString m_driver;
    int m_sampleRate = 48000;
    int m_bufferFrames = 512;
};

} // namespace sound
