// The peer for start-up time and memory: a plain Qt Widgets window with the
// same nine controls as VESK's main window, built in code, with the same
// caption, position, client size and fonts, and nothing else.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

namespace {

QFont Arial21()
{
    QFont font("Arial");
    font.setPixelSize(21);
    return font;
}

template <class Control>
Control* Place(QWidget* window, const QString& text, int left, int top, int width, int height,
               bool arial)
{
    auto* control = new Control(text, window);
    control->setGeometry(left, top, width, height);
    if (arial)
        control->setFont(Arial21());
    return control;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle("VESK");
    window.resize(567, 429);
    window.move(354, 187);

    Place<QLabel>(&window, QString::fromUtf8("Kapitalanlage über mehrere Jahre"), 35, 13, 315, 24, true)
        ->adjustSize();
    Place<QLabel>(&window, "Grundkapital:", 38, 57, 122, 24, true)->adjustSize();
    Place<QLabel>(&window, "Zinssatz:", 40, 97, 84, 24, true)->adjustSize();
    Place<QLabel>(&window, "Laufzeit", 40, 137, 73, 24, true)->adjustSize();
    auto* principal = Place<QLineEdit>(&window, "0", 184, 49, 94, 32, true);
    Place<QLineEdit>(&window, "0", 186, 89, 94, 32, true);
    Place<QLineEdit>(&window, "0", 184, 129, 94, 32, true);
    Place<QPushButton>(&window, "Berechnen", 322, 48, 120, 32, false);
    auto* close = Place<QPushButton>(&window, "&Close", 321, 129, 119, 33, false);
    close->setIcon(window.style()->standardIcon(QStyle::SP_DialogCloseButton));
    QObject::connect(close, &QPushButton::clicked, &window, &QWidget::close);

    window.show();
    principal->setFocus();
    principal->selectAll();
    return app.exec();
}
