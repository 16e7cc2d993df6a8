// killloop_settings_saver FILE: saves the two settings of the kill loop (KillLoopPairs.h) to FILE
// by turns, for ever, until it is killed.
#include "KillLoopPairs.h"

#include "platform/Failure.h"
#include "settingsfile/mdlIniIoEx.h"

#include <QString>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: killloop_settings_saver FILE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    for (int n = 1;; ++n) {
        mdlIniIoEx::BoardView view;
        const mdlIniIoEx::SettingsRecords records = killloop::generation(n, &view);
        try {
            mdlIniIoEx::saveRecordsFile(path, records, view);
        } catch (const platform::Failure &failure) {
            std::fprintf(stderr, "killloop_settings_saver: %s\n", qPrintable(failure.description()));
            return 1;
        }
    }
}
