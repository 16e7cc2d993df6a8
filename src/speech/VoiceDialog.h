#pragma once

#include "speech/VoiceSettings.h"

#include <QDialog>

class QLabel;
class QSlider;

// The voice-adjustment dialog: speed, pitch and volume, a test button, OK and cancel.
// It says when the voice file was missing or damaged and the standard values are in use.
class VoiceDialog : public QDialog {
    Q_OBJECT
public:
    VoiceDialog(QWidget *parent, const QString &title, const VoiceSettings &current,
                VoiceSettings::LoadResult fileState);

    VoiceSettings settings() const;
    void setSettings(const VoiceSettings &settings);
    QString stateText() const;
    // "音声の設定を保存できませんでした。", the file and, when known, why.
    void reportSaveFailure(const QString &path, const platform::WriteStatus &status = {});

    QSlider *rateSlider() const { return m_rate; }
    QSlider *pitchSlider() const { return m_pitch; }
    QSlider *volumeSlider() const { return m_volume; }

signals:
    void testRequested(const VoiceSettings &settings);

private:
    QSlider *m_rate;
    QSlider *m_pitch;
    QSlider *m_volume;
    QLabel *m_state;
};
