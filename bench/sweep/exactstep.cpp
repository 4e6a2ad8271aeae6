/*
 * Works out one year of the table, and the three operations behind it, in integer arithmetic, so
 * that the sweep can compare the program's results bit for bit. Decompose splits each single into
 * a sign, a whole mantissa and an exponent; the operation is then done on these without loss, and
 * RoundToSingle rounds the result once. ExactYearStep feeds each rounded result into the next
 * operation and stops at the first error. SelfCheckStep runs before a sweep and tests all this
 * against known cases. Nothing is shared between calls, so worker threads may call the step at the
 * same time.
 */
#include "bench/sweep/exactstep.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "bench/sweep/bignat.h"
#include "bench/sweep/exactformat.h"

namespace vesk::sweep {

// The names match the exception types that the sweep maps to these errors. An enumerator added
// without a case here would show as "?".
const char* StepErrorName(StepError error)
{
    switch (error) {
    case StepError::None: return "none";
    case StepError::Overflow: return "EOverflow";
    case StepError::InvalidOp: return "EInvalidOp";
    case StepError::DivByZero: return "EDivByZero";
    }
    return "?";
}

namespace {

// (-1)^negative * numerator / denominator * 2^exponent, the denominator
// above zero.
struct Rational {
    bool negative = false;
    BigNat numerator;
    // Stays 1 for products and sums; only a division sets it.
    BigNat denominator{1};
    int exponent = 0;
};

float SingleFromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

float SignedZero(bool negative) { return SingleFromBits(negative ? 0x80000000u : 0u); }

// The rational rounded once to the nearest single, ties to even.
ExactResult RoundToSingle(const Rational& value)
{
    // Zero has no log2, so it leaves before the scaling. Its sign is kept, which is how -0 + -0
    // stays -0.
    if (value.numerator.IsZero())
        return {StepError::None, SignedZero(value.negative)};

    // floor(log2(value)): the bit lengths, corrected by one comparison.
    int scale = value.numerator.BitLength() - value.denominator.BitLength();
    {
        // Bit lengths n and d put the quotient between 2^(n-d-1) and 2^(n-d+1), so the estimate is
        // either right or one too high. For 1/3 the lengths 1 and 2 give -1; comparing 1 * 2 with
        // 3 lowers it to -2, as 1/3 lies between 1/4 and 1/2.
        BigNat numerator = value.numerator;
        BigNat denominator = value.denominator;
        if (scale >= 0)
            denominator.ShiftLeft(scale);
        else
            numerator.ShiftLeft(-scale);
        if (Compare(numerator, denominator) < 0)
            --scale;
    }
    const int log2 = scale + value.exponent;
    // Catches values of 2^128 and above. A value just below may still overflow by rounding up,
    // which is checked after the rounding.
    if (log2 > 127)
        return {StepError::Overflow, 0.0f};

    // The weight of the last mantissa bit: 2^(log2 - 23), or 2^-149 for a
    // subnormal.
    const int quantum = std::max(log2, -126) - 23;

    // units = value / 2^quantum, below 2^24, by long division.
    BigNat rest = value.numerator;
    BigNat divisor = value.denominator;
    // Only left shifts are used, on one side or the other, so no bit is lost before the rounding
    // decision.
    const int shift = value.exponent - quantum;
    if (shift >= 0)
        rest.ShiftLeft(shift);
    else
        divisor.ShiftLeft(-shift);
    std::uint32_t units = 0;
    // Binary long division, highest bit first; what stays in rest is the remainder, below the
    // divisor. Bit 24 is tried although units should stay below 2^24, so that a wrong scale shows
    // up in the check below instead of giving a wrong result.
    for (int bit = 24; bit >= 0; --bit) {
        BigNat part = divisor;
        part.ShiftLeft(bit);
        if (Compare(part, rest) <= 0) {
            rest.Subtract(part);
            units |= 1u << bit;
        }
    }
    if (units >= (1u << 24))
        std::abort();
    // Doubling the remainder compares it with half a unit without a fraction. On an exact half
    // only an odd units goes up: 2^-149 * 1.5 is 1.5 units and becomes 2, 2^-149 * 0.5 is half a
    // unit and becomes 0.
    BigNat twice = rest;
    twice.ShiftLeft(1);
    const int half = Compare(twice, divisor);
    if (half > 0 || (half == 0 && (units & 1u) != 0))
        ++units;

    int weight = quantum;
    // Rounding up 0xffffff carries into a 25th bit. Half of 2^24 at twice the weight is the same
    // value and fits the 24 bits again.
    if (units == (1u << 24)) {
        units = 1u << 23;
        ++weight;
    }
    // The largest single plus 2^103 is a tie on the odd 0xffffff at weight 104. It carries to 2^23
    // at weight 105, and 105 + 23 = 128 is out of range.
    if (units >= (1u << 23) && weight + 23 > 127)
        return {StepError::Overflow, 0.0f};

    std::uint32_t bits = 0;
    if (units < (1u << 23)) {
        bits = units; // subnormal (or zero), weight -149
    } else {
        // The hidden bit is dropped and the exponent biased by 127: 1.0 has units 2^23 and weight
        // -23, so biased is 127. A subnormal that rounds up to 2^23 also comes here, with weight
        // -149 and biased 1, the smallest normal.
        const auto biased = static_cast<std::uint32_t>(weight + 23 + 127);
        bits = (biased << 23) | (units - (1u << 23));
    }
    // Set even when units is zero, so a negative result too small to show becomes -0.
    if (value.negative)
        bits |= 0x80000000u;
    return {StepError::None, SingleFromBits(bits)};
}

bool IsZero(const ExactSingle& x) { return x.mantissa == 0; }

} // namespace

ExactResult ExactMul(float a, float b)
{
    const ExactSingle x = Decompose(a);
    const ExactSingle y = Decompose(b);
    Rational product;
    product.negative = x.negative != y.negative;
    // Both mantissas are below 2^24, so the product is below 2^48. The widening has to come before
    // the multiplication, which would overflow in 32 bits.
    product.numerator = BigNat(std::uint64_t{x.mantissa} * y.mantissa);
    product.exponent = x.exponent + y.exponent;
    return RoundToSingle(product);
}

ExactResult ExactDiv(float a, float b)
{
    const ExactSingle x = Decompose(a);
    const ExactSingle y = Decompose(b);
    // Must come before the rounding, which needs a denominator above zero. The sign plays no part,
    // so 1 / -0 is a division by zero too.
    if (IsZero(y))
        return {IsZero(x) ? StepError::InvalidOp : StepError::DivByZero, 0.0f};
    Rational quotient;
    quotient.negative = x.negative != y.negative;
    quotient.numerator = BigNat(x.mantissa);
    quotient.denominator = BigNat(y.mantissa);
    quotient.exponent = x.exponent - y.exponent;
    return RoundToSingle(quotient);
}

ExactResult ExactAdd(float a, float b)
{
    const ExactSingle x = Decompose(a);
    const ExactSingle y = Decompose(b);
    // Both on the smaller exponent, as whole numbers.
    const int low = std::min(x.exponent, y.exponent);
    // The operand with the larger exponent is shifted up rather than the other down, so the small
    // one keeps its bits. The gap can exceed 200 bits, hence BigNat.
    BigNat first(x.mantissa);
    first.ShiftLeft(x.exponent - low);
    BigNat second(y.mantissa);
    second.ShiftLeft(y.exponent - low);
    Rational sum;
    sum.exponent = low;
    if (x.negative == y.negative) {
        first.Add(second);
        sum.numerator = first;
        sum.negative = x.negative;
    } else {
        const int order = Compare(first, second);
        if (order == 0) {
            // An exact zero sum of opposite signs is +0 when rounding to
            // nearest; -0 + -0 is handled above and stays -0.
            return {StepError::None, SignedZero(false)};
        }
        // BigNat holds magnitudes only, so the smaller is taken from the larger, whose sign the
        // sum gets.
        if (order > 0) {
            first.Subtract(second);
            sum.numerator = first;
            sum.negative = x.negative;
        } else {
            second.Subtract(first);
            sum.numerator = second;
            sum.negative = y.negative;
        }
    }
    return RoundToSingle(sum);
}

namespace {

// The bar value truncated toward zero to a signed 64-bit integer, or
// invalid at 2^63 and above or below -2^63.
StepError TruncateBar(float barValue, std::int64_t& truncated)
{
    const ExactSingle x = Decompose(barValue);
    std::uint64_t magnitude = 0;
    if (x.exponent >= 0) {
        // The width of the shifted value; above 64 bits the shift would drop high bits and a huge
        // bar could pass as a small one.
        const int bits = static_cast<int>(std::bit_width(x.mantissa)) + x.exponent;
        if (bits > 64)
            return StepError::InvalidOp;
        magnitude = std::uint64_t{x.mantissa} << x.exponent;
    } else if (x.exponent > -32) {
        // Shifting the magnitude drops the fraction, which truncates toward zero for both signs.
        // At -32 and below the shift would be undefined for 32 bits, and a mantissa below 2^24
        // gives 0 there anyway.
        magnitude = x.mantissa >> -x.exponent;
    }
    const std::uint64_t limit = std::uint64_t{1} << 63;
    // The range is lopsided: -2^63 fits a signed 64-bit integer, +2^63 does not.
    if (x.negative ? magnitude > limit : magnitude >= limit)
        return StepError::InvalidOp;
    // Negated while unsigned, because 2^63 has no positive signed counterpart to negate.
    truncated = x.negative ? static_cast<std::int64_t>(0 - magnitude)
                           : static_cast<std::int64_t>(magnitude);
    return StepError::None;
}

} // namespace

ExactYear ExactYearStep(float capital, float rate, float principal)
{
    ExactYear year;
    // Each step must round before the next. For capital 3, rate 20, principal 3 the unrounded bar
    // is 24, but the rounded steps give 3.5999999 for the capital and a bar just under 24, so 23
    // marks.
    const ExactResult product = ExactMul(capital, rate);
    if (product.error != StepError::None) {
        year.error = product.error;
        return year;
    }
    const ExactResult interest = ExactDiv(product.value, 100.0f);
    if (interest.error != StepError::None) {
        year.error = interest.error;
        return year;
    }
    const ExactResult next = ExactAdd(capital, interest.value);
    if (next.error != StepError::None) {
        year.error = next.error;
        return year;
    }
    // Divides the new, already rounded capital. A zero principal ends the year here, as an invalid
    // operation if that capital is zero as well.
    const ExactResult ratio = ExactDiv(next.value, principal);
    if (ratio.error != StepError::None) {
        year.error = ratio.error;
        return year;
    }
    const ExactResult bar = ExactMul(ratio.value, 20.0f);
    if (bar.error != StepError::None) {
        year.error = bar.error;
        return year;
    }
    std::int64_t truncated = 0;
    // The 64-bit range is checked before the clamp, so an enormous bar is an error and not 255
    // marks.
    year.error = TruncateBar(bar.value, truncated);
    if (year.error != StepError::None)
        return year;
    // Filled in only once every step has succeeded; a failing year carries its error and zeros.
    year.interest = interest.value;
    year.capital = next.value;
    // Clamped before the narrowing, which would otherwise wrap 300 to 44.
    year.marks = static_cast<std::uint8_t>(std::clamp<std::int64_t>(truncated, 0, 255));
    return year;
}

int SelfCheckStep()
{
    int failures = 0;
    // Compares texts rather than floats, since 0 == -0 holds for floats and would hide a wrong
    // sign.
    auto expect = [&failures](const char* what, const std::string& got, const std::string& want) {
        if (got != want) {
            std::fprintf(stderr, "step self-check: %s gave %s, not %s\n", what, got.c_str(),
                         want.c_str());
            ++failures;
        }
    };
    auto show = [](const ExactResult& r) {
        return r.error == StepError::None ? ExactDecimal(r.value) : std::string(StepErrorName(r.error));
    };
    auto showYear = [](const ExactYear& y) {
        if (y.error != StepError::None)
            return std::string(StepErrorName(y.error));
        return ExactDecimal(y.interest) + " " + ExactDecimal(y.capital) + " " +
               std::to_string(y.marks);
    };
    const float largest = SingleFromBits(0x7f7fffffu);
    const float tiniest = SingleFromBits(1u);

    expect("1 / 3", show(ExactDiv(1.0f, 3.0f)), ExactDecimal(SingleFromBits(0x3eaaaaabu)));
    expect("2^-149 * 0.5", show(ExactMul(tiniest, 0.5f)), "0");
    expect("-2^-149 * 0.5", show(ExactMul(-tiniest, 0.5f)), "-0");
    expect("2^-149 * 1.5", show(ExactMul(tiniest, 1.5f)), ExactDecimal(SingleFromBits(2u)));
    expect("largest + 2^103", show(ExactAdd(largest, 0x1p103f)), "EOverflow");
    expect("largest + 2^102", show(ExactAdd(largest, 0x1p102f)), ExactDecimal(largest));
    expect("largest * 1", show(ExactMul(largest, 1.0f)), ExactDecimal(largest));
    expect("largest * 2", show(ExactMul(largest, 2.0f)), "EOverflow");
    expect("0 / 0", show(ExactDiv(0.0f, 0.0f)), "EInvalidOp");
    expect("1 / 0", show(ExactDiv(1.0f, 0.0f)), "EDivByZero");
    expect("1 / -0", show(ExactDiv(1.0f, -0.0f)), "EDivByZero");
    expect("5 + -5", show(ExactAdd(5.0f, -5.0f)), "0");
    expect("-0 + -0", show(ExactAdd(-0.0f, -0.0f)), "-0");
    expect("0 + -0", show(ExactAdd(0.0f, -0.0f)), "0");
    expect("2^-126 - 2^-149", show(ExactAdd(0x1p-126f, -tiniest)),
           ExactDecimal(SingleFromBits(0x7fffffu)));
    // Ties to even: 1 + 2^-24 stays 1, 1 + 3 * 2^-24 goes up to 1 + 2^-22.
    expect("1 + 2^-24", show(ExactAdd(1.0f, 0x1p-24f)), "1");
    expect("1 + 3 * 2^-24", show(ExactAdd(1.0f, 0x3p-24f)), ExactDecimal(1.0f + 0x1p-22f));

    // The table's worked example, principal 1000 and rate 4, year by year.
    ExactYear year = ExactYearStep(1000.0f, 4.0f, 1000.0f);
    expect("1000 / 4, year 1", showYear(year), "40 1040 20");
    year = ExactYearStep(year.capital, 4.0f, 1000.0f);
    expect("1000 / 4, year 2", showYear(year), "41.59999847412109375 1081.5999755859375 21");
    year = ExactYearStep(year.capital, 4.0f, 1000.0f);
    expect("1000 / 4, year 3", showYear(year), "43.26399993896484375 1124.864013671875 22");
    expect("3 / 20", showYear(ExactYearStep(3.0f, 20.0f, 3.0f)),
           "0.60000002384185791015625 3.599999904632568359375 23");
    expect("3 / 10, marks", std::to_string(ExactYearStep(3.0f, 10.0f, 3.0f).marks), "22");
    // The product 5e38 overflows although the interest itself, 5e36, would fit.
    expect("1e37 / 50", showYear(ExactYearStep(1e37f, 50.0f, 1e37f)), "EOverflow");
    expect("0 / 5", showYear(ExactYearStep(0.0f, 5.0f, 0.0f)), "EInvalidOp");
    expect("100 / -100", showYear(ExactYearStep(100.0f, -100.0f, 100.0f)), "-100 0 0");
    // The interest is -0, yet 0 + -0 gives a capital of +0.
    expect("0 / -100 after it", showYear(ExactYearStep(0.0f, -100.0f, 100.0f)), "-0 0 0");
    expect("-100 / 5", showYear(ExactYearStep(-100.0f, 5.0f, -100.0f)), "-5 -105 21");

    // Years drawn from a principal at a rate until the first failing year,
    // and that year's error.
    const auto yearsUntilError = [](float principal, float rate, int limit) {
        float capital = principal;
        int years = 0;
        StepError error = StepError::None;
        // The limit ends the loop if no year fails; the error then stays None and the check on it
        // reports that.
        while (years < limit) {
            const ExactYear next = ExactYearStep(capital, rate, principal);
            if (next.error != StepError::None) {
                error = next.error;
                break;
            }
            capital = next.capital;
            ++years;
        }
        return std::pair{years, error};
    };
    // Principal 3e38, rate 1: twelve years, then the sum overflows.
    {
        const auto [years, error] = yearsUntilError(3e38f, 1.0f, 20);
        expect("3e38 / 1, the failing year's error", StepErrorName(error), "EOverflow");
        expect("3e38 / 1, years drawn", std::to_string(years), "12");
    }
    // Principal 1, rate 100: 58 years, then the bar leaves the 64-bit range.
    {
        // The capital doubles each year, so year n has the bar 20 * 2^n. Year 58 gives about
        // 5.8e18, below 2^63 (about 9.2e18); year 59 gives about 1.15e19 and fails.
        const auto [years, error] = yearsUntilError(1.0f, 100.0f, 60);
        expect("1 / 100, the failing year's error", StepErrorName(error), "EInvalidOp");
        expect("1 / 100, years drawn", std::to_string(years), "58");
    }
    return failures;
}

} // namespace vesk::sweep
