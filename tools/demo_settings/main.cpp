// demo_settings FILE: writes a settings file that selects the demo's sounds, the names without the
// "次は" prefix and a sample ticket plug-in. The windows' places are left to the board's first start,
// which puts the control panel at the bottom-right corner of the screen it starts on (the screen
// this tool sees, if any, may be another one). Paths are relative: the board runs inside build/demo,
// where the sounds and plug-ins lie; --data-dir DIR names them under DIR instead and makes DIR the
// route and announcement folder.
#include "settingsfile/DemoSettings.h"
#include "settingsfile/mdlIniIoEx.h"

#include "MiratosVersion.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRect>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(MIRATOS_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("ミラトスのデモ用の設定ファイルを書きます"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("音・整理券プラグイン・運賃データのあるフォルダ"),
                                     QStringLiteral("DIR"));
    parser.addOption(dataDir);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("書き出す設定ファイル (miratos.in4)"));
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }

    const mdlIniIoEx::SettingsRecords r = mdlIniIoEx::demoRecords(parser.value(dataDir), QRect());
    try {
        mdlIniIoEx::saveRecordsFile(parser.positionalArguments().first(), r);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "demo_settings: %s\n", e.what());
        return 1;
    }
    return 0;
}
