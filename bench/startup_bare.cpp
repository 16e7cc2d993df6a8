// The bare reference of the start-up benchmark (bench/startup.cpp): a Qt Widgets program built
// with the board's Qt and flags that shows one 548x286 label, the display panel's size; with
// --two also a second label of the control panel's size (353x173) in the screen's bottom-right
// corner, where the board puts its control panel.
#include <QApplication>
#include <QLabel>
#include <QScreen>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel first(QStringLiteral("miratos"));
    first.resize(548, 286);
    first.show();
    std::unique_ptr<QLabel> second;
    if (QApplication::arguments().contains(QStringLiteral("--two"))) {
        second = std::make_unique<QLabel>(QStringLiteral("control"));
        second->resize(353, 173);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        second->move(screen.right() + 1 - 353, screen.bottom() + 1 - 173);
        second->show();
    }
    return app.exec();
}
