#include "pvesk/application.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyleHints>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "errors/errortext.h"
#include "errors/exceptions.h"
#include "interest/checkedfloat.h"

TApplication* Application = nullptr;

namespace {

constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// How long the caret blinks after the last key or click (GNOME's default).
constexpr std::chrono::milliseconds kCaretBlinkTimeout{10'000};

// How far a window's frame reaches beyond its client area on each side.
QMargins FrameMargins(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

// The error dialog. It is centred on the screen, not on the window that it
// interrupts, and its buttons keep the order OK, Cancel on every desktop:
// some themes (GNOME, macOS) would put Cancel first.
class ErrorDialog final : public QMessageBox {
public:
    ErrorDialog(QScreen* screen, QMargins otherFrame) : screen_(screen), otherFrame_(otherFrame)
    {
        setStyleSheet(QStringLiteral("QDialogButtonBox { button-layout: 0; }"));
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

// Ends the process at once, from wherever the call comes (inside a handler,
// inside the dialog's nested event loop). Output already written is flushed,
// but no destructor runs: tearing down Qt's global objects while the
// application object and a nested event loop are still on the stack is not
// safe, and the windows go with the process anyway.
[[noreturn]] void EndProcessAtOnce(int exitStatus)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(exitStatus);
}

std::string MessageOf(const std::exception& error)
{
    if (const auto* known = dynamic_cast<const vesk::Exception*>(&error))
        return known->Message();
    return error.what();
}

// A message quotes the field text, and a field can hold megabytes: a dialog
// taller than the screen would hide its buttons, and a word wider than the
// dialog is cut off at its edge. A message longer than kLongestShownMessage
// UTF-16 units keeps its beginning and its end, which says what was wrong,
// and loses its middle; no character is cut in two. Both parts are short
// enough to fit the dialog's width even without a space in them.
constexpr qsizetype kLongestShownMessage = 200;
constexpr qsizetype kShownHead = 60;
constexpr qsizetype kShownTail = 60;

QString ShownMessage(const std::string& message)
{
    const QString whole = QString::fromStdString(message);
    if (whole.size() <= kLongestShownMessage)
        return whole;
    qsizetype head = kShownHead;
    if (whole.at(head - 1).isHighSurrogate())
        --head;
    qsizetype tailStart = whole.size() - kShownTail;
    if (whole.at(tailStart).isLowSurrogate())
        ++tailStart;
    return whole.left(head) + QStringLiteral(" \u2026 ") + whole.mid(tailStart);
}

} // namespace

TApplication::TApplication(int& argc, char** argv, vesk::TFormatSettings formatSettings)
    : QApplication(argc, argv), formatSettings_(std::move(formatSettings))
{
    Application = this;
    // Only the main window's close ends the event loop, never the closing of
    // the error dialog or another window.
    setQuitOnLastWindowClosed(false);

    caretFlashTime_ = styleHints()->cursorFlashTime();
    caretRest_.setSingleShot(true);
    caretRest_.setInterval(kCaretBlinkTimeout);
    connect(&caretRest_, &QTimer::timeout, this, [] { styleHints()->setCursorFlashTime(0); });
    caretRest_.start();
}

void TApplication::SetCaretBlinkTimeout(std::chrono::milliseconds timeout)
{
    caretRest_.setInterval(timeout);
    WakeCaret();
}

void TApplication::WakeCaret()
{
    if (caretFlashTime_ > 0 && styleHints()->cursorFlashTime() == 0)
        styleHints()->setCursorFlashTime(caretFlashTime_);
    caretRest_.start();
}

TApplication::~TApplication()
{
    // The forms go first, the last created first, while the application
    // object still exists.
    for (auto form = forms_.rbegin(); form != forms_.rend(); ++form)
        delete form->data();
    forms_.clear();
    Application = nullptr;
}

QString TApplication::Title()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void TApplication::Initialize()
{
    setDesktopFileName(QStringLiteral("pvesk"));

    // The application icon in every size the resources carry; a missing
    // size is no error.
    QIcon icon;
    for (const int size : kIconSizes) {
        const QString path = QStringLiteral(":/icons/pvesk-%1.png").arg(size);
        if (QFile::exists(path))
            icon.addFile(path, QSize(size, size));
    }
    if (!icon.isNull())
        setWindowIcon(icon);

    initialized_ = true;
}

void TApplication::AdoptForm(QWidget* form)
{
    forms_.emplace_back(form);
    if (!mainForm_) {
        mainForm_ = form;
        // A main window destroyed while the program runs ends it as well.
        connect(form, &QObject::destroyed, this, [this] {
            if (!terminated_)
                Terminate();
        });
    }
}

int TApplication::Run()
{
    if (mainForm_ && !terminated_) {
        mainForm_->setWindowState(mainForm_->windowState()
                                  & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
        mainForm_->show();
        mainForm_->raise();
        mainForm_->activateWindow();
    }
    if (terminated_)
        return 0;
    return exec();
}

void TApplication::Terminate()
{
    terminated_ = true;
    exit(0);
}

void TApplication::HandleException(std::exception_ptr error) noexcept
{
    if (!error)
        return;

    // Step 1: an error while an earlier one is still being handled ends the
    // process; the dialog still open for the earlier one goes with it.
    if (AppHandlingException)
        EndProcessAtOnce(0);

    // Step 2.
    AppHandlingException = true;

    // After an arithmetic error the floating-point rules start afresh.
    vesk::PutFloatingPointRulesInForce();

    // Step 3: a pressed mouse button must not keep a control captured
    // behind the dialog.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();

    // Step 4: every error but EAbort is shown, also those that are not one
    // of the program's own kinds, since an error never ends the program by
    // itself.
    try {
        try {
            std::rethrow_exception(error);
        } catch (const vesk::EAbort&) {
        } catch (const std::exception& caught) {
            ShowException(caught);
        } catch (...) {
            ShowException(std::runtime_error("An unknown error occurred"));
        }
    } catch (...) {
        // The dialog itself failed: that is a second error during handling.
        EndProcessAtOnce(0);
    }

    // Step 5.
    AppHandlingException = false;
}

void TApplication::ShowException(const std::exception& error)
{
    // Step 1.
    if (AppNoExceptionMessages)
        return;
    if (!initialized_ || terminated_ || closingDown())
        return;

    // Steps 2 and 3: the message with its period, then the two lines that
    // explain the buttons.
    const QString text =
        QString::fromStdString(vesk::ErrorDialogText(ShownMessage(MessageOf(error)).toStdString()));

    // Step 4: remember who had the activation and the focus.
    const QPointer<QWidget> activeWindow = QApplication::activeWindow();
    const QPointer<QWidget> focusWidget = QApplication::focusWidget();
    QScreen* screen = activeWindow ? activeWindow->screen() : QGuiApplication::primaryScreen();
    const QMargins otherFrame = activeWindow ? FrameMargins(*activeWindow) : QMargins();

    // Step 5: application-modal, so every other window of the program takes
    // no input while the dialog is open.
    ErrorDialog box(screen, otherFrame);
    box.setAttribute(Qt::WA_QuitOnClose, false);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(Title());
    box.setIcon(QMessageBox::Critical);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    QPushButton* ok = box.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    // Escape and the close box stand for Cancel.
    box.setEscapeButton(cancel);
    box.exec();
    const bool answeredOk = box.clickedButton() == ok;

    // Step 7, Cancel: nothing more is shown, the process ends.
    if (!answeredOk) {
        AppNoExceptionMessages = true;
        EndProcessAtOnce(0);
    }

    // Step 6: the windows take input again; the remembered window and
    // control get the activation and the focus back. The reason chosen
    // selects nothing in an edit field.
    box.hide();
    if (activeWindow)
        activeWindow->activateWindow();
    if (focusWidget)
        focusWidget->setFocus(Qt::ActiveWindowFocusReason);
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
        WakeCaret();
        break;
    default:
        break;
    }
    try {
        const bool handled = QApplication::notify(receiver, event);
        // The main window has agreed to close: that ends the application.
        if (event->type() == QEvent::Close && event->isAccepted() && !terminated_ && mainForm_
            && receiver == mainForm_.data())
            Terminate();
        return handled;
    } catch (...) {
        HandleException(std::current_exception());
        return false;
    }
}
