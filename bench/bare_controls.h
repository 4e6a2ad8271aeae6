/*
 * Fills a caller's window with fixed-position controls, using one lambda per kind. Each control is
 * a child of the window, which deletes it. No layout is involved, so resizing the window moves
 * nothing.
 */
#pragma once

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStyle>
#include <QWidget>

// The peer window of the benchmarks: the same caption, position, client size
// and nine controls as VESK's main window, built in code and nothing more.
// Returns the principal field, which takes the focus.
inline QLineEdit* BuildBareControls(QWidget* window)
{
    QFont arial21("Arial");
    // Pixels, not points, keep the text height independent of the screen's logical DPI, as the
    // fixed positions need.
    arial21.setPixelSize(21);

    window->setWindowTitle(QStringLiteral("VESK"));
    window->resize(567, 429);
    window->move(354, 187);

    auto label = [&](const QString& text, int left, int top, int width, int height) {
        auto* control = new QLabel(text, window);
        control->setGeometry(left, top, width, height);
        control->setFont(arial21);
        // Replaces the width and height just set with the text's own size; only left and top last.
        control->adjustSize();
    };
    auto field = [&](int left, int top, int width, int height) {
        auto* control = new QLineEdit(QStringLiteral("0"), window);
        control->setGeometry(left, top, width, height);
        control->setFont(arial21);
        // Comes after setFont() because the hint depends on the font; the width stays, the hinted
        // height replaces the 32 passed in.
        control->resize(width, control->sizeHint().height());
        return control;
    };
    auto button = [&](const QString& text, int left, int top, int width, int height) {
        auto* control = new QPushButton(text, window);
        control->setGeometry(left, top, width, height);
        return control;
    };

    label(QStringLiteral("Kapitalanlage über mehrere Jahre"), 35, 13, 315, 24);
    label(QStringLiteral("Grundkapital:"), 38, 57, 122, 24);
    label(QStringLiteral("Zinssatz:"), 40, 97, 84, 24);
    label(QStringLiteral("Laufzeit"), 40, 137, 73, 24);
    // Tab order follows creation order: the three fields from top to bottom, then the buttons.
    QLineEdit* principal = field(184, 49, 94, 32);
    field(186, 89, 94, 32);
    field(184, 129, 94, 32);
    button(QStringLiteral("Berechnen"), 322, 48, 120, 32);
    QPushButton* close = button(QStringLiteral("&Close"), 321, 129, 119, 33);
    close->setIcon(window->style()->standardIcon(QStyle::SP_DialogCloseButton));
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    return principal;
}
