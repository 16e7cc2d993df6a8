#pragma once

// "hy3 gtfs routes FEED [--json]" and "hy3 gtfs import FEED --route … (--pattern K | --trip …)
// --number N [-o DIR] [--ticket-per-stop] [--keep-pole-names] [--sentences FILE] [--run FILE [--speed K]]
// [--force]".

#include <QString>
#include <QStringList>

#include <cstdio>

namespace hy3 {

struct CommandOutput {
    QString out; // standard output, gathered when outStream is null
    QString err; // standard error
    // Where long standard output (the routes' listing) goes as it is made; null gathers it in out.
    FILE *outStream = nullptr;

    // Writes UTF-8 text to standard output.
    void write(const QByteArray &utf8);
};

// Runs the subcommand after "gtfs" (args starts with "routes" or "import"). Returns the exit status:
// 0 done, 1 a refused feed, route or existing file, 2 a usage error or a file that cannot be read or
// written.
int gtfsCommand(const QStringList &args, CommandOutput &output);

// The help text of the gtfs subcommands.
QString gtfsHelp();

} // namespace hy3
