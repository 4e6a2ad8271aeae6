#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "numtext/formatsettings.h"

namespace vesk {

// Text to double, under the given separators. Raises EConvertError with the
// message "\"TEXT\" is an invalid float", or EOverflow when a step of the
// computation leaves the double range.
double StrToFloat(std::string_view text, const TFormatSettings& settings);

// Text to a 32-bit signed integer: decimal, or "$", "x", "0x" hexadecimal,
// "&" octal, "%" binary. Raises EConvertError with the message
// "\"TEXT\" is an invalid integer" for a text that is not such a number or
// whose value does not fit 32 bits.
std::int32_t StrToInt(std::string_view text);

// Plain decimal digits, "-" in front of a negative value.
std::string IntToStr(std::int32_t value);

enum class TFloatFormat {
    ffNumber = 3, // grouped fixed-point, the only format the program uses
};

// The grouped number format: thousands separators, exactly `digits` decimals,
// halves rounded away from zero, at most ten significant digits, the
// exponent form from 1E+36 on. Only ffNumber with 2 digits is supported;
// `precision` has no effect in that format.
std::string FloatToStrF(float value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings);

} // namespace vesk
