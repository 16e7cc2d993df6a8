#include "platform/Fonts.h"
#include "platform/GroupBoxFrames.h"
#include "platform/ModalInput.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The offscreen platform says at every window that it cannot raise windows or set masks; those
// lines carry nothing for a test and bury the ones that do.
QtMessageHandler g_defaultHandler = nullptr;

void filterMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    g_defaultHandler(type, context, message);
}

} // namespace

// Every suite runs with a real QApplication on the offscreen platform, so windows and
// widgets are built and drawn without a display. Listing the cases (CTest does, to make one test
// of each) runs none and needs no application.
int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The per-user configuration folder is a fresh one of this run: a program folder that cannot be
    // written sends the settings there, and nothing may reach the user's own.
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", qPrintable(config.path()), 1);
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    g_defaultHandler = qInstallMessageHandler(filterMessages);
    QApplication app(argc, argv);
    platform::installFontSubstitutions();
    platform::installModalInput();
    platform::installGroupBoxFrames();
    return RUN_ALL_TESTS();
}
