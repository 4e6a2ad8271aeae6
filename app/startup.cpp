#include "app/startup.h"

#include <QWidget>

#include <exception>

#include "app/application.h"
#include "app/displaycheck.h"
#include "app/formloader.h"
#include "app/qttranslation.h"
#include "interest/checkedfloat.h"
#include "regional/regional.h"

int RunApplication(int& argc, char** argv, const TStartUp& startUp)
{
    // Before the program's own code: the floating-point rules, the regional
    // separators and paper (read once), the application object with error
    // capture.
    vesk::PutFloatingPointRulesInForce();
    // Without a display the program ends here, with one line on stderr.
    TDisplayCheck displayCheck(argv[0]);
    TApplication app(argc, argv,
                     startUp.formatSettings ? *startUp.formatSettings : vesk::ReadRegionalFormatSettings(),
                     startUp.paperSize ? *startUp.paperSize : vesk::ReadRegionalPaperSize());
    displayCheck.End();
    InstallQtTranslation(app);

    try {
        if (startUp.beforeForms)
            startUp.beforeForms();
        RequireDerivedFormResource = true;
        Application->Initialize();
        if (startUp.createForms)
            startUp.createForms();
        const int exitStatus = startUp.run ? startUp.run() : Application->Run();
        Application->EndWhereTeardownHangs(exitStatus);
        return exitStatus;
    } catch (...) {
        // Start-up failed: the error is shown, the event loop never runs.
        Application->HandleException(std::current_exception());
        Application->EndWhereTeardownHangs(kExitStartUpFailed);
        return kExitStartUpFailed;
    }
}
