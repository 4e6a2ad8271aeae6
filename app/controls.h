#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QString>

class QFocusEvent;
class QKeyEvent;
class QMouseEvent;

// A single-line edit field. It selects its whole text when it gets the focus
// by keyboard or by the window's first activation, and on the first release
// of the left mouse button after a click gave it the focus. Enter and Escape
// do nothing in it.
class TEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TEdit(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool selectOnMouseRelease_ = false;
    // The field lost the focus only because its window was deactivated; on
    // reactivation it keeps its caret and selection.
    bool keptThroughDeactivation_ = false;
};

// A push button whose keys work the same on every desktop: Space and Enter
// click it (Enter when released, if it was pressed here with the same
// modifiers), Escape does nothing, and a letter typed without Alt or Ctrl
// clicks the button of the window whose access key it is.
class TButton : public QPushButton {
    Q_OBJECT

public:
    explicit TButton(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int enterKey_ = 0;
    Qt::KeyboardModifiers enterModifiers_;
};

// A push button with a picture of a stock kind. The close kind shows the
// platform's close picture and "&Close", and closes its window when clicked.
class TBitBtn : public TButton {
    Q_OBJECT
    Q_PROPERTY(QString kind READ Kind WRITE SetKind)

public:
    explicit TBitBtn(QWidget* parent = nullptr);

    QString Kind() const { return kind_; }
    // "bkCustom" or "bkClose".
    void SetKind(const QString& kind);

private:
    QString kind_ = QStringLiteral("bkCustom");
};

// Alt with a letter clicks the button whose access key it is, whatever its
// case; plain Alt+letter is usually caught as a shortcut before this runs.
// Returns whether the key was used.
bool HandleAltAccessKey(QWidget* window, const QKeyEvent* event);

// Clicks the enabled, visible button in `window` whose access key ("&C" in its
// text) is `letter`, compared without regard to case. Returns whether one was
// clicked.
bool ClickAccessKey(QWidget* window, QChar letter);
