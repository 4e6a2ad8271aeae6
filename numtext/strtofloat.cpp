#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "errors/exceptions.h"
#include "numtext/numtext.h"

static_assert(std::numeric_limits<double>::is_iec559, "double must be IEEE 754 binary64");

namespace vesk {

namespace {

constexpr std::size_t kMaxLength = 255;
constexpr std::size_t kNone = std::string_view::npos;

// The exponent's digits are accumulated up to this magnitude and then held
// there: any net exponent of magnitude 615 or more overflows the power of
// ten anyway, so a longer exponent behaves like any other huge one.
constexpr std::int64_t kExponentCap = 1'000'000;

// Powers[k] is 1 multiplied k times in succession by 10, each product rounded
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
    std::string message;
    message.reserve(text.size() + 22);
    message += '"';
    message += text;
    message += "\" is an invalid float";
    throw EConvertError(std::move(message));
}

[[noreturn, gnu::cold, gnu::noinline]] void RaiseOverflow()
{
    throw EOverflow();
}

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// What the scan of steps 4 to 6 found. Positions index the original text;
// the decimal separator's bytes stand for the "." that step 3 puts there.
struct ScannedNumber {
    bool negative = false;
    std::size_t intBegin = 0, intEnd = 0;   // digits before the "."
    std::size_t fracBegin = 0, fracEnd = 0; // digits after it
    std::int64_t exponent = 0;              // with its sign, capped
    bool complete = false;                  // nothing follows the number
};

// Steps 1 to 6: the checks on the raw text and the scan. Refuses the text
// where those steps do; returns what step 7 computes from.
ScannedNumber Scan(std::string_view text, const TFormatSettings& settings)
{
    const std::string_view decimal = settings.DecimalSeparator;
    const std::string_view thousand = settings.ThousandSeparator;
    const bool pointIsForeign = decimal != ".";
    const bool thousandRefuses = !thousand.empty() && thousand != decimal;

    // Steps 1 to 3 on the untrimmed text: a thousands separator refuses, a
    // "." refuses unless it is the decimal separator, and the first decimal
    // separator is the point. With one-byte separators a single pass does it.
    std::size_t pointAt = kNone;
    std::size_t pointLength = decimal.size();
    if (decimal.size() == 1 && thousand.size() <= 1) {
        const char d = decimal[0];
        const char g = thousandRefuses ? thousand[0] : '\0';
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (thousandRefuses && c == g)
                RefuseFloat(text);
            if (c == d) {
                if (pointAt == kNone)
                    pointAt = i;
            } else if (c == '.') {
                RefuseFloat(text);
            }
        }
    } else {
        // Step 1.
        if (thousandRefuses && text.find(thousand) != kNone)
            RefuseFloat(text);
        // Step 2.
        if (pointIsForeign && text.find('.') != kNone)
            RefuseFloat(text);
        // Step 3.
        pointAt = decimal.empty() ? kNone : text.find(decimal);
    }
    const std::size_t pointEnd = pointAt == kNone ? kNone : pointAt + pointLength;

    // Step 4: trim codes 0 to 32 at both ends; the point is never trimmed.
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && begin != pointAt && static_cast<unsigned char>(text[begin]) <= 32)
        ++begin;
    while (end > begin && end != pointEnd && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;

    // Step 5: the length after trimming, the point counted as one character.
    std::size_t length = end - begin;
    if (pointAt != kNone)
        length -= pointLength - 1;
    if (length > kMaxLength)
        RefuseFloat(text);

    // Step 6: optional sign, mantissa, optional exponent.
    ScannedNumber number;
    std::size_t i = begin;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        number.negative = text[i] == '-';
        ++i;
    }
    number.intBegin = i;
    while (i < end && i != pointAt && IsDigit(text[i]))
        ++i;
    number.intEnd = i;
    number.fracBegin = number.fracEnd = i;
    if (i == pointAt) {
        i = pointEnd;
        number.fracBegin = i;
        while (i < end && IsDigit(text[i]))
            ++i;
        number.fracEnd = i;
    }
    if (number.intBegin == number.intEnd && number.fracBegin == number.fracEnd)
        RefuseFloat(text);
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool exponentNegative = false;
        if (i < end && (text[i] == '+' || text[i] == '-')) {
            exponentNegative = text[i] == '-';
            ++i;
        }
        if (i == end || !IsDigit(text[i]))
            RefuseFloat(text);
        std::int64_t exponent = 0;
        for (; i < end && IsDigit(text[i]); ++i) {
            if (exponent < kExponentCap)
                exponent = exponent * 10 + (text[i] - '0');
        }
        number.exponent = exponentNegative ? -exponent : exponent;
    }
    number.complete = i == end;
    return number;
}

// v * p, where an infinite product of finite factors is the overflow of step 7.6.
double CheckedMultiply(double v, double p)
{
    const double product = v * p;
    if (std::isinf(product)) [[unlikely]]
        RaiseOverflow();
    return product;
}

// Step 7.1: v := v * 10 + digit for each digit, in double precision. While
// every value stays at or below 2^53 the integer sum is the same number.
struct MantissaAccumulator {
    static constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
    std::uint64_t exact = 0;
    double v = 0.0;
    bool inexact = false;

    void Add(std::string_view digits)
    {
        for (char c : digits) {
            const auto digit = static_cast<std::uint64_t>(c - '0');
            if (!inexact) [[likely]] {
                const std::uint64_t next = exact * 10 + digit;
                if (next <= kExactLimit) {
                    exact = next;
                    continue;
                }
                inexact = true;
                v = static_cast<double>(exact);
            }
            v = v * 10.0;
            v = v + static_cast<double>(digit);
        }
    }
    double Value() const { return inexact ? v : static_cast<double>(exact); }
};

// Step 7: the value of the scanned number.
double Compute(std::string_view text, const ScannedNumber& number)
{
    // Step 7.1.
    MantissaAccumulator mantissa;
    mantissa.Add(text.substr(number.intBegin, number.intEnd - number.intBegin));
    mantissa.Add(text.substr(number.fracBegin, number.fracEnd - number.fracBegin));
    double v = mantissa.Value();

    // Step 7.2.
    std::int64_t n = number.exponent - static_cast<std::int64_t>(number.fracEnd - number.fracBegin);

    // Step 7.3: "-0" gives a negative zero.
    if (number.negative)
        v = -v;

    // Step 7.4: one big step of 10^306 first.
    if (n > kBigStep) {
        v = CheckedMultiply(v, kPowers[kBigStep]);
        n -= kBigStep;
    } else if (n < -kBigStep) {
        v = v / kPowers[kBigStep];
        n += kBigStep;
    }

    // Step 7.5: forming 10^|n| overflows from 10^309 on, whatever v is.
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

} // namespace

double StrToFloat(std::string_view text, const TFormatSettings& settings)
{
    const ScannedNumber number = Scan(text, settings);
    const double v = Compute(text, number);
    // Step 8: trailing characters refuse only after the computation, so
    // "1e999x" overflows rather than being refused.
    if (!number.complete)
        RefuseFloat(text);
    // Step 9.
    return v;
}

} // namespace vesk
