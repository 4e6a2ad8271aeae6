#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

#include <chrono>
#include <exception>
#include <new>
#include <utility>
#include <vector>

#include "app/caretrest.h"
#include "numtext/formatsettings.h"
#include "numtext/papersize.h"

class QWidget;

// The application object: owns the main window, runs the event loop and is
// the one place where an error reaches the user.
class TApplication : public QApplication {
    Q_OBJECT

public:
    // Error capture is on from here: errors escaping event handlers go to
    // HandleException instead of ending the process.
    TApplication(int& argc, char** argv, vesk::TFormatSettings formatSettings, vesk::TPaperSize paperSize);
    // Destroys the forms it owns, the main window among them, before the
    // application object itself goes.
    ~TApplication() override;

    // Destroys the forms, the last created first, flushes standard output
    // and error, and ends the process with `exitStatus`, without Qt's own
    // teardown.
    [[noreturn]] void EndAfterForms(int exitStatus);
    // Where Qt's teardown can hang for good (Wayland), ends the process
    // with EndAfterForms. Elsewhere it returns, and the program ends
    // normally: on X11 that end hands a copied table to a clipboard manager.
    void EndWhereTeardownHangs(int exitStatus);

    // The separators read once at start-up; never changed afterwards.
    const vesk::TFormatSettings& DefaultFormatSettings() const { return formatSettings_; }
    // The paper read once at start-up, beside the separators.
    const vesk::TPaperSize& DefaultPaperSize() const { return paperSize_; }

    // The executable's file name without directory and last extension:
    // "pvesk". Worked out when asked for, never stored or set.
    static QString Title();

    // Sets up the program's presence on the desktop: desktop file name and
    // the application icon from the resources.
    void Initialize();

    // Creates a form owned by the application; the first becomes the main
    // window. `ref` already points at the form while it is being constructed,
    // so that code run during construction can reach it, and is cleared if
    // the construction fails.
    template <class Form, class... Args>
    void CreateForm(Form*& ref, Args&&... args)
    {
        void* storage = ::operator new(sizeof(Form));
        ref = static_cast<Form*>(storage);
        try {
            ::new (storage) Form(std::forward<Args>(args)...);
        } catch (...) {
            ref = nullptr;
            ::operator delete(storage);
            throw;
        }
        AdoptForm(ref);
    }
    QWidget* MainForm() const { return mainForm_; }

    // Shows the main window (normal state, in front, active) and runs the
    // event loop until the main window closes.
    int Run();
    // Ends the event loop; closing the main window calls it.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // How long the caret goes on blinking after the last key or click.
    void SetCaretBlinkTimeout(std::chrono::milliseconds timeout) { caretRest_.SetTimeout(timeout); }

    // Runs an event handler the way the platform delivers an event: an error
    // that escapes it goes to HandleException, then the event counts as handled.
    template <class Handler>
    void Dispatch(Handler&& handler) noexcept
    {
        try {
            std::forward<Handler>(handler)();
        } catch (...) {
            HandleException(std::current_exception());
        }
    }

    // The application-wide error handler: shows the error dialog, returns
    // after OK, ends the process with status 0 after Cancel. A second error
    // while one is being handled ends the process with status 0 at once.
    void HandleException(std::exception_ptr error) noexcept;
    // Shows the dialog and acts on the answer: returns after OK, ends the
    // process with status 0 after Cancel. HandleException calls it for every
    // error but EAbort; a caller of its own gets the same dialog without
    // HandleException's guard against a second error.
    void ShowException(const std::exception& error);

    bool AppHandlingException = false;
    bool AppNoExceptionMessages = false;

    // Last guard: no exception may unwind through Qt's own frames. Also
    // notices the main window's accepted close.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    void AdoptForm(QWidget* form);
    // The last created first.
    void DestroyForms();

    TCaretRest caretRest_;

    vesk::TFormatSettings formatSettings_;
    vesk::TPaperSize paperSize_;
    QPointer<QWidget> mainForm_;
    std::vector<QPointer<QWidget>> forms_;
    bool initialized_ = false;
    bool terminated_ = false;
};

// The one application object of the process.
extern TApplication* Application;
