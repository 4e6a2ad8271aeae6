#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vesk::sweep {

// A single's exact value: (-1)^negative * mantissa * 2^exponent, the
// mantissa below 2^24 (with the hidden bit of a normal number).
struct ExactSingle {
    bool negative = false;
    std::uint32_t mantissa = 0;
    int exponent = 0;
};
ExactSingle Decompose(float value);

// The exact value in decimal, as few digits as it takes: "0.125",
// "-3.141590118408203125", "340282346638528859811704183484516925440".
std::string ExactDecimal(float value);

// A grouped number text with two decimals, worked out from the rules of the
// table's number format alone, in integer arithmetic on the exact value:
// two decimals, an exact half rounded away from zero; at most ten
// significant digits (the same rounding) once more than ten integer digits
// would show; the exponent form d<sep>ddddddddd"E+"XX from 37 integer digits
// on; the thousands separator between groups of three integer digits unless
// it is empty; "-" only when the shown value is not zero.
struct FormattedText {
    char data[192];
    std::size_t size = 0;
    std::string_view View() const { return {data, size}; }
};
void FormatExactly(float value, std::string_view decimalSeparator,
                   std::string_view thousandSeparator, FormattedText& out);
std::string FormatExactly(float value, std::string_view decimalSeparator,
                          std::string_view thousandSeparator);

// Checks FormatExactly and ExactDecimal against the worked examples of the
// number format. Returns the number of failures, each written to stderr.
int SelfCheckFormatter();

} // namespace vesk::sweep
