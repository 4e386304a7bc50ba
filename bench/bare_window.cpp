// The floor of the desktop figures: Qt Widgets showing one empty window of
// the main window's size, centred on the screen as the program opens its own.
#include "bare.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    showLikeTheProgram(window);
    return app.exec();
}
