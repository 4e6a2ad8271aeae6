#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "errors/errortext.h"
#include "errors/exceptions.h"
#include "numtext/numtext.h"
#include "numtext/strtofloatscan.h"

static_assert(std::numeric_limits<double>::is_iec559, "double must be IEEE 754 binary64");

namespace vesk {

namespace {

constexpr std::size_t kMaxLength = 255;
constexpr std::size_t kNone = std::string_view::npos;

// The exponent's digits are accumulated up to this magnitude and then held
// there: any net exponent of magnitude 615 or more overflows the power of
// ten anyway, so a longer exponent behaves like any other huge one.
constexpr std::int64_t kExponentCap = 1'000'000;

// kPowers[k] is 1 multiplied k times in succession by 10, each product rounded
// to nearest: exact up to 10^22, a few units off beyond. The 309th product
// is beyond the largest double, so the table stops at 10^308.
constexpr int kMaxPower = 308;
constexpr std::array<double, kMaxPower + 1> kPowers = [] {
    std::array<double, kMaxPower + 1> powers{};
    powers[0] = 1.0;
    for (std::size_t k = 1; k < powers.size(); ++k)
        powers[k] = powers[k - 1] * 10.0;
    return powers;
}();
constexpr int kBigStep = 306;

[[noreturn, gnu::cold, gnu::noinline]] void RefuseFloat(std::string_view text)
{
    throw EConvertError(QuotedTextMessage(text, " is an invalid float"));
}

[[noreturn, gnu::cold, gnu::noinline]] void RaiseOverflow()
{
    throw EOverflow();
}

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// The conversion of a text with one-byte separators runs as one function:
// the steps marked VESK_INLINE are inlined into StrToFloat whatever the
// optimisation level (the program is built at -O2, which would leave the
// computation a call), so that the scanned number lives in registers, not
// in memory. Only the rare paths (other separators, mantissas past 2^53,
// the errors) stay calls.
#define VESK_INLINE [[gnu::always_inline]] inline

// What the scan found: the separator checks, the trimming and the reading of
// the number. Positions index the original text; the decimal separator's
// bytes stand for the point that the scan makes of them.
struct ScannedNumber {
    bool negative = false;
    std::size_t intBegin = 0, intEnd = 0;   // digits before the "."
    std::size_t fracBegin = 0, fracEnd = 0; // digits after it
    std::uint64_t digits = 0;               // all mantissa digits as an integer,
    std::size_t digitCount = 0;             // exact while there are at most 19
    std::int64_t exponent = 0;              // with its sign, capped
    bool complete = false;                  // nothing follows the number
};

// Reads the digits at `i`, up to `end` or the point at `stop`, into the
// number's integer and returns where they end.
VESK_INLINE std::size_t ScanDigits(std::string_view text, std::size_t i, std::size_t end, std::size_t stop,
                       ScannedNumber& number)
{
    if (stop < end) // only a separator that starts with a digit needs this
        end = stop;
    // Locals, since the text's chars may alias the struct.
    std::uint64_t digits = number.digits;
    const std::size_t first = i;
    for (; i < end && IsDigit(text[i]); ++i)
        digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
    number.digits = digits;
    number.digitCount += i - first;
    return i;
}

// Reads the number from `i` on: optional sign, mantissa, optional exponent,
// up to `end`. `pointLength(i)` is the length of the point at i, or 0 when
// there is none. Refuses a text that does not begin with a number.
template <class PointLength>
VESK_INLINE std::size_t ScanNumber(std::string_view text, std::size_t i, std::size_t end, std::size_t pointAt,
                       PointLength pointLength, ScannedNumber& number)
{
    // A separator may itself be a sign or a digit; where it stands, it is
    // the point and nothing else.
    const auto isSign = [&](std::size_t at) {
        return at < end && (text[at] == '+' || text[at] == '-') && pointLength(at) == 0;
    };
    if (isSign(i)) {
        number.negative = text[i] == '-';
        ++i;
    }
    number.intBegin = i;
    i = ScanDigits(text, i, end, pointAt, number);
    number.intEnd = number.fracBegin = number.fracEnd = i;
    if (const std::size_t length = pointLength(i)) {
        number.fracBegin = i + length;
        i = number.fracEnd = ScanDigits(text, i + length, end, kNone, number);
    }
    if (number.digitCount == 0)
        RefuseFloat(text);
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool exponentNegative = false;
        if (isSign(i)) {
            exponentNegative = text[i] == '-';
            ++i;
        }
        if (i == end || i == pointAt || !IsDigit(text[i]))
            RefuseFloat(text);
        std::int64_t exponent = 0;
        for (; i < end && i != pointAt && IsDigit(text[i]); ++i) {
            if (exponent < kExponentCap)
                exponent = exponent * 10 + (text[i] - '0');
        }
        number.exponent = exponentNegative ? -exponent : exponent;
    }
    return i;
}

// Steps 1 to 6, from the separator checks to reading the number, in their
// order, for separators of any length.
[[gnu::noinline]] ScannedNumber ScanAnySeparators(std::string_view text, const TFormatSettings& settings)
{
    const std::string_view decimal = settings.DecimalSeparator;
    const std::string_view thousand = settings.ThousandSeparator;

    // Step 1, the thousands separator: anywhere in the text it refuses,
    // unless it is also the decimal separator.
    if (!thousand.empty() && thousand != decimal && text.find(thousand) != kNone)
        RefuseFloat(text);
    // Step 2, a foreign point: so does a "." that is not the decimal
    // separator.
    if (decimal != "." && text.find('.') != kNone)
        RefuseFloat(text);
    // Step 3, the point: the first decimal separator is the point.
    const std::size_t pointAt = decimal.empty() ? kNone : text.find(decimal);
    const std::size_t pointEnd = pointAt == kNone ? kNone : pointAt + decimal.size();

    // Step 4, trimming: codes 0 to 32 off both ends; the point is never
    // trimmed.
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && begin != pointAt && static_cast<unsigned char>(text[begin]) <= 32)
        ++begin;
    while (end > begin && end != pointEnd && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;

    // Step 5, the length: at most 255 after trimming, the point counted as
    // one character.
    std::size_t length = end - begin;
    if (pointAt != kNone)
        length -= decimal.size() - 1;
    if (length > kMaxLength)
        RefuseFloat(text);

    // Step 6, reading the number: sign, mantissa, exponent.
    ScannedNumber number;
    const auto pointLength = [&](std::size_t i) { return i == pointAt ? decimal.size() : 0; };
    number.complete = ScanNumber(text, begin, end, pointAt, pointLength, number) == end;
    return number;
}

// What ScanAnySeparators finds, in one pass, for one-byte separators that
// cannot be part of a number or of the blanks around it (so not a digit,
// sign, "e", "E" or a code up to 32): the number is read first, right after
// the leading blanks, and the separator checks then only need to look at
// what follows it. The outcome is the same as with the checks first.
VESK_INLINE ScannedNumber ScanOneByteSeparators(std::string_view text, char decimal, bool pointIsForeign,
                                    bool thousandRefuses, char thousand)
{
    const std::size_t size = text.size();
    std::size_t begin = 0;
    while (begin < size && static_cast<unsigned char>(text[begin]) <= 32)
        ++begin;
    // Neither the blanks before `begin` nor a sign or digit is the decimal
    // separator, so one right after the integer digits is the text's first.
    const auto pointLength = [&](std::size_t i) -> std::size_t { return i < size && text[i] == decimal; };
    ScannedNumber number;
    const std::size_t numberEnd = ScanNumber(text, begin, size, kNone, pointLength, number);

    // The separator checks on the rest of the text, and where it ends once
    // the trailing blanks are trimmed.
    std::size_t end = numberEnd;
    for (std::size_t i = numberEnd; i < size; ++i) {
        const char c = text[i];
        if ((thousandRefuses && c == thousand) || (pointIsForeign && c == '.'))
            RefuseFloat(text);
        if (static_cast<unsigned char>(c) > 32)
            end = i + 1;
    }
    // The length after trimming.
    if (end - begin > kMaxLength)
        RefuseFloat(text);
    number.complete = end == numberEnd;
    return number;
}

// The bytes a number and the blanks around it can hold.
constexpr std::array<bool, 256> kNumberBytes = [] {
    std::array<bool, 256> bytes{};
    for (int c = 0; c <= 32; ++c)
        bytes[static_cast<std::size_t>(c)] = true;
    for (const char c : std::string_view("0123456789+-eE"))
        bytes[static_cast<unsigned char>(c)] = true;
    return bytes;
}();

bool CanBePartOfANumber(char c) { return kNumberBytes[static_cast<unsigned char>(c)]; }

VESK_INLINE ScannedNumber Scan(std::string_view text, const TFormatSettings& settings)
{
    const std::string& decimal = settings.DecimalSeparator;
    const std::string& thousand = settings.ThousandSeparator;
    if (decimal.size() == 1 && thousand.size() <= 1 && !CanBePartOfANumber(decimal[0]) &&
        (thousand.empty() || !CanBePartOfANumber(thousand[0]))) [[likely]] {
        const bool thousandRefuses = !thousand.empty() && thousand[0] != decimal[0];
        return ScanOneByteSeparators(text, decimal[0], decimal[0] != '.', thousandRefuses,
                                     thousandRefuses ? thousand[0] : '\0');
    }
    return ScanAnySeparators(text, settings);
}

// v * p, where an infinite product of finite factors raises EOverflow: the
// product went beyond the largest double.
VESK_INLINE double CheckedMultiply(double v, double p)
{
    const double product = v * p;
    if (std::isinf(product)) [[unlikely]]
        RaiseOverflow();
    return product;
}

// The mantissa's value for mantissas past 2^53, where every multiplication
// and addition rounds; the prefix up to there is still exact. Takes the
// digits' places by value, so that the scanned number need not be in memory.
[[gnu::noinline]] double RoundedMantissa(std::string_view text, std::size_t intBegin, std::size_t intEnd,
                                       std::size_t fracBegin, std::size_t fracEnd)
{
    constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
    double v = 0.0;
    std::uint64_t exact = 0;
    bool rounding = false;
    auto add = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const auto digit = static_cast<std::uint64_t>(text[i] - '0');
            if (!rounding) {
                if (exact * 10 + digit <= kExactLimit) {
                    exact = exact * 10 + digit;
                    continue;
                }
                rounding = true;
                v = static_cast<double>(exact);
            }
            v = v * 10.0;
            v = v + static_cast<double>(digit);
        }
    };
    add(intBegin, intEnd);
    add(fracBegin, fracEnd);
    return rounding ? v : static_cast<double>(exact);
}

// The mantissa's value: v := v * 10 + digit for each digit, in double
// precision. While every value stays at or below 2^53 the integer of the
// scan is that number.
VESK_INLINE double MantissaValue(std::string_view text, const ScannedNumber& number)
{
    constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
    if (number.digitCount <= 19 && number.digits <= kExactLimit) [[likely]]
        return static_cast<double>(number.digits);
    return RoundedMantissa(text, number.intBegin, number.intEnd, number.fracBegin, number.fracEnd);
}

// Step 7, computing the value of the scanned number in double precision.
VESK_INLINE double Compute(std::string_view text, const ScannedNumber& number)
{
    // Step 7.1, the mantissa's value.
    double v = MantissaValue(text, number);

    // Step 7.2, the net exponent: the exponent less the count of digits
    // after the point.
    std::int64_t n = number.exponent - static_cast<std::int64_t>(number.fracEnd - number.fracBegin);

    // Step 7.3, the sign: "-0" gives a negative zero.
    if (number.negative)
        v = -v;

    // Step 7.4, a large exponent: one step of 10^306 first.
    if (n > kBigStep) {
        v = CheckedMultiply(v, kPowers[kBigStep]);
        n -= kBigStep;
    } else if (n < -kBigStep) {
        v = v / kPowers[kBigStep];
        n += kBigStep;
    }

    // Step 7.5, the power of ten: forming 10^|n| overflows from 10^309 on,
    // whatever v is.
    const std::int64_t magnitude = n < 0 ? -n : n;
    if (magnitude > kMaxPower)
        RaiseOverflow();
    const double p = kPowers[static_cast<std::size_t>(magnitude)];
    if (n > 0)
        v = CheckedMultiply(v, p);
    else if (n < 0)
        v = v / p;
    return v;
}

VESK_INLINE double Convert(std::string_view text, const ScannedNumber& number)
{
    const double v = Compute(text, number);
    // Step 8, trailing characters: they refuse only after the computation, so
    // "1e999x" overflows rather than being refused.
    if (!number.complete)
        RefuseFloat(text);
    // Step 9, the result.
    return v;
}

#undef VESK_INLINE

} // namespace

[[gnu::hot]] double StrToFloat(std::string_view text, const TFormatSettings& settings)
{
    return Convert(text, Scan(text, settings));
}

double StrToFloatByGeneralScan(std::string_view text, const TFormatSettings& settings)
{
    return Convert(text, ScanAnySeparators(text, settings));
}

} // namespace vesk
