#pragma once

#include "speech/SpeechEngine.h"
#include "speech/TapeFile.h"

#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class QWidget;

// The route's announcements: the file read at route setting, the buttons that speak them one
// by one, and the speech engine's life.
namespace mdlM_Tape {

// What the module needs of the windows around it: the announcement group of the control panel
// and the options it reads at the moment of use.
class Host {
public:
    virtual ~Host() = default;
    virtual void setGroupEnabled(bool enabled) = 0;
    virtual void setGroupCaption(const QString &caption) = 0;
    // Enables "送り", "戻し", "■" and "調整", in this order.
    virtual void enableTapeButtons() = 0;
    // "常に右記のサウンドを鳴らす" is selected.
    virtual bool alwaysPlaySound() const = 0;
    // "同期再生" is selected: the sound plays to its end before speech starts.
    virtual bool waitForSound() const = 0;
    // The path in the options dialog's sound box i (3: always, 4..6: flags 1..3).
    virtual QString soundPath(int index) const = 0;
    // Owner of the voice dialog.
    virtual QWidget *dialogOwner() const = 0;
};

// The host in use; nullptr detaches. The caller keeps ownership.
void setHost(Host *host);

// Makes the engine InitSpeech creates; nullptr on failure. The default makes the Japanese
// engine playing through the mixer. Tests install one that records what it is asked to say.
using EngineFactory = std::function<std::unique_ptr<SpeechEngine>()>;
void setEngineFactory(EngineFactory factory);

void InitSpeech();
void ReleaseSpeech();
bool SpeechAvailable();
SpeechEngine *engine();

// Loads folder + routeNumber + "tp.csv". Failures disable the group silently.
void LoadTapeData(const QString &folder, const QString &routeNumber);

void TapeNext();
void TapeBack();
void SpeakTapeLine(qint32 &index);
void StopSpeech();
void ShowVoiceDialog();

qint16 GetTapeStepFlag(qint32 &index);
qint16 GetTapeSoundFlag(qint32 &index);
qint32 GetTapeIndex();
qint32 GetTapeCount();
const QVector<TapeLine> &TapeData();

// Forgets the loaded announcements (tests start from a clean module).
void resetForTests();

} // namespace mdlM_Tape
