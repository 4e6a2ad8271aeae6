#include "tests/widgets/fixture.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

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
        const TRequireFormResource required;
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

QImage TWindowTest::ScreenImage() const
{
    QApplication::processEvents();
    return window_->screen()->grabWindow(window_->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

void TWindowTest::cleanup() { window_.reset(); }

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
