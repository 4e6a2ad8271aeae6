#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vesk {

// The two separators that number texts are read and written with. Each is
// one whole UTF-8 character (U+202F in fr_FR, for instance), not a byte.
struct TFormatSettings {
    // Never empty.
    std::string DecimalSeparator = ".";
    // Empty means no grouping.
    std::string ThousandSeparator = ",";
};

// The separators made from a locale's decimal and grouping symbols (UTF-8):
// the first whole character of each. An empty decimal symbol gives ".", an
// empty grouping symbol no grouping. A symbol that does not begin with a
// valid UTF-8 character cannot be read and leaves the default.
TFormatSettings FormatSettingsFromSymbols(std::string_view decimalSymbol,
                                          std::string_view groupingSymbol);

// The same from symbols in UTF-16, as Windows gives them: a surrogate that is
// not part of a pair is no character and leaves the default.
TFormatSettings FormatSettingsFromSymbols(std::u16string_view decimalSymbol,
                                          std::u16string_view groupingSymbol);

// The length in bytes of the valid UTF-8 character at the start of `text`,
// or 0 when there is none (empty text, a stray continuation byte, a cut-off
// sequence, an overlong form, a surrogate, a code point above U+10FFFF).
std::size_t FirstCharacterLength(std::string_view text);

} // namespace vesk
