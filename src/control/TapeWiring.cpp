#include "control/TapeWiring.h"

#include "control/frmCtl.h"
#include "platform/Time.h"
#include "speech/mdlM_Tape.h"

#include <QGroupBox>

namespace tapewiring {

namespace {

// The announcement module's view of the control panel and the options. A child of the control
// panel, so it detaches itself when the panel goes.
class ControlTapeHost : public QObject, public mdlM_Tape::Host {
public:
    ControlTapeHost(frmCtl &control, const Options &options)
        : QObject(&control)
        , m_control(&control)
        , m_options(&options)
    {
    }
    ~ControlTapeHost() override { mdlM_Tape::setHost(nullptr); }
    ControlTapeHost(const ControlTapeHost &) = delete;
    ControlTapeHost &operator=(const ControlTapeHost &) = delete;

    void setGroupEnabled(bool enabled) override { m_control->grpM_Tape->setEnabled(enabled); }
    void setGroupCaption(const QString &caption) override
    {
        m_control->grpM_Tape->setTitle(caption);
        m_control->grpM_Tape->setAccessibleName(caption);
    }
    void enableTapeButtons() override
    {
        for (QWidget *b :
             {static_cast<QWidget *>(m_control->cmdTapeNext), static_cast<QWidget *>(m_control->cmdTapeBack),
              static_cast<QWidget *>(m_control->cmdTapeStop), static_cast<QWidget *>(m_control->cmdTapeSet)})
            b->setEnabled(true);
    }
    bool alwaysPlaySound() const override { return isSelected(m_options->soundInfo.TapeSndAlways); }
    bool waitForSound() const override { return isSelected(m_options->soundInfo.TapeSndSync); }
    QString soundPath(int index) const override { return soundSlot(m_options->soundInfo, index); }
    QWidget *dialogOwner() const override { return m_control; }

private:
    frmCtl *m_control;
    const Options *m_options;
};

} // namespace

void install(frmCtl &control, const Options &options)
{
    auto *host = new ControlTapeHost(control, options);
    mdlM_Tape::setHost(host);

    control.hooks.LoadTapeData = [](const QString &folder, const QString &route) {
        mdlM_Tape::LoadTapeData(folder, route);
    };
    control.hooks.InitSpeech = [] { mdlM_Tape::InitSpeech(); };
    control.hooks.ReleaseSpeech = [] { mdlM_Tape::ReleaseSpeech(); };
    control.hooks.SpeechAvailable = [] { return mdlM_Tape::SpeechAvailable(); };

    // The step flag is tested after every press, bound or not, for the line current afterwards.
    frmCtl *ctl = &control;
    // A press plays its sound (maybe to its end), speaks and steps as one operation: input made
    // meanwhile waits for the step.
    QObject::connect(control.cmdTapeNext, &QPushButton::clicked, ctl, [ctl] {
        platform::Operation operation;
        mdlM_Tape::TapeNext();
        qint32 index = mdlM_Tape::GetTapeIndex();
        if (mdlM_Tape::GetTapeStepFlag(index) == 1)
            ctl->StepStop(1);
    });
    QObject::connect(control.cmdTapeBack, &QPushButton::clicked, ctl, [ctl] {
        platform::Operation operation;
        mdlM_Tape::TapeBack();
        qint32 index = mdlM_Tape::GetTapeIndex();
        if (mdlM_Tape::GetTapeStepFlag(index) == 1)
            ctl->StepStop(0);
    });
    QObject::connect(control.cmdTapeStop, &QPushButton::clicked, ctl, [] { mdlM_Tape::StopSpeech(); });
    QObject::connect(control.cmdTapeSet, &QPushButton::clicked, ctl, [] { mdlM_Tape::ShowVoiceDialog(); });
}

} // namespace tapewiring
