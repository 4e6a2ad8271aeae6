#include "accessible/accessibility.h"
#include "app/application.h"
#include "app/displaycheck.h"
#include "app/formloader.h"
#include "interest/checkedfloat.h"
#include "numtext/formatsettings.h"
#include "uvesk/uvesk.h"

#include <exception>

int main(int argc, char* argv[])
{
    // Before the program's own code: the floating-point rules, the regional
    // separators (read once), the application object with error capture.
    vesk::PutFloatingPointRulesInForce();
    // Without a display the program ends here, with one line on stderr.
    vesk::DisplayCheck displayCheck(argv[0]);
    TApplication app(argc, argv, vesk::ReadRegionalFormatSettings());
    displayCheck.End();
    // Before the first window: what a screen reader finds in it.
    vesk::InstallAccessibility();

    try {
        RequireDerivedFormResource = true;
        Application->Initialize();
        Application->CreateForm(fVesk, Application->DefaultFormatSettings());
        Application->Run();
    } catch (...) {
        // Start-up failed: the error is shown, the event loop never runs.
        Application->HandleException(std::current_exception());
        return 217;
    }
    return 0;
}
