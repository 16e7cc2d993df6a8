#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

class QCommandLineParser;

namespace hy3 {

// Why a QCommandLineParser refused the arguments, found from the parser's unknown names and the
// options it was given, never from its error text (English, and worded by Qt's version).
struct OptionProblem {
    enum class Kind {
        UnknownOption,   // an option that is not offered
        MissingValue,    // an option that takes a value came last, without one
        UnexpectedValue, // an option without a value was given one ("--bom=1")
    };
    Kind kind = Kind::UnknownOption;
    QString option; // as it was typed, without "=value": "-o", "--yaml"
};

// For a parser whose parse(args) failed; args without the program's name, options those added.
OptionProblem optionProblem(const QCommandLineParser &parser, const QList<QCommandLineOption> &options,
                            const QStringList &args);

} // namespace hy3
