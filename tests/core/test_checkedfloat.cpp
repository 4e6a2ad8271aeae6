#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "errors/exceptions.h"
#include "interest/checkedfloat.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {

using vesk::CheckedAdd;
using vesk::CheckedDiv;
using vesk::CheckedMul;

constexpr float Bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
constexpr std::uint32_t BitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

constexpr float kLargest = Bits(0x7f7fffffu);       // (2 - 2^-23) * 2^127
constexpr float kSmallestSubnormal = Bits(0x00000001u); // 2^-149
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

enum class Outcome { Value, Overflow, InvalidOp, DivByZero };

const char* OutcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Value: return "a value";
    case Outcome::Overflow: return "EOverflow";
    case Outcome::InvalidOp: return "EInvalidOp";
    case Outcome::DivByZero: return "EDivByZero";
    }
    return "?";
}

// Runs one step and tells what came of it: its result bits, or the error.
template <typename Step>
Outcome RunStep(Step step, std::uint32_t& resultBits)
{
    try {
        resultBits = BitsOf(step());
        return Outcome::Value;
    } catch (const vesk::EOverflow&) {
        return Outcome::Overflow;
    } catch (const vesk::EInvalidOp&) {
        return Outcome::InvalidOp;
    } catch (const vesk::EDivByZero&) {
        return Outcome::DivByZero;
    }
}

class CheckedFloat : public ::testing::Test {
protected:
    void SetUp() override { vesk::PutFloatingPointRulesInForce(); }
};

struct BinaryCase {
    const char* name;
    char op; // '+', '*', '/'
    float a;
    float b;
    Outcome outcome;
    std::uint32_t bits; // result bits when the outcome is a value
};

// Every row's operands and results are exact bit patterns worked out by
// hand: halfway cases go to the even neighbour, overflow is decided after
// rounding, underflow and inexact results pass silently.
const BinaryCase kBinaryCases[] = {
    // addition
    {"AddExact", '+', 1.5f, 2.25f, Outcome::Value, 0x40700000u},
    {"AddTieToEven", '+', 1.0f, 0x1p-24f, Outcome::Value, 0x3f800000u},
    {"AddTieUpToEven", '+', Bits(0x3f800001u), 0x1p-24f, Outcome::Value, 0x3f800002u},
    {"AddLargestPlusLargest", '+', kLargest, kLargest, Outcome::Overflow, 0},
    // 2^103 is half an ulp of the largest single; its odd last bit rounds up
    {"AddLargestPlusHalfUlp", '+', kLargest, 0x1p103f, Outcome::Overflow, 0},
    {"AddLargestPlusBelowHalfUlp", '+', kLargest, Bits(0x72ffffffu), Outcome::Value, 0x7f7fffffu},
    {"AddNegativeOverflow", '+', -kLargest, -kLargest, Outcome::Overflow, 0},
    {"AddSubnormals", '+', kSmallestSubnormal, kSmallestSubnormal, Outcome::Value, 0x00000002u},
    {"AddNormalToSubnormal", '+', 0x1p-126f, -kSmallestSubnormal, Outcome::Value, 0x007fffffu},
    {"AddZeroSumIsPositive", '+', 1.0f, -1.0f, Outcome::Value, 0x00000000u},
    {"AddNegativeZeros", '+', -0.0f, -0.0f, Outcome::Value, 0x80000000u},
    {"AddInfinityMinusInfinity", '+', kInf, -kInf, Outcome::InvalidOp, 0},
    {"AddInfinityOperandNoOverflow", '+', kInf, 1.0f, Outcome::Value, 0x7f800000u},
    {"AddNaNOperandPasses", '+', kNaN, 1.0f, Outcome::Value, BitsOf(kNaN)},
    // multiplication
    {"MulExact", '*', 1000.0f, 4.0f, Outcome::Value, 0x457a0000u},
    {"MulLargestTimesTwo", '*', kLargest, 2.0f, Outcome::Overflow, 0},
    {"MulPowersToTwoTo128", '*', 0x1p64f, 0x1p64f, Outcome::Overflow, 0},
    {"MulPowersToTwoTo127", '*', 0x1p64f, 0x1p63f, Outcome::Value, 0x7f000000u},
    {"MulLargestTimesOne", '*', kLargest, 1.0f, Outcome::Value, 0x7f7fffffu},
    {"MulNegativeOverflow", '*', kLargest, -2.0f, Outcome::Overflow, 0},
    // 2^-150 is halfway between 0 and 2^-149 and goes to the even zero
    {"MulUnderflowToZero", '*', kSmallestSubnormal, 0.5f, Outcome::Value, 0x00000000u},
    {"MulUnderflowToNegativeZero", '*', kSmallestSubnormal, -0.5f, Outcome::Value, 0x80000000u},
    {"MulSubnormalRoundsToEven", '*', kSmallestSubnormal, 1.5f, Outcome::Value, 0x00000002u},
    {"MulSubnormalOperand", '*', Bits(0x00400000u), 2.0f, Outcome::Value, 0x00800000u},
    {"MulNegativeZero", '*', 0.0f, -100.0f, Outcome::Value, 0x80000000u},
    {"MulZeroTimesInfinity", '*', 0.0f, kInf, Outcome::InvalidOp, 0},
    // division
    {"DivRounded", '/', 1.0f, 3.0f, Outcome::Value, 0x3eaaaaabu},
    {"DivByZero", '/', 1.0f, 0.0f, Outcome::DivByZero, 0},
    {"DivNegativeByZero", '/', -1.0f, 0.0f, Outcome::DivByZero, 0},
    {"DivByNegativeZero", '/', 1.0f, -0.0f, Outcome::DivByZero, 0},
    {"DivSubnormalByZero", '/', kSmallestSubnormal, 0.0f, Outcome::DivByZero, 0},
    {"DivZeroByZero", '/', 0.0f, 0.0f, Outcome::InvalidOp, 0},
    {"DivNegativeZeroByZero", '/', -0.0f, 0.0f, Outcome::InvalidOp, 0},
    {"DivInfinityByInfinity", '/', kInf, kInf, Outcome::InvalidOp, 0},
    {"DivInfinityByZeroIsExact", '/', kInf, 0.0f, Outcome::Value, 0x7f800000u},
    {"DivOverflow", '/', kLargest, 0.5f, Outcome::Overflow, 0},
    {"DivBySubnormalOverflow", '/', 1.0f, kSmallestSubnormal, Outcome::Overflow, 0},
    {"DivUnderflowToZero", '/', kSmallestSubnormal, 2.0f, Outcome::Value, 0x00000000u},
    {"DivSubnormalBySubnormal", '/', Bits(0x00000006u), Bits(0x00000003u), Outcome::Value, 0x40000000u},
    {"DivZeroByValue", '/', 0.0f, -5.0f, Outcome::Value, 0x80000000u},
    {"DivNaNByZeroPasses", '/', kNaN, 0.0f, Outcome::Value, BitsOf(kNaN)},
};

TEST_F(CheckedFloat, BinaryStepsRoundAndRaiseExactly)
{
    for (const BinaryCase& c : kBinaryCases) {
        SCOPED_TRACE(c.name);
        std::uint32_t bits = 0;
        const Outcome outcome = RunStep([&] {
            switch (c.op) {
            case '+': return CheckedAdd(c.a, c.b);
            case '*': return CheckedMul(c.a, c.b);
            default: return CheckedDiv(c.a, c.b);
            }
        }, bits);
        ASSERT_STREQ(OutcomeName(outcome), OutcomeName(c.outcome));
        if (outcome == Outcome::Value) {
            if (std::isnan(Bits(c.bits)))
                EXPECT_TRUE(std::isnan(Bits(bits)));
            else
                EXPECT_EQ(bits, c.bits);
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
    const float quotient = CheckedDiv(K, 3.0f);
    EXPECT_EQ(BitsOf(quotient), 0x3f999999u);
    EXPECT_EQ(BitsOf(CheckedMul(quotient, 20.0f)), 0x41bfffffu);
}

struct NarrowCase {
    const char* name;
    double value;
    Outcome outcome;
    std::uint32_t bits;
};

// 2^128 - 2^103 lies halfway between the largest single and 2^128.
constexpr double kNarrowingLimit = 0x1p128 - 0x1p103;

const NarrowCase kNarrowCases[] = {
    {"TenthRoundsToNearest", 0.1, Outcome::Value, 0x3dcccccdu},
    {"TieToEvenDown", 1.0 + 0x1p-24, Outcome::Value, 0x3f800000u},
    {"TieToEvenUp", 1.0 + 3 * 0x1p-24, Outcome::Value, 0x3f800002u},
    {"LargestSingle", 0x1.fffffep127, Outcome::Value, 0x7f7fffffu},
    {"JustBelowLimit", std::nextafter(kNarrowingLimit, 0.0), Outcome::Value, 0x7f7fffffu},
    {"AtLimit", kNarrowingLimit, Outcome::Overflow, 0},
    {"NegativeJustBelowLimit", -std::nextafter(kNarrowingLimit, 0.0), Outcome::Value, 0xff7fffffu},
    {"NegativeAtLimit", -kNarrowingLimit, Outcome::Overflow, 0},
    {"TenToThe39", 1e39, Outcome::Overflow, 0},
    {"FourTimesTenToThe38", 4e38, Outcome::Overflow, 0},
    {"LargestDouble", std::numeric_limits<double>::max(), Outcome::Overflow, 0},
    {"SmallestNormalSingle", 0x1p-126, Outcome::Value, 0x00800000u},
    {"SubnormalSingle", 1e-40, Outcome::Value, 0x000116c2u},
    {"SmallestSubnormal", 0x1p-149, Outcome::Value, 0x00000001u},
    {"HalfSmallestSubnormalToZero", 0x1p-150, Outcome::Value, 0x00000000u},
    {"JustAboveHalfSmallestSubnormal", std::nextafter(0x1p-150, 1.0), Outcome::Value, 0x00000001u},
    {"NegativeHalfSmallestSubnormal", -0x1p-150, Outcome::Value, 0x80000000u},
    {"TenToTheMinus46", 1e-46, Outcome::Value, 0x00000000u},
    {"TenToTheMinus45", 1e-45, Outcome::Value, 0x00000001u},
    {"NegativeZero", -0.0, Outcome::Value, 0x80000000u},
};

TEST_F(CheckedFloat, NarrowingRoundsToNearestAndOverflowsAtTheLimit)
{
    for (const NarrowCase& c : kNarrowCases) {
        SCOPED_TRACE(c.name);
        std::uint32_t bits = 0;
        const Outcome outcome = RunStep([&] { return vesk::NarrowToSingle(c.value); }, bits);
        ASSERT_STREQ(OutcomeName(outcome), OutcomeName(c.outcome));
        if (outcome == Outcome::Value) {
            EXPECT_EQ(bits, c.bits);
        }
    }
}

struct TruncCase {
    const char* name;
    float value;
    std::optional<std::int64_t> expected; // nullopt: EInvalidOp
};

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

TEST_F(CheckedFloat, TruncationFitsTheSigned64BitRange)
{
    for (const TruncCase& c : kTruncCases) {
        SCOPED_TRACE(c.name);
        if (c.expected) {
            EXPECT_EQ(vesk::TruncToInt64(c.value), *c.expected);
        } else {
            EXPECT_THROW(vesk::TruncToInt64(c.value), vesk::EInvalidOp);
        }
    }
}

TEST_F(CheckedFloat, ErrorsCarryTheirMessages)
{
    try {
        CheckedMul(kLargest, 2.0f);
        FAIL() << "no error";
    } catch (const vesk::Exception& error) {
        EXPECT_STREQ(error.KindName(), "EOverflow");
        EXPECT_EQ(error.Message(), "Floating point overflow");
    }
    try {
        CheckedDiv(0.0f, 0.0f);
        FAIL() << "no error";
    } catch (const vesk::Exception& error) {
        EXPECT_STREQ(error.KindName(), "EInvalidOp");
        EXPECT_EQ(error.Message(), "Invalid floating point operation");
    }
    try {
        CheckedDiv(1.0f, 0.0f);
        FAIL() << "no error";
    } catch (const vesk::Exception& error) {
        EXPECT_STREQ(error.KindName(), "EDivByZero");
        EXPECT_EQ(error.Message(), "Division by zero");
    }
}

// Whatever a library left behind (another rounding mode, subnormals flushed
// or read as zero), the rules are put back in force.
TEST(FloatingPointRules, AreRestoredFromAnyState)
{
    ASSERT_EQ(std::fesetround(FE_TOWARDZERO), 0);
#if defined(__x86_64__)
    _mm_setcsr(_mm_getcsr() | 0x8000u | 0x0040u); // flush-to-zero, denormals-are-zero
#endif
    vesk::PutFloatingPointRulesInForce();

    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
#if defined(__x86_64__)
    EXPECT_EQ(_mm_getcsr() & (0x8000u | 0x0040u), 0u);
#endif
    // Subnormal operands are read and subnormal results produced.
    EXPECT_EQ(BitsOf(CheckedAdd(kSmallestSubnormal, kSmallestSubnormal)), 0x00000002u);
    EXPECT_EQ(BitsOf(CheckedMul(0x1p-126f, 0.5f)), 0x00400000u);
    // Rounding to nearest again: 1/3 rounds up in its last bit.
    EXPECT_EQ(BitsOf(CheckedDiv(1.0f, 3.0f)), 0x3eaaaaabu);
}

} // namespace
