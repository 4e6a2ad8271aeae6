/*
 * Turns a single into decimal text by integer arithmetic alone, so that no floating-point rounding
 * enters the result. Decompose splits the value into a sign, a whole mantissa and a power of two.
 * ExactDecimal writes out every digit of that, while FormatExactly rounds it to two decimals, cuts
 * long numbers to ten significant digits and then groups them or turns to exponent form.
 * SelfCheckFormatter holds both against a table of known results.
 */
#include "bench/sweep/exactformat.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/sweep/bignat.h"

namespace vesk::sweep {

// The value is mantissa * 2^exponent, with the sign apart; 1.0 gives 0x800000 and -23. The input
// must be finite, since infinity and NaN are not told apart from ordinary numbers.
ExactSingle Decompose(float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t biased = (bits >> 23) & 0xffu;
    const std::uint32_t fraction = bits & 0x7fffffu;
    ExactSingle exact;
    exact.negative = (bits >> 31) != 0;
    if (biased == 0) {
        // Zero and subnormals have no implicit leading bit, and their exponent stays at that of
        // the smallest normal numbers.
        exact.mantissa = fraction;
        exact.exponent = -149;
    } else {
        exact.mantissa = fraction | 0x800000u;
        // 127 for the exponent's bias and 23 more because the mantissa is taken as a whole number.
        exact.exponent = static_cast<int>(biased) - 150;
    }
    return exact;
}

// Unlike FormatExactly, this keeps the sign of a negative zero, which comes out as "-0".
std::string ExactDecimal(float value)
{
    const ExactSingle exact = Decompose(value);
    std::string text = exact.negative ? "-" : "";
    BigNat magnitude(exact.mantissa);
    if (exact.exponent >= 0) {
        magnitude.ShiftLeft(exact.exponent);
        return text + magnitude.Decimal();
    }
    // m / 2^s = m * 5^s / 10^s.
    const int places = -exact.exponent;
    for (int i = 0; i < places; ++i)
        magnitude.MulSmall(5);
    std::string digits = magnitude.Decimal();
    // Makes sure a digit stands before the point. 0.625 has 24 places and the 24 digits 625000…,
    // so one zero goes in front and the whole part becomes "0".
    if (digits.size() <= static_cast<std::size_t>(places))
        digits.insert(0, static_cast<std::size_t>(places) + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(places));
    std::string fraction = digits.substr(whole.size());
    // The mantissa is not reduced, so even 50 comes with 18 places, all zeros; they go, and the
    // point with them.
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    text += whole;
    if (!fraction.empty())
        text += "." + fraction;
    return text;
}

namespace {

void Append(FormattedText& out, std::string_view piece)
{
    // Text that does not fit aborts rather than being cut short. No terminator is written; `size`
    // alone tells the length.
    if (out.size + piece.size() > sizeof out.data)
        std::abort();
    std::memcpy(out.data + out.size, piece.data(), piece.size());
    out.size += piece.size();
}

void Append(FormattedText& out, char c) { Append(out, std::string_view(&c, 1)); }

int UnsignedDigits(std::uint64_t value, char* out)
{
    char reversed[24];
    int count = 0;
    // Runs at least once, so that 0 gives "0" and not an empty text.
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0; i < count; ++i)
        out[i] = reversed[count - 1 - i];
    return count;
}

} // namespace

void FormatExactly(float value, std::string_view decimalSeparator,
                   std::string_view thousandSeparator, FormattedText& out)
{
    out.size = 0;
    const ExactSingle exact = Decompose(value);

    // The integer digits and the two decimals of A rounded to two decimals,
    // an exact half up: round(A * 100) in whole hundredths.
    char digits[BigNat::kLimbs * 10 + 2];
    int count = 0;
    std::uint32_t cents = 0;
    if (exact.exponent >= 0) {
        // A whole number: no decimals to round.
        BigNat whole(exact.mantissa);
        whole.ShiftLeft(exact.exponent);
        count = whole.Decimal(digits);
    } else {
        const int shift = -exact.exponent;
        const std::uint64_t hundredths = std::uint64_t{exact.mantissa} * 100u;
        std::uint64_t rounded = 0;
        // Below 2^31 hundredths, a shift of 32 or more leaves less than half.
        if (shift < 40) {
            // For 0.125 the mantissa is 2^23 and the shift 26: 838860800 >> 26 is 12, and the rest
            // of 2^25 is exactly half, so it becomes 13 hundredths. The bound on the shift also
            // keeps it below the 64 bits of the type, as tiny values reach 149.
            rounded = hundredths >> shift;
            const std::uint64_t rest = hundredths & ((std::uint64_t{1} << shift) - 1u);
            if (2u * rest >= (std::uint64_t{1} << shift))
                ++rounded;
        }
        cents = static_cast<std::uint32_t>(rounded % 100u);
        count = UnsignedDigits(rounded / 100u, digits);
    }

    // More than ten integer digits: A to ten significant digits, a half up.
    // Only whole numbers get there (a single with a fraction is below 2^23),
    // so the digits after the tenth are A's own.
    if (count > 10) {
        if (exact.exponent < 0)
            std::abort();
        // With a half rounded up, the eleventh digit alone decides. 12345678848 has an 8 there, so
        // the tenth digit goes from 4 to 5 and the result is 12345678850.
        const bool up = digits[10] >= '5';
        for (int i = 10; i < count; ++i)
            digits[i] = '0';
        if (up) {
            int i = 9;
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                // All ten digits were nines and are now zeros, so the number grows by one digit:
                // 99999999996 becomes 100000000000. The buffer has room for it, and the
                // overlapping move needs memmove.
                std::memmove(digits + 1, digits, static_cast<std::size_t>(count));
                digits[0] = '1';
                ++count;
            }
        }
    }

    // Judged after the rounding, so that -0.004 gives "0,00" without a minus.
    bool zero = cents == 0;
    for (int i = 0; i < count && zero; ++i)
        zero = digits[i] == '0';
    if (exact.negative && !zero)
        Append(out, '-');

    // Tested after the carry above, which can add the digit that leads here. Only whole numbers
    // are this long, so `cents` is 0 and nothing is lost by leaving it out.
    if (count >= 37) {
        // Exponent form: ten significant digits, no grouping, no decimals.
        Append(out, digits[0]);
        Append(out, decimalSeparator);
        Append(out, std::string_view(digits + 1, 9));
        Append(out, "E+");
        char exponent[8];
        const int length = std::snprintf(exponent, sizeof exponent, "%02d", count - 1);
        Append(out, std::string_view(exponent, static_cast<std::size_t>(length)));
        return;
    }

    for (int i = 0; i < count; ++i) {
        // A separator goes in wherever a multiple of three digits is still to come, but not in
        // front: in 1050 that is before the 0 with three digits left. An empty separator gives no
        // grouping.
        if (i > 0 && (count - i) % 3 == 0)
            Append(out, thousandSeparator);
        Append(out, digits[i]);
    }
    Append(out, decimalSeparator);
    Append(out, static_cast<char>('0' + cents / 10));
    Append(out, static_cast<char>('0' + cents % 10));
}

std::string FormatExactly(float value, std::string_view decimalSeparator,
                          std::string_view thousandSeparator)
{
    FormattedText out;
    FormatExactly(value, decimalSeparator, thousandSeparator, out);
    return std::string(out.View());
}

// Returns the number of mismatches, 0 when all agree, and reports each on stderr.
int SelfCheckFormatter()
{
    struct Example {
        const char* number;   // x is the single nearest to it
        const char* exact;    // x's exact value, or nullptr
        const char* german;   // "," and "."
        const char* english;  // "." and ","
    };
    // Among these are exact halves (0.125), singles lying just below or above a half (0.005,
    // 99.995), results that lose their minus, and both sides of the change to exponent form.
    static const Example examples[] = {
        {"50", "50", "50,00", "50.00"},
        {"1050", "1050", "1.050,00", "1,050.00"},
        {"1628.8946", "1628.8946533203125", "1.628,89", "1,628.89"},
        {"0.005", "0.004999999888241291046142578125", "0,00", "0.00"},
        {"0.125", "0.125", "0,13", "0.13"},
        {"0.375", "0.375", "0,38", "0.38"},
        {"0.625", "0.625", "0,63", "0.63"},
        {"0.875", "0.875", "0,88", "0.88"},
        {"-0.625", "-0.625", "-0,63", "-0.63"},
        {"99.995", "99.99500274658203125", "100,00", "100.00"},
        {"1234567.875", "1234567.875", "1.234.567,88", "1,234,567.88"},
        {"99999.9921875", "99999.9921875", "99.999,99", "99,999.99"},
        {"999999.9375", "999999.9375", "999.999,94", "999,999.94"},
        {"123456789", "123456792", "123.456.792,00", "123,456,792.00"},
        {"12345678901", "12345678848", "12.345.678.850,00", "12,345,678,850.00"},
        {"1e20", "100000002004087734272", "100.000.002.000.000.000.000,00",
         "100,000,002,000,000,000,000.00"},
        {"-3.14159", "-3.141590118408203125", "-3,14", "-3.14"},
        {"-0.004", "-0.0040000001899898052215576171875", "0,00", "0.00"},
        {"-0", "-0", "0,00", "0.00"},
        {"2e36", "1999999923380632490730831200416432128", "1,999999923E+36", "1.999999923E+36"},
        {"-3e37", "-30000001069098037760363920625477091328", "-3,000000107E+37",
         "-3.000000107E+37"},
        {"3.4028234663852886e38", "340282346638528859811704183484516925440", "3,402823466E+38",
         "3.402823466E+38"},
    };
    int failures = 0;
    auto expect = [&failures](const char* what, const std::string& got, const char* want) {
        if (got != want) {
            std::fprintf(stderr, "formatter self-check: %s gave \"%s\", not \"%s\"\n", what,
                         got.c_str(), want);
            ++failures;
        }
    };
    for (const Example& example : examples) {
        // strtof follows the C locale's decimal point, so the check needs a locale that uses a
        // dot.
        const float x = std::strtof(example.number, nullptr);
        expect(example.number, ExactDecimal(x), example.exact);
        expect(example.number, FormatExactly(x, ",", "."), example.german);
        expect(example.number, FormatExactly(x, ".", ","), example.english);
    }
    // No grouping, and both separators alike.
    expect("1050 without grouping", FormatExactly(1050.0f, ",", ""), "1050,00");
    expect("1050 with \",\" twice", FormatExactly(1050.0f, ",", ","), "1,050,00");
    return failures;
}

} // namespace vesk::sweep
