#include "accessible/accessibility.h"
#include "app/application.h"
#include "app/startup.h"
#include "uvesk/uvesk.h"

// The start-up (app/startup.h): the floating-point rules, the display check,
// the application object with the user's separators, Initialize, the main
// window, Run. A start-up that fails shows its error and ends with 217.
int main(int argc, char* argv[])
{
    return RunApplication(argc, argv, {
        // Before the first window: what a screen reader finds in it.
        .beforeForms = InstallAccessibility,
        .createForms = [] { Application->CreateForm(fVesk, Application->DefaultFormatSettings(), Application->DefaultPaperSize()); },
    });
}
