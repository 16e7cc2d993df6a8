#pragma once

#include "speech/ReadingTable.h"
#include "speech/VoiceSettings.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTableWidget;

// The voice-adjustment dialog: speed, pitch and volume, the reading table (words and the kana
// they are said as: add, edit in place, delete), a sentence to try, a test button, OK and cancel.
// It says when the voice file or the reading table was missing or damaged.
class VoiceDialog : public QDialog {
    Q_OBJECT
public:
    VoiceDialog(QWidget *parent, const QString &title, const VoiceSettings &current,
                VoiceSettings::LoadResult fileState, const ReadingTable &table = ReadingTable(),
                ReadingTable::LoadResult tableState = ReadingTable::LoadResult::Loaded);

    VoiceSettings settings() const;
    void setSettings(const VoiceSettings &settings);
    QString stateText() const;
    // "音声の設定を保存できませんでした。", the file and, when known, why.
    void reportSaveFailure(const QString &path, const platform::WriteStatus &status = {});

    // The table as edited; rows with an empty word are left out.
    ReadingTable readingTable() const;
    // True once the user has added, edited or deleted an entry.
    bool tableChanged() const { return m_tableChanged; }
    // The sentence the test button speaks.
    QString sampleText() const;
    // "読み方の表を保存できませんでした。", the file and, when known, why.
    void reportTableSaveFailure(const QString &path, const platform::WriteStatus &status);

    QSlider *rateSlider() const { return m_rate; }
    QSlider *pitchSlider() const { return m_pitch; }
    QSlider *volumeSlider() const { return m_volume; }
    QTableWidget *tableWidget() const { return m_table; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *deleteButton() const { return m_delete; }

    // Refuses to close with a reading that is not kana, and says which row.
    void accept() override;

signals:
    void testRequested(const VoiceSettings &settings);

private:
    void addRow(const QString &surface, const QString &kana);

    QSlider *m_rate;
    QSlider *m_pitch;
    QSlider *m_volume;
    QLabel *m_state;
    QTableWidget *m_table;
    QPushButton *m_add;
    QPushButton *m_delete;
    QLineEdit *m_sample;
    bool m_tableChanged = false;
};
