/*
 * Gives edit fields and buttons their own keyboard and focus behaviour on top of Qt's. Key events
 * are first checked for Enter, Escape and access keys; what is left goes to the Qt base class.
 * Both kinds of control share the access key search, which looks through the buttons of the window
 * and clicks the first match. State kept between events links a press to its release: a pending
 * selection in the edit field, a pending Enter in the button, each dropped when the focus really
 * leaves.
 */
#include "app/controls.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QStyle>

#include <limits>


namespace {

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The modifiers that make a key a command: Shift and the keypad do not.
Qt::KeyboardModifiers Chord(const QKeyEvent* event)
{
    return event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
}

// The access key of a button text: the character after a single "&".
QChar AccessKey(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        // A doubled "&" is a literal ampersand and is skipped as a pair: "A && &B" yields B. A
        // lone "&" at the end yields no key.
        if (text[i + 1] != u'&')
            return text[i + 1];
        ++i;
    }
    return {};
}

} // namespace

bool ClickAccessKey(QWidget* window, QChar letter)
{
    if (!window || letter.isNull())
        return false;
    const QChar wanted = letter.toCaseFolded();
    const auto buttons = window->findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        // The search also descends into child dialogs, whose buttons belong to a different window
        // and must not be clicked from here.
        if (!button->isEnabled() || !button->isVisible() || button->window() != window)
            continue;
        const QChar key = AccessKey(button->text());
        if (!key.isNull() && key.toCaseFolded() == wanted) {
            button->click();
            return true;
        }
    }
    return false;
}

bool HandleAltAccessKey(QWidget* window, const QKeyEvent* event)
{
    // Shift is masked out, so Alt+Shift+C still counts, while Ctrl+Alt+C does not.
    if (Chord(event) != Qt::AltModifier)
        return false;
    QChar letter;
    // Letters come from the key code, so they work even when the event carries no text; other
    // characters need the text.
    if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        letter = QChar(u'a' + (event->key() - Qt::Key_A));
    else if (event->text().size() == 1)
        letter = event->text()[0];
    return ClickAccessKey(window, letter);
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent)
{
    // Any text of any length; the calculation judges it.
    setMaxLength(std::numeric_limits<int>::max());
}

void TEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Tab, Shift+Tab and an access key select the whole text in QLineEdit
    // itself; the first activation and a click are the program's own.
    switch (event->reason()) {
    case Qt::ActiveWindowFocusReason:
        // The window's first activation hands the focus to the first field.
        if (!keptThroughDeactivation_)
            selectAll();
        break;
    case Qt::MouseFocusReason:
        // Selecting has to wait for the release, because the press that follows this focus change
        // places the caret and would clear the selection.
        selectOnMouseRelease_ = true;
        break;
    default:
        break;
    }
    keptThroughDeactivation_ = false;
}

void TEdit::focusOutEvent(QFocusEvent* event)
{
    const bool deactivated = event->reason() == Qt::ActiveWindowFocusReason ||
                             event->reason() == Qt::PopupFocusReason;
    keptThroughDeactivation_ = deactivated;
    if (!deactivated)
        selectOnMouseRelease_ = false;
    QLineEdit::focusOutEvent(event);
}

void TEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && selectOnMouseRelease_) {
        selectOnMouseRelease_ = false;
        selectAll();
    }
}

void TEdit::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape are accepted here so that they do not travel on to the parent, where a
    // dialog would act on them.
    if (IsEnter(event->key()) || event->key() == Qt::Key_Escape || HandleAltAccessKey(window(), event)) {
        event->accept();
        return;
    }
    // Alt with a character is a command, never typing; AltGr is not Alt here.
    if (Chord(event) == Qt::AltModifier && !event->text().isEmpty() && event->text()[0].isPrint()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TEdit::keyReleaseEvent(QKeyEvent* event)
{
    if (IsEnter(event->key()) || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QLineEdit::keyReleaseEvent(event);
}

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
    // Enter is handled here, never through the window's default button.
    setAutoDefault(false);
    setDefault(false);
}

void TButton::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (IsEnter(key)) {
        // Only a fresh press arms the click; repeats from a key already held down when the focus
        // arrived do not.
        if (!event->isAutoRepeat()) {
            enterKey_ = key;
            enterModifiers_ = event->modifiers();
            setDown(true);
        }
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape || HandleAltAccessKey(window(), event)) {
        event->accept();
        return;
    }
    const QString text = event->text();
    if (Chord(event) == Qt::NoModifier && text.size() == 1 && text[0].isLetterOrNumber()) {
        if (ClickAccessKey(window(), text[0])) {
            event->accept();
            return;
        }
    }
    QPushButton::keyPressEvent(event);
}

void TButton::keyReleaseEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (IsEnter(key)) {
        event->accept();
        if (event->isAutoRepeat())
            return;
        // The match is worked out before the state is cleared, and the state is cleared before
        // click(), whose handlers may move the focus or close the window. Pressing Return and
        // releasing the keypad's Enter raises the button without a click.
        const bool pressedHere = enterKey_ == key && enterModifiers_ == event->modifiers();
        const bool wasPending = enterKey_ != 0;
        enterKey_ = 0;
        if (wasPending)
            setDown(false);
        if (pressedHere)
            click();
        return;
    }
    if (key == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

void TButton::focusOutEvent(QFocusEvent* event)
{
    // Losing the focus cancels a pending Enter, so a later release cannot click.
    if (enterKey_ != 0) {
        enterKey_ = 0;
        setDown(false);
    }
    QPushButton::focusOutEvent(event);
}

TBitBtn::TBitBtn(QWidget* parent) : TButton(parent)
{
    // The kind is read at click time, so this one connection also serves a kind set later.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (kind_ == QLatin1String("bkClose"))
            window()->close();
    });
}

void TBitBtn::SetKind(const QString& kind)
{
    kind_ = kind;
    if (kind_ == QLatin1String("bkClose")) {
        setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton, nullptr, this));
        setText(QStringLiteral("&Close"));
    }
}
