#pragma once

#include <string>
#include <string_view>

namespace vesk {

// The message as the error dialog shows it: a period is appended unless the
// message is empty or already ends with one.
std::string MessageWithPeriod(std::string_view message);

// The four-line text of the error dialog: the message with its period, an
// empty line, then the two lines that explain the buttons.
std::string ErrorDialogText(std::string_view message);

} // namespace vesk
