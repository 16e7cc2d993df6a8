#include "control/Board.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// The window-manager suite: a real QApplication on the X server that run_under_wm.sh started.
// Without one (MIRATOS_WM_UNAVAILABLE set) the application runs offscreen and every test skips.
int main(int argc, char **argv)
{
    if (std::getenv("MIRATOS_WM_UNAVAILABLE") != nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    Board::prepareApplication(app);
    return RUN_ALL_TESTS();
}
