/*
 * Starts the application for widget tests and manages the main window they examine. RunTests hands
 * QTest to RunApplication as the work to run. Inside it, a test calls ShowWindow before Press or
 * ScreenImage, since both use window_ unchecked.
 */
#include "tests/widgets/fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <utility>

#include "app/formloader.h"
#include "app/placement.h"
#include "app/startup.h"

namespace vesk::test {

TRequireFormResource::TRequireFormResource(bool required) : previous_(RequireDerivedFormResource)
{
    RequireDerivedFormResource = required;
}

TRequireFormResource::~TRequireFormResource() { RequireDerivedFormResource = previous_; }

TfVesk* TWindowTest::ShowWindow(const TShowWindow& how)
{
    {
        // The inner block ends the guard right after construction, so the switch has its old value
        // again before the window is shown.
        const TRequireFormResource required;
        // A second call in one test builds the new window before destroying the old one, whose
        // returned pointer then dangles.
        window_ = std::make_unique<TfVesk>(how.settings, how.paper);
    }
    if (how.palette)
        window_->setPalette(*how.palette);
    if (how.keepFrameOnScreen)
        KeepFrameOnScreen(window_.get());
    window_->show();
    window_->activateWindow();
    if (!QTest::qWaitForWindowActive(window_.get()))
        qFatal("the main window did not become active");
    return window_.get();
}

void TWindowTest::Press(const char* principal, const char* rate, const char* term)
{
    window_->e_gk->setText(principal);
    window_->e_zs->setText(rate);
    window_->e_lz->setText(term);
    // Calling the handler directly lets its exceptions reach the test without passing through Qt's
    // event loop.
    window_->b_berechnenClick(window_->b_berechnen);
}

QImage TWindowTest::ScreenImage() const
{
    // Pending paint events are handled first, so the grab includes them.
    QApplication::processEvents();
    return window_->screen()->grabWindow(window_->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

void TWindowTest::cleanup() { window_.reset(); }

namespace {

// With 300 tries, the looks come at 0, 10, ... 2990 ms at the earliest; then polling stops
// silently.
void PollForModal(QObject* context, std::function<void(QWidget*)> answer, int left, int delay)
{
    QTimer::singleShot(delay, context, [context, answer = std::move(answer), left]() mutable {
        if (QWidget* modal = QApplication::activeModalWidget())
            answer(modal);
        else if (left > 1)
            PollForModal(context, std::move(answer), left - 1, 10);
    });
}

} // namespace

void OnNextModal(QObject* context, std::function<void(QWidget*)> answer, int tries)
{
    PollForModal(context, std::move(answer), tries, 0);
}

int RunInApplication(int& argc, char** argv, std::function<int()> run)
{
    return ::RunApplication(argc, argv, {.formatSettings = kGerman, .paperSize = TPaperSize{}, .run = std::move(run)});
}

int RunTests(int& argc, char** argv, QObject& tests, std::function<void()> beforeForms)
{
    return ::RunApplication(argc, argv, {
        .formatSettings = kGerman,
        .paperSize = TPaperSize{},
        .beforeForms = std::move(beforeForms),
        .run = [&] { return QTest::qExec(&tests, argc, argv); },
    });
}

} // namespace vesk::test
