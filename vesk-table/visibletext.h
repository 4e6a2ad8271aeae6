#pragma once

#include <string>
#include <string_view>

// `text` with every character that a terminal would act on written out
// visibly, so that a message quoting a command-line argument is always one
// line and sends nothing raw to the terminal:
//   tab, line feed, carriage return     \t \n \r
//   other C0 controls and DEL           \x01 ... \x1b ... \x7f
//   C1 controls (U+0080 to U+009F)      \u0080 ... \u009b ...
//   a byte that is not part of UTF-8    \xff (its value)
//   the backslash itself                \\  (so that an escape is never ambiguous)
// Every other character, UTF-8 ones such as "ä" or "€" included, stays as it is.
std::string VisibleText(std::string_view text);
