/*
 * Stops caret blinking for the whole application by setting Qt's cursor flash time to 0 when a
 * single-shot timer runs out, and puts the remembered rate back on waking.
 */
#include "app/caretrest.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace {

// How long the caret blinks after the last key or click (GNOME's default).
constexpr std::chrono::milliseconds kCaretBlinkTimeout{10'000};

} // namespace

TCaretRest::TCaretRest(QObject* parent) : QObject(parent)
{
    flashTime_ = QGuiApplication::styleHints()->cursorFlashTime();
    rest_.setSingleShot(true);
    rest_.setInterval(kCaretBlinkTimeout);
    connect(&rest_, &QTimer::timeout, this, [] { QGuiApplication::styleHints()->setCursorFlashTime(0); });
    rest_.start();
}

void TCaretRest::SetTimeout(std::chrono::milliseconds timeout)
{
    rest_.setInterval(timeout);
    Wake();
}

void TCaretRest::Wake()
{
    QStyleHints* hints = QGuiApplication::styleHints();
    // A remembered rate of 0 means the desktop had blinking off, so it stays off.
    if (flashTime_ > 0 && hints->cursorFlashTime() == 0)
        hints->setCursorFlashTime(flashTime_);
    rest_.start();
}
