#pragma once

#include <string>
#include <string_view>

namespace vesk {

// UTF-16 (as Windows keeps its texts) to UTF-8. A surrogate that is not part
// of a pair comes out as its own three-byte form (ED A0 80 for U+D800), which
// is no valid UTF-8: the readers of number texts and separators refuse it
// just as they refuse any other byte sequence that is not a character.
std::string Utf16ToUtf8(std::u16string_view text);

// UTF-8 to UTF-16, the inverse of the above: the three-byte form of a lone
// surrogate gives that surrogate back. Every other byte that does not start
// a valid character becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

} // namespace vesk
