#include "speech/VoiceDialog.h"

#include "platform/MessageBox.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

QSlider *makeSlider(int lo, int hi, const QString &name, QLabel *value)
{
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(lo, hi);
    slider->setMinimumWidth(200);
    slider->setAccessibleName(name);
    QObject::connect(slider, &QSlider::valueChanged, value, [value](int v) { value->setNum(v); });
    return slider;
}

QWidget *row(QSlider *slider, QLabel *value)
{
    auto *w = new QWidget;
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    value->setMinimumWidth(32);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(slider);
    layout->addWidget(value);
    return w;
}

} // namespace

VoiceDialog::VoiceDialog(QWidget *parent, const QString &title, const VoiceSettings &current,
                         VoiceSettings::LoadResult fileState)
    : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    auto *rateValue = new QLabel;
    auto *pitchValue = new QLabel;
    auto *volumeValue = new QLabel;
    m_rate = makeSlider(VoiceSettings::kMinRate, VoiceSettings::kMaxRate, QStringLiteral("速さ"), rateValue);
    m_pitch =
        makeSlider(VoiceSettings::kMinPitch, VoiceSettings::kMaxPitch, QStringLiteral("高さ"), pitchValue);
    m_volume =
        makeSlider(VoiceSettings::kMinVolume, VoiceSettings::kMaxVolume, QStringLiteral("音量"), volumeValue);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("速さ："), row(m_rate, rateValue));
    form->addRow(QStringLiteral("高さ："), row(m_pitch, pitchValue));
    form->addRow(QStringLiteral("音量："), row(m_volume, volumeValue));

    m_state = new QLabel;
    m_state->setWordWrap(true);
    switch (fileState) {
    case VoiceSettings::LoadResult::Loaded: break;
    case VoiceSettings::LoadResult::Missing:
        m_state->setText(QStringLiteral("音声の設定ファイルがないため、標準の値を使用しています。"));
        break;
    case VoiceSettings::LoadResult::Damaged:
        m_state->setText(QStringLiteral("音声の設定ファイルが壊れているため、標準の値を使用しています。"));
        break;
    }
    m_state->setVisible(!m_state->text().isEmpty());

    auto *test = new QPushButton(QStringLiteral("テスト"));
    test->setAccessibleName(QStringLiteral("テスト"));
    connect(test, &QPushButton::clicked, this, [this] { emit testRequested(settings()); });
    auto *standard = new QPushButton(QStringLiteral("標準に戻す"));
    connect(standard, &QPushButton::clicked, this, [this] { setSettings(VoiceSettings()); });

    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *tools = new QHBoxLayout;
    tools->addWidget(test);
    tools->addWidget(standard);
    tools->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_state);
    layout->addLayout(tools);
    layout->addWidget(buttons);
    setSettings(current);
}

VoiceSettings VoiceDialog::settings() const
{
    VoiceSettings s;
    s.rate = m_rate->value();
    s.pitch = m_pitch->value();
    s.volume = m_volume->value();
    return s;
}

void VoiceDialog::setSettings(const VoiceSettings &s)
{
    m_rate->setValue(s.rate);
    m_pitch->setValue(s.pitch);
    m_volume->setValue(s.volume);
}

QString VoiceDialog::stateText() const
{
    return m_state->text();
}

void VoiceDialog::reportSaveFailure(const QString &path, const platform::WriteStatus &status)
{
    QString text = QStringLiteral("音声の設定を保存できませんでした。\r\n") + path;
    const QString why = platform::describeWriteError(status);
    if (!why.isEmpty())
        text += QStringLiteral("\r\n") + why;
    platform::messageBox(parentWidget(), text, QString(), platform::MsgIcon::Warning);
}
