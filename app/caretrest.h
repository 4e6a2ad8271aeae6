#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

// A blinking caret wakes the program twice a second for ever. As on GNOME,
// the caret stops blinking and stays shown after a while without input, so
// an idle window uses no processor time; the next key or click starts the
// blinking again.
class TCaretRest : public QObject {
    Q_OBJECT

public:
    // Starts counting at once, with the desktop's blink rate.
    explicit TCaretRest(QObject* parent = nullptr);

    // How long the caret goes on blinking after the last input.
    void SetTimeout(std::chrono::milliseconds timeout);
    // Input arrived: blink again, and count the timeout from now.
    void Wake();

private:
    QTimer rest_;
    int flashTime_ = 0;
};
