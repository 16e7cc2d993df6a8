#include "platform/Fonts.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    platform::installFontSubstitutions();

    // The display panel: a frameless board window; closing it ends the process.
    QWidget panel(nullptr, Qt::FramelessWindowHint);
    panel.setWindowTitle(QStringLiteral("ミラトス"));
    panel.setFixedSize(548, 286);
    panel.setStyleSheet(QStringLiteral("background: black;"));
    panel.show();
    return app.exec();
}
