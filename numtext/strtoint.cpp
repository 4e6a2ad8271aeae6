#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "errors/errortext.h"
#include "errors/exceptions.h"
#include "numtext/numtext.h"

namespace vesk {

namespace {

constexpr std::size_t kMaxLength = 255;

[[noreturn, gnu::cold, gnu::noinline]] void RefuseInt(std::string_view text)
{
    throw EConvertError(QuotedTextMessage(text, " is an invalid integer"));
}

// The value of `c` as a digit of `base`, or `base` itself when it is none.
unsigned DigitValue(char c, unsigned base)
{
    unsigned value = base;
    if (c >= '0' && c <= '9')
        value = static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F')
        value = static_cast<unsigned>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f')
        value = static_cast<unsigned>(c - 'a' + 10);
    return value < base ? value : base;
}

} // namespace

std::int32_t StrToInt(std::string_view text)
{
    // Step 1, the length: a text of more than 255 bytes is refused.
    if (text.size() > kMaxLength)
        RefuseInt(text);

    // Step 2, leading blanks: only blanks and tabs, only at the start.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;

    // Step 3, the sign: one optional "+" or "-".
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    // Step 4, the base: an optional prefix right after the sign; decimal
    // without one.
    unsigned base = 10;
    if (i < text.size()) {
        const char c = text[i];
        if (c == '$' || c == 'x' || c == 'X') {
            base = 16;
            ++i;
        } else if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            base = 16;
            i += 2;
        } else if (c == '&') {
            base = 8;
            ++i;
        } else if (c == '%') {
            base = 2;
            ++i;
        }
    }

    // Steps 5 and 6, the digits: at least one digit, nothing but digits up to the end,
    // refused as soon as the magnitude leaves the 32-bit range: up to
    // 2147483647 for a decimal number, 2147483648 with "-", and $FFFFFFFF
    // for the other bases, read as two's complement.
    const std::uint64_t limit = negative ? 2147483648u : base == 10 ? 2147483647u : 4294967295u;
    if (i == text.size())
        RefuseInt(text);
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const unsigned digit = DigitValue(text[i], base);
        if (digit == base)
            RefuseInt(text);
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            RefuseInt(text);
    }

    // Steps 7 and 8, the value: "-" negates; $80000000 to $FFFFFFFF without a sign are
    // negative 32-bit values.
    const auto bits = static_cast<std::uint32_t>(negative ? 0u - magnitude : magnitude);
    return static_cast<std::int32_t>(bits);
}

} // namespace vesk
