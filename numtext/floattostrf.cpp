#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "numtext/numtext.h"

static_assert(std::numeric_limits<float>::is_iec559, "float must be IEEE 754 binary32");

namespace vesk {

namespace {

using u128 = unsigned __int128;

constexpr std::uint64_t kTenDigits = 10'000'000'000u; // 10^10
constexpr int kMaxFixedDigits = 36;                  // from 37 digits on: exponent form

// R of the grouped number format: its integer digits and its two decimals.
// Integer digits past `significant` are zeros (only when R was rounded to ten
// significant digits).
struct Rounded {
    char digits[40] = {}; // the significant integer digits, no leading zeros
    int significant = 0;  // how many of them
    int integerDigits = 0; // all integer digits; "0" counts as one
    unsigned decimals = 0; // 0 to 99
    bool zero = false;
};

int WriteDigits(std::uint64_t value, char* out)
{
    char reversed[20];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0; i < count; ++i)
        out[i] = reversed[count - 1 - i];
    return count;
}

int DigitCount(u128 value)
{
    int count = 1;
    while (value >= 10) {
        value /= 10;
        ++count;
    }
    return count;
}

u128 PowerOfTen(int n)
{
    u128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// The steps' helpers, defined below FloatToStrF in the order it runs them.
Rounded RoundFraction(std::uint32_t m, int k);
Rounded RoundInteger(u128 a);
std::string NonFiniteText(bool negative, bool nan);
std::size_t WriteText(const Rounded& r, bool showSign, std::string_view decimal, std::string_view thousand,
                      char* text);
[[gnu::noinline]] std::string LongText(const Rounded& r, bool showSign, std::string_view decimal,
                                       std::string_view thousand, std::size_t longest);

} // namespace

std::string FloatToStrF(float value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings)
{
    (void)precision; // no effect in the grouped number format
    if (format != TFloatFormat::ffNumber || digits != 2)
        throw std::invalid_argument("FloatToStrF supports only ffNumber with 2 decimals");

    // Step 1, non-finite values: only finite ones reach here from the
    // program; the others get a plain word so that no caller can make this
    // fail.
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const bool negative = (bits >> 31) != 0;
    const auto biased = static_cast<int>((bits >> 23) & 0xFF);
    const std::uint32_t fraction = bits & 0x7FFFFF;
    if (biased == 0xFF)
        return NonFiniteText(negative, fraction != 0);

    // Step 2, the exact magnitude: A = |x| = m * 2^e.
    const std::uint32_t m = biased == 0 ? fraction : fraction | 0x800000;
    const int e = biased == 0 ? -149 : biased - 150;

    // Step 3, rounding A to R: two decimals, or ten significant digits
    // from eleven integer digits on.
    const Rounded r = e < 0 ? RoundFraction(m, -e) : RoundInteger(u128{m} << e);

    // Steps 4 to 6 write R. Sign, 36 digits, 11 group separators, the
    // decimal separator and two decimals at most: on the stack unless the separators are very long.
    const std::string_view decimal = settings.DecimalSeparator;
    const std::string_view thousand = settings.ThousandSeparator;
    const std::size_t longest = 1 + kMaxFixedDigits + 11 * thousand.size() + decimal.size() + 2;
    const bool showSign = negative && !r.zero;
    constexpr std::size_t kStackText = 128;
    if (longest > kStackText) [[unlikely]]
        return LongText(r, showSign, decimal, thousand, longest);
    char buffer[kStackText];
    return std::string(buffer, WriteText(r, showSign, decimal, thousand, buffer));
}

namespace {

std::string NonFiniteText(bool negative, bool nan)
{
    if (nan)
        return "NaN";
    return negative ? "-Inf" : "Inf";
}

// Rounds A = m / 2^k with k > 0 to R: A is below 2^24, so the rounding to
// two decimals is all there is: R * 100 = floor(A * 100 + 1/2), an exact
// half up.
Rounded RoundFraction(std::uint32_t m, int k)
{
    Rounded r;
    const std::uint64_t scaled = std::uint64_t{m} * 100; // below 2^31
    // From k = 33 on, A * 100 + 1/2 is below 1.
    const std::uint64_t hundredths = k > 32 ? 0 : (scaled + (std::uint64_t{1} << (k - 1))) >> k;
    r.significant = r.integerDigits = WriteDigits(hundredths / 100, r.digits);
    r.decimals = static_cast<unsigned>(hundredths % 100);
    r.zero = hundredths == 0;
    return r;
}

// Rounds an integer A = m * 2^e to R: it has no decimals; from eleven
// integer digits on it is rounded to ten significant digits, an exact half
// up, which is also the rounding the exponent form needs.
Rounded RoundInteger(u128 a)
{
    Rounded r;
    if (a < kTenDigits) {
        r.significant = r.integerDigits = WriteDigits(static_cast<std::uint64_t>(a), r.digits);
        return r;
    }
    int count = DigitCount(a);
    const u128 unit = PowerOfTen(count - 10);
    auto tenDigits = static_cast<std::uint64_t>(a / unit);
    const u128 rest = a % unit;
    if (rest >= unit - rest) // rest >= unit / 2, exactly
        ++tenDigits;
    // A carry into an eleventh digit: no single lies that close below a power
    // of ten, but the rounding stays right for any integer.
    if (tenDigits == kTenDigits) {
        tenDigits /= 10;
        ++count;
    }
    r.significant = WriteDigits(tenDigits, r.digits);
    r.integerDigits = count;
    return r;
}

// Steps 4 to 6, writing R: its sign, then the exponent form or the fixed
// form, into `text`, which has room for it; returns the text's length.
std::size_t WriteText(const Rounded& r, bool showSign, std::string_view decimal, std::string_view thousand,
                      char* text)
{
    std::size_t length = 0;
    auto put = [&](std::string_view part) {
        std::memcpy(text + length, part.data(), part.size());
        length += part.size();
    };

    // Step 4, the sign: "-" only for a negative x whose R is not zero.
    if (showSign)
        text[length++] = '-';

    // Step 5, the exponent form from 37 integer digits on: "d,dddddddddE+XX".
    if (r.integerDigits > kMaxFixedDigits) {
        put(std::string_view(r.digits, 1));
        put(decimal);
        put(std::string_view(r.digits + 1, 9));
        put("E+");
        char exponent[4];
        const int count = WriteDigits(static_cast<std::uint64_t>(r.integerDigits - 1), exponent);
        if (count < 2)
            text[length++] = '0';
        put(std::string_view(exponent, static_cast<std::size_t>(count)));
        return length;
    }

    // Step 6, the fixed form: the integer digits grouped in threes from the
    // right, the decimal separator, two decimals. (Locals, as the text's
    // chars may alias `r`.)
    const int integerDigits = r.integerDigits;
    const int significant = r.significant;
    const unsigned decimals = r.decimals;
    for (int i = 0; i < integerDigits; ++i) {
        text[length++] = i < significant ? r.digits[i] : '0';
        const int left = integerDigits - 1 - i;
        if (left > 0 && left % 3 == 0)
            put(thousand);
    }
    put(decimal);
    text[length++] = static_cast<char>('0' + decimals / 10);
    text[length++] = static_cast<char>('0' + decimals % 10);
    return length;
}

[[gnu::noinline]] std::string LongText(const Rounded& r, bool showSign, std::string_view decimal,
                                       std::string_view thousand, std::size_t longest)
{
    std::string text(longest, '\0');
    text.resize(WriteText(r, showSign, decimal, thousand, text.data()));
    return text;
}

} // namespace

} // namespace vesk
