#include "sound/Commands.h"

#include "sound/Mixer.h"

namespace sound {

namespace {
constexpr qsizetype kLogLimit = 4000;
}

CommandInterpreter::CommandInterpreter(Mixer &mixer)
    : m_mixer(&mixer)
{
}

int CommandInterpreter::execute(const QString &command)
{
    m_log.append(command);
    if (m_log.size() > kLogLimit)
        m_log.remove(0, m_log.size() - kLogLimit);
    return UnknownCommand;
}

int CommandInterpreter::open(const QString &)
{
    return UnknownCommand;
}

int CommandInterpreter::play(const QStringList &)
{
    return UnknownCommand;
}

void CommandInterpreter::waitForEnd(const QString &) {}

namespace {

CommandInterpreter &interpreter()
{
    static CommandInterpreter i(Mixer::instance());
    return i;
}
} // namespace

int sendCommand(const QString &command)
{
    return interpreter().execute(command);
}

QStringList commandLog()
{
    return interpreter().log();
}

void clearCommandLog()
{
    interpreter().clearLog();
}

} // namespace sound
