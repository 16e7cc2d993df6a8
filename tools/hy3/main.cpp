/*
 * Passes the arguments, without the program name, to hy3::run and returns its status.
 */
#include "hy3/Command.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return hy3::run(args, stdout, stderr);
}
