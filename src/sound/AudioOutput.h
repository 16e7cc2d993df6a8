#pragma once

#include <QString>

#include <memory>

namespace sound {

class Mixer;

// The process's audio output: an SDL device pulling Mixer::instance() from SDL's audio thread,
// as interleaved stereo float. It opens the default device; when that fails it falls back to
// SDL's "dummy" driver in the same process, so everything runs, silently. Created on first use.
class AudioOutput {
public:
    static AudioOutput &instance();
    ~AudioOutput();
    AudioOutput(const AudioOutput &) = delete;
    AudioOutput &operator=(const AudioOutput &) = delete;

    Mixer &mixer() { return *m_mixer; }
    // The SDL driver in use ("pulseaudio", "alsa", "dummy"...), empty if none could be opened.
    QString driver() const { return m_driver; }
    int sampleRate() const { return m_sampleRate; }
    int bufferFrames() const { return m_bufferFrames; }

private:
    AudioOutput();
    bool openDevice();
    static void callback(void *userdata, unsigned char *stream, int length);

    std::unique_ptr<Mixer> m_mixer;
    unsigned m_device = 0;
    QString m_driver;
    int m_sampleRate = 48000;
    int m_bufferFrames = 512;
};

} // namespace sound
