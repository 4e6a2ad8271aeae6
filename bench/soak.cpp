// Many presses of "Berechnen" in a row, good and failing ones in turn,
// through the real path: the button's click, the window's handler inside the
// application's error guard, the error dialog (answered OK as a user would
// with Enter) and the repaint of the kept rows. Prints the heap in use every
// 1,000 presses, so that growth shows.
//
//   vesk-soak [PRESSES]      (default 10000; QT_QPA_PLATFORM=offscreen)

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/application.h"
#include "app/startup.h"
#include "uvesk/uvesk.h"

namespace {

struct Press {
    const char* principal;
    const char* rate;
    const char* term;
    bool fails;
};

// A good press, then 0 ÷ 0 in year 1, then a good one, then a rate that is
// no number.
constexpr Press kPresses[] = {
    {"1000", "4", "3", false},
    {"0", "4", "3", true},
    {"1000", "4", "3", false},
    {"1000", "12a", "3", true},
};

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

// The offscreen platform warns about every dialog it cannot size the way a
// window manager would; ten thousand of those hide the figures.
void DropPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// The presses, good and failing in turn; counts the failing presses whose
// dialog was answered and those that showed none.
void Presses(long presses, long& dialogs, long& missed)
{
    std::printf("%8s %14s %10s\n", "presses", "heap_in_use_B", "rss_KiB");
    for (long n = 1; n <= presses; ++n) {
        const Press& press = kPresses[static_cast<std::size_t>(n - 1) % std::size(kPresses)];
        fVesk->e_gk->setText(press.principal);
        fVesk->e_zs->setText(press.rate);
        fVesk->e_lz->setText(press.term);
        bool answered = false;
        if (press.fails) {
            // Runs inside the dialog's own event loop.
            QTimer::singleShot(0, [&answered] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    box->defaultButton()->click();
                    answered = true;
                }
            });
        }
        fVesk->b_berechnen->click();
        QApplication::processEvents(); // the repaint, and a timer left over
        if (press.fails)
            ++(answered ? dialogs : missed);
        if (n % 1000 == 0 || n == presses) {
            const struct mallinfo2 heap = mallinfo2();
            std::printf("%8ld %14zu %10ld\n", n, heap.uordblks + heap.hblkhd, ResidentKiB());
            std::fflush(stdout);
        }
    }
    std::printf("error dialogs answered: %ld, failing presses without a dialog: %ld\n", dialogs,
                missed);
    fVesk->close();
}

} // namespace

int main(int argc, char* argv[])
{
    const long presses = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    qInstallMessageHandler(DropPlatformNotices);
    long dialogs = 0;
    long missed = 0;
    return RunApplication(argc, argv, {
        .formatSettings = vesk::TFormatSettings{",", "."},
        .createForms = [] { Application->CreateForm(fVesk, Application->DefaultFormatSettings(), Application->DefaultPaperSize()); },
        .run = [&] {
            // The presses run from inside the event loop, as a user's clicks do.
            QTimer::singleShot(0, [&] { Presses(presses, dialogs, missed); });
            Application->Run();
            return missed == 0 ? 0 : 1;
        },
    });
}
