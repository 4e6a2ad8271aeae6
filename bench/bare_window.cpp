// The peer for start-up time and memory: a plain Qt Widgets window with the
// same nine controls as VESK's main window, built in code.

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include "bare_controls.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    QLineEdit* principal = BuildBareControls(&window);
    window.show();
    principal->setFocus();
    principal->selectAll();
    return app.exec();
}
