#pragma once

#include <functional>
#include <optional>

#include "numtext/formatsettings.h"
#include "numtext/papersize.h"

// The program's start-up, in one place for the program and for everything
// that starts the window the same way (the tests, the benchmarks):
//
//   1. the floating-point rules are put in force;
//   2. the application object is made, with the separators and the paper
//      read once from the user's regional settings (or the ones given),
//      inside the check for a display: without one the process ends with
//      kExitNoDisplay;
//   3. Qt's own texts (its dialogs, the fields' context menu) are put into
//      the user's language (InstallQtTranslation); the program's own texts
//      keep their words;
//   4. `beforeForms` runs: the application object exists, no form does yet;
//   5. a form class without its stored layout is an error from here on
//      (RequireDerivedFormResource);
//   6. Application->Initialize();
//   7. `createForms` makes the forms, the main window first, with
//      Application->CreateForm;
//   8. `run` runs the program, by default Application->Run(), the event
//      loop until the main window closes; its result is the exit status.
//      On Wayland the process ends right there, once the forms are
//      destroyed and the output flushed (TApplication::EndWhereTeardownHangs),
//      after a failed start-up too.
//
// An error that leaves steps 4 to 8 is a failed start-up (once the event loop
// runs, an error in an event handler goes to the error guard and never gets
// this far): it goes to
// Application->HandleException, which shows it once the desktop presence is
// set up (step 6), and the process ends with kExitStartUpFailed after OK
// (with 0 after Cancel, as after any error).

// The exit status of a start-up that failed: the event loop never ran.
inline constexpr int kExitStartUpFailed = 217;

struct TStartUp {
    // The separators of every number text; when unset, the user's regional
    // separators.
    std::optional<vesk::TFormatSettings> formatSettings{};
    // The paper of a PDF; when unset, the user's regional paper.
    std::optional<vesk::TPaperSize> paperSize{};
    // Step 4, before any form: e.g. the accessible interfaces' factory, which
    // must be in place before the first widget exists.
    std::function<void()> beforeForms{};
    // Step 7, making the forms: the main window first.
    std::function<void()> createForms{};
    // Step 8, running the program; when unset, Application->Run().
    std::function<int()> run{};
};

// Runs the steps above with the process's arguments and returns the exit
// status. The application object lives until the function returns.
int RunApplication(int& argc, char** argv, const TStartUp& startUp);
