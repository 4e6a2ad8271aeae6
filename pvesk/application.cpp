#include "pvesk/application.h"

#include <QWidget>

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv, vesk::TFormatSettings formatSettings)
    : QApplication(argc, argv), formatSettings_(std::move(formatSettings))
{
    Application = this;
}

TApplication::~TApplication() { Application = nullptr; }

QString TApplication::Title() { return applicationName(); }

void TApplication::Initialize() { initialized_ = true; }

void TApplication::AdoptForm(QWidget* form)
{
    if (!mainForm_)
        mainForm_ = form;
}

int TApplication::Run()
{
    if (mainForm_)
        mainForm_->show();
    return exec();
}

void TApplication::HandleException(std::exception_ptr) noexcept {}
void TApplication::ShowException(const std::exception&) {}
bool TApplication::notify(QObject* receiver, QEvent* event) { return QApplication::notify(receiver, event); }
