#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

// The speech engine as the announcement buttons use it: speak a sentence, stop, a status read
// after each speak, and a voice-adjustment dialog.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;

    // Starts speaking the sentence; any sentence still being spoken ends first.
    virtual void Speak(const QString &sentence) = 0;
    // Ends any current speech at once.
    virtual void Stop() = 0;
    // Read right after each Speak: -1 when the engine could not start the sentence (not ready, or
    // nothing speakable in it), 0 when speech started. The caller then stops once more.
    virtual qint32 Status() const = 0;
    // Shows the voice-adjustment dialog over parent, modally.
    virtual void ShowVoiceDialog(QWidget *parent, const QString &title) = 0;
};
