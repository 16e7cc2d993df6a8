#include "hy3/OptionProblem.h"

#include <QCommandLineParser>

namespace hy3 {

namespace {

// "--name=value" or "-name" as typed: the dashes and the name, the value after "=" if any.
struct Typed {
    QString dashed;
    QString name;
    bool hasValue = false;
};

Typed typed(const QString &arg)
{
    Typed t;
    const qsizetype dashes = arg.startsWith(QStringLiteral("--")) ? 2 : 1;
    const qsizetype equals = arg.indexOf(QLatin1Char('='));
    t.dashed = equals < 0 ? arg : arg.left(equals);
    t.name = t.dashed.mid(dashes);
    t.hasValue = equals >= 0;
    return t;
}

bool isOption(const QString &arg)
{
    return arg.size() > 1 && arg.startsWith(QLatin1Char('-'));
}

} // namespace

OptionProblem optionProblem(const QCommandLineParser &parser, const QList<QCommandLineOption> &options,
                            const QStringList &args)
{
    using Kind = OptionProblem::Kind;
    const QStringList unknown = parser.unknownOptionNames();
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QStringLiteral("--"))
            break;
        if (!isOption(arg))
            continue;
        const Typed t = typed(arg);
        if (!unknown.isEmpty()) {
            if (t.name == unknown.first())
                return {Kind::UnknownOption, t.dashed};
            continue;
        }
        for (const QCommandLineOption &option : options) {
            if (!option.names().contains(t.name))
                continue;
            const bool takesValue = !option.valueName().isEmpty();
            if (takesValue && !t.hasValue && i + 1 == args.size())
                return {Kind::MissingValue, t.dashed};
            if (!takesValue && t.hasValue)
                return {Kind::UnexpectedValue, t.dashed};
            if (takesValue && !t.hasValue)
                ++i; // the next argument is its value, whatever it looks like
        }
    }
    // Not found among the arguments (the parser's rules differ from the walk above): name what it
    // calls unknown, or the first option typed.
    if (!unknown.isEmpty())
        return {Kind::UnknownOption, QStringLiteral("--") + unknown.first()};
    for (const QString &arg : args)
        if (isOption(arg))
            return {Kind::UnknownOption, typed(arg).dashed};
    return {Kind::UnknownOption, QString()};
}

} // namespace hy3
