#include "app/application.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "app/errordialog.h"
#include "app/lazyicon.h"
#include "app/placement.h"
#include "app/shownmessage.h"
#include "errors/errortext.h"
#include "errors/exceptions.h"
#include "interest/checkedfloat.h"

TApplication* Application = nullptr;

namespace {

// Ends the process at once, from wherever the call comes (inside a handler,
// inside the dialog's nested event loop). Output already written is flushed:
// C's buffers, and with them the C++ streams, which write through to C's as
// long as they are synchronised with it (the default). No destructor runs:
// tearing down Qt's global objects while the application object and a
// nested event loop are still on the stack is not safe, and the windows go
// with the process anyway.
[[noreturn]] void EndProcessAtOnce(int exitStatus)
{
    std::fflush(nullptr);
    std::_Exit(exitStatus);
}

std::string MessageOf(const std::exception& error)
{
    if (const auto* known = dynamic_cast<const vesk::Exception*>(&error))
        return known->Message();
    return error.what();
}

} // namespace

TApplication::TApplication(int& argc, char** argv, vesk::TFormatSettings formatSettings,
                           vesk::TPaperSize paperSize)
    : QApplication(argc, argv), formatSettings_(std::move(formatSettings)), paperSize_(paperSize)
{
    Application = this;
    // Only the main window's close ends the event loop, never the closing of
    // the error dialog or another window.
    setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication()
{
    // The forms go first, while the application object still exists.
    DestroyForms();
    Application = nullptr;
}

void TApplication::DestroyForms()
{
    for (auto form = forms_.rbegin(); form != forms_.rend(); ++form)
        delete form->data();
    forms_.clear();
}

void TApplication::EndWhereTeardownHangs(int exitStatus)
{
    // Qt's Wayland client, on closing its connection, can wait for ever for
    // its own event thread, which waits for a read that another of its
    // threads left prepared (doc/design.md, "Qt's faults").
    if (platformName().startsWith(QLatin1String("wayland")))
        EndAfterForms(exitStatus);
}

void TApplication::EndAfterForms(int exitStatus)
{
    DestroyForms();
    EndProcessAtOnce(exitStatus);
}

QString TApplication::Title()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void TApplication::Initialize()
{
    setDesktopFileName(QStringLiteral("pvesk"));

    // The application icon in every size the resources carry. Its images
    // are read when a window shows the icon, not here.
    QList<std::pair<QSize, QString>> images;
    for (const int size : {VESK_ICON_SIZES}) {
        const QString file = QStringLiteral(":/icons/pvesk-%1.png").arg(size);
        if (QFile::exists(file))
            images.append({QSize(size, size), file});
    }
    if (!images.isEmpty())
        setWindowIcon(LazyImageIcon(std::move(images)));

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
        // Qt on X11 hands a new window's icon to the window system twice, when
        // the native window is made and again right after, each time every
        // size converted and sent (1.4 MB for the six sizes). The main window
        // is therefore made while the application has no icon; the icon then
        // reaches it once, before it is mapped. On which Qt and how that was
        // seen: doc/design.md, "Qt's faults".
        const QIcon icon = windowIcon();
        if (!icon.isNull())
            setWindowIcon(QIcon());
        mainForm_->setWindowState(mainForm_->windowState()
                                  & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
        KeepFrameOnScreen(mainForm_);
        mainForm_->show();
        if (!icon.isNull())
            setWindowIcon(icon);
        // In front and active, as a program's window is after its start
        // (against no fault of Qt's: doc/design.md, "Qt's faults").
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

    // A second error while an earlier one is still being handled ends the
    // process; the dialog still open for the earlier one goes with it.
    if (AppHandlingException)
        EndProcessAtOnce(0);

    AppHandlingException = true;

    // After an arithmetic error the floating-point rules start afresh.
    vesk::PutFloatingPointRulesInForce();

    // A pressed mouse button must not keep a control captured behind the
    // dialog.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();

    // Every error but EAbort is shown, also those that are not one of the
    // program's own kinds, since an error never ends the program by itself.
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

    AppHandlingException = false;
}

void TApplication::ShowException(const std::exception& error)
{
    // Nothing is shown after Cancel, before the desktop presence is set up
    // or while the program ends.
    if (AppNoExceptionMessages)
        return;
    if (!initialized_ || terminated_ || closingDown())
        return;

    // The message with its period, then the two lines that explain the
    // buttons.
    const QString text =
        QString::fromStdString(vesk::ErrorDialogText(ShownMessage(MessageOf(error)).toStdString()));

    // Who had the activation and the focus gets them back after OK.
    const QPointer<QWidget> activeWindow = QApplication::activeWindow();
    const QPointer<QWidget> focusWidget = QApplication::focusWidget();

    // The dialog belongs to the window it interrupts; when no window of the
    // program is active (the desktop has the focus elsewhere), to the main
    // window while it is shown.
    QWidget* interrupted = activeWindow.data();
    if (!interrupted && mainForm_ && mainForm_->isVisible())
        interrupted = mainForm_.data();

    if (!AskErrorDialog(Title(), text, interrupted)) {
        // Cancel: nothing more is shown, the process ends.
        AppNoExceptionMessages = true;
        EndProcessAtOnce(0);
    }

    // The windows take input again; the reason chosen for the focus selects
    // nothing in an edit field.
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
        caretRest_.Wake();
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
