/*
 * Checks single-precision arithmetic that raises errors, along with narrowing from double and
 * truncation to a 64-bit integer, down to the last bit. Most tests walk a table: a row's operands
 * go through the call under test, and the value's bits or the error kind is compared with the
 * row's expectation. The fixture puts the floating-point rules in force before each of its tests,
 * because the expected bits hold only when rounding goes to nearest and subnormals are kept. The
 * last test spoils that state on purpose and checks that the same call repairs it.
 */
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "errors/exceptions.h"
#include "interest/checkedfloat.h"
#include "tests/core/expect_error.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {

using vesk::CheckedAdd;
using vesk::CheckedDiv;
using vesk::CheckedMul;
using vesk::test::Outcome;
using vesk::test::OutcomeOf;

// Bit patterns name values that a short decimal literal would hide, such as the neighbour just
// above 1.0, 0x3f800001.
constexpr float Bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
// Comparing bits tells -0.0 (0x80000000) from 0.0, which == treats as equal.
constexpr std::uint32_t BitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

// The outcome column of the tables: a value, or the error kind's name.
constexpr std::string_view kValue{};

constexpr float kLargest = Bits(0x7f7fffffu);       // (2 - 2^-23) * 2^127
constexpr float kSmallestSubnormal = Bits(0x00000001u); // 2^-149
// Infinity is an accepted operand: the tables expect inf + 1 to pass through as infinity, and
// EOverflow where finite operands grow too large.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The rounding mode and the subnormal flags belong to the running thread, not to a test, so each
// test sets them afresh instead of relying on what ran before it.
class CheckedFloat : public ::testing::Test {
protected:
    void SetUp() override { vesk::PutFloatingPointRulesInForce(); }
};

// In a row that expects an error, bits is only a filler 0 and is not compared.
struct BinaryCase {
    const char* name;
    char op; // '+', '*', '/'
    float a;
    float b;
    std::string_view outcome; // kValue or the error kind
    std::uint32_t bits;       // result bits when the outcome is a value
};

// Every row's operands and results are exact bit patterns worked out by
// hand: halfway cases go to the even neighbour, overflow is decided after
// rounding, underflow and inexact results pass silently.
const BinaryCase kBinaryCases[] = {
    // addition
    {"AddExact", '+', 1.5f, 2.25f, kValue, 0x40700000u},
    {"AddTieToEven", '+', 1.0f, 0x1p-24f, kValue, 0x3f800000u},
    {"AddTieUpToEven", '+', Bits(0x3f800001u), 0x1p-24f, kValue, 0x3f800002u},
    {"AddLargestPlusLargest", '+', kLargest, kLargest, "EOverflow", 0},
    // 2^103 is half an ulp of the largest single; its odd last bit rounds up
    {"AddLargestPlusHalfUlp", '+', kLargest, 0x1p103f, "EOverflow", 0},
    {"AddLargestPlusBelowHalfUlp", '+', kLargest, Bits(0x72ffffffu), kValue, 0x7f7fffffu},
    {"AddNegativeOverflow", '+', -kLargest, -kLargest, "EOverflow", 0},
    {"AddSubnormals", '+', kSmallestSubnormal, kSmallestSubnormal, kValue, 0x00000002u},
    {"AddNormalToSubnormal", '+', 0x1p-126f, -kSmallestSubnormal, kValue, 0x007fffffu},
    {"AddZeroSumIsPositive", '+', 1.0f, -1.0f, kValue, 0x00000000u},
    {"AddNegativeZeros", '+', -0.0f, -0.0f, kValue, 0x80000000u},
    {"AddInfinityMinusInfinity", '+', kInf, -kInf, "EInvalidOp", 0},
    {"AddInfinityOperandNoOverflow", '+', kInf, 1.0f, kValue, 0x7f800000u},
    {"AddNaNOperandPasses", '+', kNaN, 1.0f, kValue, BitsOf(kNaN)},
    // multiplication
    {"MulExact", '*', 1000.0f, 4.0f, kValue, 0x457a0000u},
    {"MulLargestTimesTwo", '*', kLargest, 2.0f, "EOverflow", 0},
    {"MulPowersToTwoTo128", '*', 0x1p64f, 0x1p64f, "EOverflow", 0},
    {"MulPowersToTwoTo127", '*', 0x1p64f, 0x1p63f, kValue, 0x7f000000u},
    {"MulLargestTimesOne", '*', kLargest, 1.0f, kValue, 0x7f7fffffu},
    {"MulNegativeOverflow", '*', kLargest, -2.0f, "EOverflow", 0},
    // 2^-150 is halfway between 0 and 2^-149 and goes to the even zero
    {"MulUnderflowToZero", '*', kSmallestSubnormal, 0.5f, kValue, 0x00000000u},
    {"MulUnderflowToNegativeZero", '*', kSmallestSubnormal, -0.5f, kValue, 0x80000000u},
    {"MulSubnormalRoundsToEven", '*', kSmallestSubnormal, 1.5f, kValue, 0x00000002u},
    {"MulSubnormalOperand", '*', Bits(0x00400000u), 2.0f, kValue, 0x00800000u},
    {"MulNegativeZero", '*', 0.0f, -100.0f, kValue, 0x80000000u},
    {"MulZeroTimesInfinity", '*', 0.0f, kInf, "EInvalidOp", 0},
    // division
    {"DivRounded", '/', 1.0f, 3.0f, kValue, 0x3eaaaaabu},
    {"DivByZero", '/', 1.0f, 0.0f, "EDivByZero", 0},
    {"DivNegativeByZero", '/', -1.0f, 0.0f, "EDivByZero", 0},
    {"DivByNegativeZero", '/', 1.0f, -0.0f, "EDivByZero", 0},
    {"DivSubnormalByZero", '/', kSmallestSubnormal, 0.0f, "EDivByZero", 0},
    {"DivZeroByZero", '/', 0.0f, 0.0f, "EInvalidOp", 0},
    {"DivNegativeZeroByZero", '/', -0.0f, 0.0f, "EInvalidOp", 0},
    {"DivInfinityByInfinity", '/', kInf, kInf, "EInvalidOp", 0},
    {"DivInfinityByZeroIsExact", '/', kInf, 0.0f, kValue, 0x7f800000u},
    {"DivOverflow", '/', kLargest, 0.5f, "EOverflow", 0},
    {"DivBySubnormalOverflow", '/', 1.0f, kSmallestSubnormal, "EOverflow", 0},
    {"DivUnderflowToZero", '/', kSmallestSubnormal, 2.0f, kValue, 0x00000000u},
    {"DivSubnormalBySubnormal", '/', Bits(0x00000006u), Bits(0x00000003u), kValue, 0x40000000u},
    {"DivZeroByValue", '/', 0.0f, -5.0f, kValue, 0x80000000u},
    {"DivNaNByZeroPasses", '/', kNaN, 0.0f, kValue, BitsOf(kNaN)},
};

// Runs each row through OutcomeOf, which turns a raised error into data, so one failing row does
// not keep the later ones from running.
TEST_F(CheckedFloat, BinaryStepsRoundAndRaiseExactly)
{
    for (const BinaryCase& c : kBinaryCases) {
        // The row's name is added to any failure message below; without it a mismatch would not
        // tell which operands caused it.
        SCOPED_TRACE(c.name);
        const Outcome outcome = OutcomeOf([&] {
            switch (c.op) {
            case '+': return CheckedAdd(c.a, c.b);
            case '*': return CheckedMul(c.a, c.b);
            // Division takes the default branch, so the lambda returns a value on every path; a
            // row with any operator other than '+' or '*' is run as a division.
            default: return CheckedDiv(c.a, c.b);
            }
        });
        // A value leaves the error name empty, which equals kValue, so this one comparison also
        // catches a value where an error was due and the reverse.
        EXPECT_EQ(outcome.error, c.outcome);
        // The bits mean something only when both sides are values; any disagreement about that has
        // already failed above.
        if (outcome.IsValue() && c.outcome == kValue) {
            // A NaN has many bit patterns, and its sign and payload may differ between processors,
            // so the test asks only that the result is some NaN.
            if (std::isnan(Bits(c.bits)))
                EXPECT_TRUE(std::isnan(Bits(static_cast<std::uint32_t>(outcome.bits))));
            else
                EXPECT_EQ(outcome.bits, c.bits);
        }
    }
}

// Each step is rounded to single before the next one uses it; a wider
// intermediate would give 24 marks below instead of 23.
TEST_F(CheckedFloat, EachStepIsRoundedToSingle)
{
    // 1040 * 4 = 4160 exactly, / 100 rounds to 41.59999847412109375.
    EXPECT_EQ(BitsOf(CheckedDiv(CheckedMul(1040.0f, 4.0f), 100.0f)), 0x42266666u);
    // K = 3.6f, GK = 3: the quotient rounds to 1.19999992847442626953125
    // before it is multiplied by 20, giving 23.99999809..., not 24.
    const float K = Bits(0x40666666u);
    // 3.6f / 3 is about 1.19999997 before rounding. Multiplied by 20 unrounded it gives about
    // 23.99999936, which is nearer to 24 than to the single below it, 23.99999809; only the
    // rounded quotient leads to the pattern expected below.
    const float quotient = CheckedDiv(K, 3.0f);
    EXPECT_EQ(BitsOf(quotient), 0x3f999999u);
    EXPECT_EQ(BitsOf(CheckedMul(quotient, 20.0f)), 0x41bfffffu);
}

// The input is a double, so that it can lie between two neighbouring singles and show which way
// the rounding goes.
struct NarrowCase {
    const char* name;
    double value;
    std::string_view outcome; // kValue or the error kind
    std::uint32_t bits;
};

// 2^128 - 2^103 lies halfway between the largest single and 2^128.
constexpr double kNarrowingLimit = 0x1p128 - 0x1p103;

// Small values can be checked by counting steps of 2^-149, about 1.4013e-45: 1e-45 is 0.71 of a
// step and rounds to 1, 1e-46 is 0.07 and rounds to 0, and 1e-40 is about 71362.4 steps, giving
// 71362 or 0x000116c2.
const NarrowCase kNarrowCases[] = {
    {"TenthRoundsToNearest", 0.1, kValue, 0x3dcccccdu},
    {"TieToEvenDown", 1.0 + 0x1p-24, kValue, 0x3f800000u},
    {"TieToEvenUp", 1.0 + 3 * 0x1p-24, kValue, 0x3f800002u},
    {"LargestSingle", 0x1.fffffep127, kValue, 0x7f7fffffu},
    {"JustBelowLimit", std::nextafter(kNarrowingLimit, 0.0), kValue, 0x7f7fffffu},
    {"AtLimit", kNarrowingLimit, "EOverflow", 0},
    {"NegativeJustBelowLimit", -std::nextafter(kNarrowingLimit, 0.0), kValue, 0xff7fffffu},
    {"NegativeAtLimit", -kNarrowingLimit, "EOverflow", 0},
    {"TenToThe39", 1e39, "EOverflow", 0},
    {"FourTimesTenToThe38", 4e38, "EOverflow", 0},
    {"LargestDouble", std::numeric_limits<double>::max(), "EOverflow", 0},
    {"SmallestNormalSingle", 0x1p-126, kValue, 0x00800000u},
    {"SubnormalSingle", 1e-40, kValue, 0x000116c2u},
    {"SmallestSubnormal", 0x1p-149, kValue, 0x00000001u},
    {"HalfSmallestSubnormalToZero", 0x1p-150, kValue, 0x00000000u},
    {"JustAboveHalfSmallestSubnormal", std::nextafter(0x1p-150, 1.0), kValue, 0x00000001u},
    {"NegativeHalfSmallestSubnormal", -0x1p-150, kValue, 0x80000000u},
    {"TenToTheMinus46", 1e-46, kValue, 0x00000000u},
    {"TenToTheMinus45", 1e-45, kValue, 0x00000001u},
    {"NegativeZero", -0.0, kValue, 0x80000000u},
};

// Overflow is judged on the rounded result: a double above the largest single is still accepted as
// long as it rounds down to it, and the halfway point itself is refused, for either sign.
TEST_F(CheckedFloat, NarrowingRoundsToNearestAndOverflowsAtTheLimit)
{
    for (const NarrowCase& c : kNarrowCases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = OutcomeOf([&] { return vesk::NarrowToSingle(c.value); });
        EXPECT_EQ(outcome.error, c.outcome);
        // No row expects a NaN here, so the bits are compared directly, including the sign of a
        // zero.
        if (outcome.IsValue() && c.outcome == kValue) {
            EXPECT_EQ(outcome.bits, c.bits);
        }
    }
}

// Every 64-bit integer, 0 included, is a possible result, so no number could stand for an error;
// the optional keeps the two apart.
struct TruncCase {
    const char* name;
    float value;
    std::optional<std::int64_t> expected; // nullopt: EInvalidOp
};

// The accepted range is lopsided: -2^63 fits a signed 64-bit integer, 2^63 does not. Singles just
// below 2^63 are 2^39 apart, so the largest that fits is 2^63 - 2^39 = 9223371487098961920, while
// the next single below -2^63 is already 2^40 too low.
const TruncCase kTruncCases[] = {
    {"TowardZeroPositive", 20.799999237060546875f, 20},
    {"TowardZeroNegative", -20.8f, -20},
    {"NegativeHalfToZero", -0.5f, 0},
    {"NegativeZero", -0.0f, 0},
    {"JustBelowTwentyFour", 23.9999980926513671875f, 23},
    {"TwoTo63", 0x1p63f, std::nullopt},
    {"FloatBelowTwoTo63", Bits(0x5effffffu), 9223371487098961920},
    {"MinusTwoTo63", -0x1p63f, std::numeric_limits<std::int64_t>::min()},
    {"FloatBelowMinusTwoTo63", Bits(0xdf000001u), std::nullopt},
    {"LargestSingle", kLargest, std::nullopt},
    {"Infinity", kInf, std::nullopt},
    {"NegativeInfinity", -kInf, std::nullopt},
    {"NaN", kNaN, std::nullopt},
};

// Unlike the tables above, the rows here call the function directly and compare integers, not bit
// patterns.
TEST_F(CheckedFloat, TruncationFitsTheSigned64BitRange)
{
    for (const TruncCase& c : kTruncCases) {
        SCOPED_TRACE(c.name);
        if (c.expected) {
            // An error raised here is not caught by the loop; it would fail the test and leave the
            // remaining rows unrun.
            EXPECT_EQ(vesk::TruncToInt64(c.value), *c.expected);
        } else {
            // Only the error's class is checked, not its message.
            EXPECT_THROW(vesk::TruncToInt64(c.value), vesk::EInvalidOp);
        }
    }
}

// The tables compare kinds alone; here one case of each kind is held to its exact message as well.
TEST_F(CheckedFloat, ErrorsCarryTheirMessages)
{
    EXPECT_ERROR(CheckedMul(kLargest, 2.0f), vesk::EOverflow, "Floating point overflow");
    EXPECT_ERROR(CheckedDiv(0.0f, 0.0f), vesk::EInvalidOp, "Invalid floating point operation");
    EXPECT_ERROR(CheckedDiv(1.0f, 0.0f), vesk::EDivByZero, "Division by zero");
}

// Whatever a library left behind (another rounding mode, subnormals flushed
// or read as zero), the rules are put back in force.
TEST(FloatingPointRules, AreRestoredFromAnyState)
{
    // Stops the test if the mode cannot be changed, since the checks below would then prove
    // nothing about restoring it.
    ASSERT_EQ(std::fesetround(FE_TOWARDZERO), 0);
#if defined(__x86_64__)
    // The two bits are OR-ed in, which leaves the register's other settings, such as the rounding
    // mode just set, as they were.
    _mm_setcsr(_mm_getcsr() | 0x8000u | 0x0040u); // flush-to-zero, denormals-are-zero
#endif
    // Comes after the spoiling and before every check; it also leaves later tests in this thread
    // with the rules in force.
    vesk::PutFloatingPointRulesInForce();

    // Reads the mode back directly; the calculations that follow show that arithmetic obeys it
    // too.
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
#if defined(__x86_64__)
    // Both bits must be clear, as either one alone would turn subnormals into zero, on the way in
    // or on the way out.
    EXPECT_EQ(_mm_getcsr() & (0x8000u | 0x0040u), 0u);
#endif
    // Subnormal operands are read and subnormal results produced.
    EXPECT_EQ(BitsOf(CheckedAdd(kSmallestSubnormal, kSmallestSubnormal)), 0x00000002u);
    // 2^-126 is the smallest normal single and its half, 2^-127, is an exact subnormal; with
    // results still flushed this would be 0.
    EXPECT_EQ(BitsOf(CheckedMul(0x1p-126f, 0.5f)), 0x00400000u);
    // Rounding to nearest again: 1/3 rounds up in its last bit.
    EXPECT_EQ(BitsOf(CheckedDiv(1.0f, 3.0f)), 0x3eaaaaabu);
}

} // namespace
