// The floor of the desktop figures: Qt Widgets showing one empty window of
// the main window's size, centred on the screen as the program opens its own.
#include <QApplication>
#include <QScreen>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(871, 685);
    const QRect screen = window.screen()->availableGeometry();
    window.move(screen.center() - QPoint(window.width() / 2, window.height() / 2));
    window.show();
    return app.exec();
}
