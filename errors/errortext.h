#pragma once

#include <string>
#include <string_view>

namespace vesk {

// A message about a field text: the text unchanged between straight double
// quotes, then the rest, e.g. "12a" is an invalid float.
std::string QuotedTextMessage(std::string_view text, std::string_view rest);

// The message as the error dialog shows it: a period is appended unless the
// message is empty or already ends with one.
std::string MessageWithPeriod(std::string_view message);

// The four-line text of the error dialog: the message with its period, an
// empty line, then the two lines that explain the buttons.
std::string ErrorDialogText(std::string_view message);

} // namespace vesk
