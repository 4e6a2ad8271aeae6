#include "app/errordialog.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// How far a window's frame reaches beyond its client area on each side.
QMargins FrameMargins(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

// The dialog is centred on the screen, not on the window that it interrupts,
// and its buttons keep the order OK, Cancel on every desktop: some themes
// (GNOME, macOS) would put Cancel first. Its window is a transient child of
// the window it interrupts: where the compositor places windows itself
// (Wayland), that keeps it over the program and in front of it. It is no
// child widget of that window: it takes the activation and the focus for
// itself, and the window's own focus stays where it was for the return.
class ErrorDialog final : public QMessageBox {
public:
    ErrorDialog(QWidget* owner, QScreen* screen, QMargins otherFrame) : screen_(screen), otherFrame_(otherFrame)
    {
        setStyleSheet(QStringLiteral("QDialogButtonBox { button-layout: 0; }"));
        if (QWindow* ownerWindow = owner ? owner->window()->windowHandle() : nullptr) {
            create();
            windowHandle()->setTransientParent(ownerWindow);
        }
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        if (!event->spontaneous())
            CentreOnScreen();
    }

private:
    void CentreOnScreen()
    {
        QScreen* screen = screen_ ? screen_.data() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QRect area = screen->availableGeometry();
        // Until the window manager has framed the dialog its frame is
        // unknown; the frame of the window it interrupts is the best guess.
        const QMargins own = FrameMargins(*this);
        const QMargins frame = own.isNull() ? otherFrame_ : own;
        const QSize outer = size().grownBy(frame);
        QPoint frameTopLeft(area.x() + (area.width() - outer.width()) / 2,
                            area.y() + (area.height() - outer.height()) / 2);
        // A dialog larger than the screen keeps its top-left corner visible.
        frameTopLeft.rx() = std::max(frameTopLeft.x(), area.x());
        frameTopLeft.ry() = std::max(frameTopLeft.y(), area.y());
        // move() places the frame where the frame is known, the client area
        // where it is not yet.
        move(frameTopLeft + QPoint(frame.left() - own.left(), frame.top() - own.top()));
    }

    QPointer<QScreen> screen_;
    QMargins otherFrame_;
};

} // namespace

bool AskErrorDialog(const QString& title, const QString& text, QWidget* interrupted)
{
    QScreen* screen = interrupted ? interrupted->screen() : QGuiApplication::primaryScreen();
    const QMargins otherFrame = interrupted ? FrameMargins(*interrupted) : QMargins();

    ErrorDialog box(interrupted, screen, otherFrame);
    box.setAttribute(Qt::WA_QuitOnClose, false);
    // Application-modal: every other window of the program takes no input
    // while the dialog is open.
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(title);
    box.setIcon(QMessageBox::Critical);
    // The message quotes what was typed into a field: shown as typed, never
    // read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    QPushButton* ok = box.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel);
    box.exec();
    const bool answeredOk = box.clickedButton() == ok;
    box.hide();
    return answeredOk;
}
