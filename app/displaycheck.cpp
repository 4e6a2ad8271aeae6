#include "app/displaycheck.h"

#include <QByteArray>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A message as Qt logged it, with copies of the context's strings.
struct HeldMessage {
    QtMsgType type;
    std::string file;
    int line;
    std::string function;
    std::string category;
    QString text;
};

struct Watch {
    std::mutex mutex;
    QtMessageHandler previous = nullptr;
    std::string program;
    std::vector<HeldMessage> held;
    // The platform plugin said that it could not connect to its display.
    bool connectionRefused = false;
    // Messages wait until the application object exists. Not when Qt is
    // told to end at a warning (QT_FATAL_WARNINGS, QT_FATAL_CRITICALS): it
    // would end before a held message went out.
    bool holding = true;
};

Watch& TheWatch()
{
    static Watch watch;
    return watch;
}

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A value from the environment, quoted, with control characters shown as
// "?" so that the line stays one line.
std::string Quoted(const std::string& value)
{
    std::string out = "\"";
    for (const char c : value)
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return out + "\"";
}

// True when no platform was asked for by name, so that Qt tried the desktop
// platforms (X11, Wayland).
bool DefaultPlatform()
{
    return Variable("QT_QPA_PLATFORM").empty();
}

bool DisplayMissing(const Watch& watch)
{
    if (watch.connectionRefused)
        return true;
    return DefaultPlatform() && Variable("DISPLAY").empty() && Variable("WAYLAND_DISPLAY").empty();
}

std::string NoDisplayLine(const std::string& program)
{
    const std::string x11 = Variable("DISPLAY");
    const std::string wayland = Variable("WAYLAND_DISPLAY");
    std::string what;
    if (x11.empty() && wayland.empty())
        what = "no display to open its window on: neither DISPLAY nor WAYLAND_DISPLAY is set";
    else if (wayland.empty())
        what = "cannot open its window: the X display " + Quoted(x11) + " (DISPLAY) cannot be reached";
    else if (x11.empty())
        what = "cannot open its window: the Wayland display " + Quoted(wayland)
             + " (WAYLAND_DISPLAY) cannot be reached";
    else
        what = "cannot open its window: neither the Wayland display " + Quoted(wayland)
             + " nor the X display " + Quoted(x11) + " can be reached";
    return program + ": " + what + "; on a machine without a desktop, run it in a virtual X server: xvfb-run -a "
         + program + "\n";
}

void HandOn(const HeldMessage& message)
{
    const QMessageLogContext context(message.file.empty() ? nullptr : message.file.c_str(), message.line,
                                     message.function.empty() ? nullptr : message.function.c_str(),
                                     message.category.empty() ? nullptr : message.category.c_str());
    qt_message_output(message.type, context, message.text);
}

// Restores the previous handler and hands on the held messages; the lock is
// not held while they go out, so that a handler that logs cannot dead-lock.
void StopWatching()
{
    Watch& watch = TheWatch();
    std::vector<HeldMessage> held;
    {
        const std::lock_guard lock(watch.mutex);
        qInstallMessageHandler(watch.previous);
        held.swap(watch.held);
    }
    for (const HeldMessage& message : held)
        HandOn(message);
}

void Watcher(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    Watch& watch = TheWatch();
    HeldMessage message{type,
                        context.file ? context.file : "",
                        context.line,
                        context.function ? context.function : "",
                        context.category ? context.category : "",
                        text};
    if (type != QtFatalMsg) {
        QtMessageHandler passOn = nullptr;
        {
            const std::lock_guard lock(watch.mutex);
            // Qt's X11 and Wayland plugins report the failed connection in
            // their own logging categories before the platform gives up.
            if ((message.category == "qt.qpa.xcb"
                 && text.contains(QLatin1String("could not connect to display")))
                || (message.category.starts_with("qt.qpa.wayland")
                    && text.contains(QLatin1String("wl_display"))))
                watch.connectionRefused = true;
            if (watch.holding) {
                watch.held.push_back(std::move(message));
                return;
            }
            passOn = watch.previous;
        }
        if (passOn)
            passOn(type, context, text);
        return;
    }

    // A fatal error while the application object is being made.
    bool noDisplay = false;
    std::string program;
    {
        const std::lock_guard lock(watch.mutex);
        noDisplay = DisplayMissing(watch);
        program = watch.program;
    }
    if (noDisplay) {
        // The process ends here, inside Qt's constructor: no destructor may
        // run over the half-made application object, so _Exit, not exit.
        const std::string line = NoDisplayLine(program);
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        std::_Exit(kExitNoDisplay);
    }
    // Some other fault: everything goes to Qt as it would have without the
    // guard, the fatal message last; Qt then ends the program.
    StopWatching();
    HandOn(message);
}

std::string FileName(const char* path)
{
    std::string name = path ? path : "";
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return name.empty() ? "pvesk" : name;
}

} // namespace

TDisplayCheck::TDisplayCheck(const char* programPath)
{
    Watch& watch = TheWatch();
    const std::lock_guard lock(watch.mutex);
    watch.program = FileName(programPath);
    watch.held.clear();
    watch.connectionRefused = false;
    watch.holding = !qEnvironmentVariableIsSet("QT_FATAL_WARNINGS")
                 && !qEnvironmentVariableIsSet("QT_FATAL_CRITICALS");
    watch.previous = qInstallMessageHandler(Watcher);
    watching_ = true;
}

TDisplayCheck::~TDisplayCheck()
{
    End();
}

void TDisplayCheck::End()
{
    if (!watching_)
        return;
    watching_ = false;
    StopWatching();
}
