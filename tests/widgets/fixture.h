#pragma once

// What the widget tests share: the application started as the program
// starts it, the main window shown as the program shows it, and the switch
// that makes a missing layout an error.

#include <QImage>
#include <QObject>
#include <QPalette>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "numtext/formatsettings.h"
#include "numtext/papersize.h"
#include "tests/core/german.h"
// Every widget test waits with QTRY_ through this header: Qt 6.8's own
// macros warn under -Wconversion (qtry.h says why).
#include "tests/widgets/qtry.h"
#include "uvesk/uvesk.h"

namespace vesk::test {

// Sets RequireDerivedFormResource for its lifetime and puts back the value
// it found.
class TRequireFormResource {
public:
    explicit TRequireFormResource(bool required = true);
    ~TRequireFormResource();
    TRequireFormResource(const TRequireFormResource&) = delete;
    TRequireFormResource& operator=(const TRequireFormResource&) = delete;

private:
    bool previous_;
};

// How a test shows the main window.
struct TShowWindow {
    TFormatSettings settings = kGerman;
    TPaperSize paper{};
    // Set on the window before it is shown.
    std::optional<QPalette> palette{};
    // Moved onto the screen first, as Application->Run() does; otherwise the
    // frame stays at the designed position, on the screen or not.
    bool keepFrameOnScreen = false;
};

// The base of a test class of the main window: one window at a time, built
// from the stored layout, and gone after every test function (the slot
// cleanup() is this class's: QTest calls it for the test class too).
class TWindowTest : public QObject {
    Q_OBJECT

protected:
    // A new main window, shown and active.
    TfVesk* ShowWindow(const TShowWindow& how = {});
    // Types the three field texts into the window and presses "Berechnen".
    void Press(const char* principal, const char* rate, const char* term);

    // What the screen shows of the window's client area now: the pixels last
    // painted, not a fresh rendering.
    QImage ScreenImage() const;

    std::unique_ptr<TfVesk> window_;

private slots:
    void cleanup();
};

// Calls `answer` once with the next modal widget (a dialog, a message box),
// as soon as one is shown: from the next turn of the event loop, every
// 10 ms, `tries` times at most; never once `context` is gone, so that a
// dialog that never came cannot be answered in a later test.
void OnNextModal(QObject* context, std::function<void(QWidget*)> answer, int tries = 300);

// Runs the test functions of `tests` in the application as the program
// starts it (RunApplication, with the German separators and A4), in place of
// the event loop; `beforeForms` runs in its step. Returns the exit status.
int RunTests(int& argc, char** argv, QObject& tests, std::function<void()> beforeForms = {});

// The same start-up around `run`, for a test program's own child process.
int RunInApplication(int& argc, char** argv, std::function<int()> run);

} // namespace vesk::test
