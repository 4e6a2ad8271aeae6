#pragma once

#include <string_view>

#include "numtext/formatsettings.h"

namespace vesk {

// StrToFloat always by its scan for separators of any length, which the
// one-pass scan for one-byte separators must agree with on every text.
// For the tests and the fuzz target.
double StrToFloatByGeneralScan(std::string_view text, const TFormatSettings& settings);

} // namespace vesk
