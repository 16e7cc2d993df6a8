#include "control/Board.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Board::prepareApplication(app);

    Board board;
    board.start();
    return app.exec();
}
