#include "control/TapeWiring.h"

#include "control/frmCtl.h"
#include "fare/FareLogic.h"
#include "platform/Time.h"
#include "speech/mdlM_Tape.h"

#include <QGroupBox>

namespace tapewiring {

namespace {

// The announcements' view of the control panel and the options. A child of the control panel, so
// it detaches itself when the panel goes.
class ControlTapeHost : public QObject, public mdlM_Tape::Host {
public:
    ControlTapeHost(frmCtl &control, const Options &options, mdlM_Tape &tape)
        : QObject(&control)
        , m_control(&control)
        , m_options(&options)
        , m_tape(&tape)
    {
    }
    ~ControlTapeHost() override { m_tape->setHost(nullptr); }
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
    Sound soundBefore(qint16 soundFlag, bool forward) const override
    {
        const fare::StepSound sound = fare::announcementSound(m_options->soundInfo, soundFlag, forward);
        return {sound.play ? sound.path : QString(), sound.wait};
    }
    QWidget *dialogOwner() const override { return m_control; }

private:
    frmCtl *m_control;
    const Options *m_options;
    mdlM_Tape *m_tape;
};

} // namespace

void install(frmCtl &control, const Options &options, mdlM_Tape &tape)
{
    auto *host = new ControlTapeHost(control, options, tape);
    tape.setHost(host);

    mdlM_Tape *t = &tape;
    // The step flag is tested after every press, bound or not, for the line current afterwards.
    frmCtl *ctl = &control;
    // A press plays its sound (maybe to its end), speaks and steps as one operation: input made
    // meanwhile waits for the step.
    QObject::connect(control.cmdTapeNext, &QPushButton::clicked, ctl, [ctl, t] {
        platform::Operation operation;
        t->TapeNext();
        qint32 index = t->GetTapeIndex();
        if (t->GetTapeStepFlag(index) == 1)
            ctl->StepStop(1);
    });
    QObject::connect(control.cmdTapeBack, &QPushButton::clicked, ctl, [ctl, t] {
        platform::Operation operation;
        t->TapeBack();
        qint32 index = t->GetTapeIndex();
        if (t->GetTapeStepFlag(index) == 1)
            ctl->StepStop(0);
    });
    QObject::connect(control.cmdTapeStop, &QPushButton::clicked, ctl, [t] { t->StopSpeech(); });
    QObject::connect(control.cmdTapeSet, &QPushButton::clicked, ctl, [t] { t->ShowVoiceDialog(); });
}

} // namespace tapewiring
