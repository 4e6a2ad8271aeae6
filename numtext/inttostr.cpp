/*
 * Formats into a stack buffer that fits even the longest value, eleven characters, so result.ec
 * needs no check.
 */
#include <charconv>
#include <cstdint>
#include <string>

#include "numtext/numtext.h"

namespace vesk {

std::string IntToStr(std::int32_t value)
{
    char digits[12]; // "-2147483648"
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

} // namespace vesk
