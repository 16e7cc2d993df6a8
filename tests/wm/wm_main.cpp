#include "control/Board.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// The window-manager suite: a real QApplication on the X server that scripts/with-openbox.sh started.
// Without one (MIRATOS_WM_UNAVAILABLE set) the application runs offscreen and every test skips.
// Listing the cases runs none and needs neither an application nor a display.
int main(int argc, char **argv)
{
    if (std::getenv("MIRATOS_WM_UNAVAILABLE") != nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    Board::prepareApplication(app);
    return RUN_ALL_TESTS();
}
