#pragma once

#include <QString>

class QWidget;

// Shows the modal error dialog with `title` and `text` and waits for the
// answer. It is application-modal, carries the error icon and the buttons
// OK and Cancel in this order on every desktop, OK being the default and
// Escape or the close box standing for Cancel, and it is centred on the
// screen of `interrupted` (the window that was active), or on the primary
// screen. It is a transient child of `interrupted`, so that a compositor
// that places windows itself puts it over that window. Returns whether the
// answer was OK.
bool AskErrorDialog(const QString& title, const QString& text, QWidget* interrupted);
