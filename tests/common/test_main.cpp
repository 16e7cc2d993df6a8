#include "platform/Fonts.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// Every suite runs with a real QApplication on the offscreen platform, so windows and
// widgets are built and drawn without a display.
int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    platform::installFontSubstitutions();
    return RUN_ALL_TESTS();
}
