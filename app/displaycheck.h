#pragma once

// The window needs a display. When none can be opened, Qt ends the program
// from inside the application object's constructor with abort(), a core dump
// and the advice to reinstall, which is wrong. This guard watches that
// construction instead: if the window system cannot be reached, the program
// says so in one line on standard error and ends with kExitNoDisplay.
//
//     TDisplayCheck displayCheck(argv[0]);
//     TApplication app(argc, argv, ...);
//     displayCheck.End();
//
// While the guard watches, Qt's messages are held back; End() (or the
// destructor) hands them on to the previous message handler in their order,
// so that a start-up with a display shows exactly what it showed without the
// guard. Any other fatal error during the construction goes on to Qt as
// before. One guard at a time.

// Exit status when the window system cannot be reached.
inline constexpr int kExitNoDisplay = 1;

class TDisplayCheck {
public:
    // `programPath` is argv[0]; its file name names the program in the line.
    explicit TDisplayCheck(const char* programPath);
    ~TDisplayCheck();
    TDisplayCheck(const TDisplayCheck&) = delete;
    TDisplayCheck& operator=(const TDisplayCheck&) = delete;

    // The application object exists: stop watching, hand on the messages.
    void End();

private:
    bool watching_ = false;
};
