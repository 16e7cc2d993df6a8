#pragma once

#include "speech/SpeechEngine.h"
#include "tapefile/TapeFile.h"

#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class QWidget;
class mdlSndAPI;

// The route's announcements: the file read at route setting, the buttons that speak them one
// by one, and the speech engine's life. The board owns one; its pre-announcement sounds play on
// the board's sound channels, and the default speech engine plays through their mixer.
class mdlM_Tape {
public:
    // What the announcements need of the windows around them: the announcement group of the
    // control panel and the options read at the moment of use.
    class Host {
    public:
        virtual ~Host() = default;
        virtual void setGroupEnabled(bool enabled) = 0;
        virtual void setGroupCaption(const QString &caption) = 0;
        // Enables "送り", "戻し", "■" and "調整", in this order.
        virtual void enableTapeButtons() = 0;
        // The sound before a line with this sound flag, on "送り" (forward) or "戻し": its path,
        // empty for none, and whether it plays to its end before speech starts.
        struct Sound {
            QString path;
            bool wait = false;
        };
        virtual Sound soundBefore(qint16 soundFlag, bool forward) const = 0;
        // Owner of the voice dialog.
        virtual QWidget *dialogOwner() const = 0;
    };

    // Makes the engine InitSpeech creates; nullptr on failure. The default makes the Japanese
    // engine playing through the channels' mixer. Tests install one that records what it is
    // asked to say.
    using EngineFactory = std::function<std::unique_ptr<SpeechEngine>()>;

    explicit mdlM_Tape(mdlSndAPI &sound);
    ~mdlM_Tape();
    mdlM_Tape(const mdlM_Tape &) = delete;
    mdlM_Tape &operator=(const mdlM_Tape &) = delete;

    // The host in use; nullptr detaches. The caller keeps ownership.
    void setHost(Host *host) { m_host = host; }
    // An empty factory restores the default.
    void setEngineFactory(EngineFactory factory) { m_factory = std::move(factory); }

    void InitSpeech();
    void ReleaseSpeech();
    bool SpeechAvailable() const { return m_available; }
    SpeechEngine *engine() const { return m_engine.get(); }

    // Loads folder + routeNumber + "tp.csv". Failures disable the group silently.
    void LoadTapeData(const QString &folder, const QString &routeNumber);

    void TapeNext();
    void TapeBack();
    void SpeakTapeLine(qint32 &index);
    void StopSpeech();
    void ShowVoiceDialog();

    qint16 GetTapeStepFlag(qint32 &index) const;
    qint16 GetTapeSoundFlag(qint32 &index) const;
    qint32 GetTapeIndex() const { return m_index; }
    qint32 GetTapeCount() const { return m_count; }
    const QVector<TapeLine> &TapeData() const { return m_data; }

private:
    std::unique_ptr<SpeechEngine> makeDefaultEngine();
    void playSound(qint32 index, bool forward, const QString &channel);

    mdlSndAPI &m_sound;
    Host *m_host = nullptr;
    EngineFactory m_factory;
    std::unique_ptr<SpeechEngine> m_engine;
    bool m_available = false;
    QVector<TapeLine> m_data; // index 0 is line 1
    qint32 m_count = 0;
    qint32 m_index = 0;
};
