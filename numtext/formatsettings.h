#pragma once

#include <string>

namespace vesk {

// The two separators that number texts are read and written with. Each is
// one whole UTF-8 character (U+202F in fr_FR, for instance), not a byte.
struct TFormatSettings {
    // Never empty.
    std::string DecimalSeparator = ".";
    // Empty means no grouping.
    std::string ThousandSeparator = ",";
};

// The user's regional separators: glibc's LC_NUMERIC as setlocale(LC_ALL, "")
// resolves it (LC_ALL, then LC_NUMERIC, then LANG). Changes no global state.
TFormatSettings ReadRegionalFormatSettings();

} // namespace vesk
