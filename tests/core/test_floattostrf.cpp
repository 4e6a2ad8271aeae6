/*
 * Checks the text that FloatToStrF makes from a single, with the values given as bit patterns so
 * that the number under test is exact. Table rows pass through FromBits and Format, and the
 * parameterised tests compare the result with the expected string. Between them the tables pin
 * down rounding at the second decimal, grouping, the limit of ten significant digits and the
 * change to the exponent form at 10^36. The plain tests at the end cover refused formats, the
 * precision argument and values that are not finite.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "tests/core/german.h"
#include "numtext/numtext.h"

namespace {

using vesk::FloatToStrF;
using vesk::TFloatFormat;
using vesk::TFormatSettings;

using vesk::test::kGerman;
const TFormatSettings kEnglish{".", ","};

// A pattern names one single directly, with no rounding of a decimal literal in between. This
// matters next to a tie: 0x3ba3d70a and 0xbba3d70b differ, sign aside, only in the last bit, yet
// they lie on either side of half a cent and give "0,00" and "-0,01".
float FromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// Holds the arguments that the parameter tables share. The 8 has no influence on the digits, as
// PrecisionHasNoEffect shows, but the 2 does matter: RefusesUnsupportedFormats expects 0 and 3
// decimals to throw.
std::string Format(float value, const TFormatSettings& settings)
{
    return FloatToStrF(value, TFloatFormat::ffNumber, 8, 2, settings);
}

struct BothPairsCase {
    const char* name;
    std::uint32_t bits; // the single, exactly
    const char* german; // "," and "."
    const char* english; // "." and ","
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of its
// type. Without it a failing case would be reported as raw bytes instead of its name.
void PrintTo(const BothPairsCase& c, std::ostream* os) { *os << c.name; }

// Empty because it only ties the tests to their parameter type. GoogleTest runs the TEST_P body
// once for each value that an instantiation lists.
class FloatToStrFBothPairs : public testing::TestWithParam<BothPairsCase> {};

// One value is written with both pairs of separators, so the two texts may differ in nothing else:
// 0x44834000 is 1050 and gives "1.050,00" and "1,050.00". From 10^36 on only the decimal separator
// can differ, since the exponent form has a single digit in front of it and nothing to group.
TEST_P(FloatToStrFBothPairs, WritesTheText)
{
    const BothPairsCase& c = GetParam();
    EXPECT_EQ(Format(FromBits(c.bits), kGerman), c.german);
    EXPECT_EQ(Format(FromBits(c.bits), kEnglish), c.english);
}

// The nearest single to each number; the exact value in the comment.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, FloatToStrFBothPairs, testing::Values(
    BothPairsCase{"Fifty", 0x42480000, "50,00", "50.00"},
    BothPairsCase{"OneThousandFifty", 0x44834000, "1.050,00", "1,050.00"},
    BothPairsCase{"Capital1628", 0x44cb9ca1, "1.628,89", "1,628.89"},            // 1628.8946533203125
    BothPairsCase{"JustBelowHalfCent", 0x3ba3d70a, "0,00", "0.00"},              // 0.004999999888...
    BothPairsCase{"OneEighth", 0x3e000000, "0,13", "0.13"},
    BothPairsCase{"FiveEighths", 0x3f200000, "0,63", "0.63"},
    BothPairsCase{"CarryIntoHundred", 0x42c7fd71, "100,00", "100.00"},           // 99.99500274658203125
    BothPairsCase{"Million", 0x4996b43f, "1.234.567,88", "1,234,567.88"},        // 1234567.875
    BothPairsCase{"NinetyNineThousand", 0x47c34fff, "99.999,99", "99,999.99"},   // 99999.9921875
    BothPairsCase{"NineDigits", 0x4ceb79a3, "123.456.792,00", "123,456,792.00"}, // 123456792
    BothPairsCase{"ElevenDigits", 0x5037f707, "12.345.678.850,00", "12,345,678,850.00"}, // 12345678848
    BothPairsCase{"TwentyOneDigits", 0x60ad78ec, "100.000.002.000.000.000.000,00",
                  "100,000,002,000,000,000,000.00"}, // 100000002004087734272
    BothPairsCase{"NegativePi", 0xc0490fd0, "-3,14", "-3.14"},
    BothPairsCase{"NegativeRoundsToZero", 0xbb83126f, "0,00", "0.00"}, // -0.0040000001899...
    BothPairsCase{"NegativeZero", 0x80000000, "0,00", "0.00"},
    BothPairsCase{"TwoE36", 0x7bc097ce, "1,999999923E+36", "1.999999923E+36"},
    BothPairsCase{"MinusThreeE37", 0xfdb48e52, "-3,000000107E+37", "-3.000000107E+37"},
    BothPairsCase{"LargestSingle", 0x7f7fffff, "3,402823466E+38", "3.402823466E+38"}),
    [](const auto& info) { return std::string(info.param.name); });

// Shared by the suites for ties, grouping, significant digits, the exponent boundary and tiny
// values. A new rule that needs only the German separators can be added as one more instantiation.
struct Case {
    const char* name;
    std::uint32_t bits;
    const char* expected; // with "," and "."
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FloatToStrFGerman : public testing::TestWithParam<Case> {};

TEST_P(FloatToStrFGerman, WritesTheText)
{
    EXPECT_EQ(Format(FromBits(GetParam().bits), kGerman), GetParam().expected);
}

// An exact half at the second decimal goes away from zero, whatever the
// neighbouring digit; just below a half goes down, just above goes up.
INSTANTIATE_TEST_SUITE_P(Ties, FloatToStrFGerman, testing::Values(
    Case{"ThreeEighths", 0x3ec00000, "0,38"},
    Case{"SevenEighths", 0x3f600000, "0,88"},
    Case{"NegativeFiveEighths", 0xbf200000, "-0,63"},
    Case{"OneAndOneEighth", 0x3f900000, "1,13"},       // 1.125
    Case{"HalfOfAThousandthIsNoTie", 0x40220000, "2,53"}, // 2.53125
    Case{"PointZeroOneFive", 0x3c75c28f, "0,01"},       // 0.01499999966472387...
    Case{"NegativeJustAboveHalfCent", 0xbba3d70b, "-0,01"}, // -0.0050000003...
    Case{"QuarterOfHalfCent", 0x3b23d70a, "0,00"}),    // 0.0024999999441206455
    [](const auto& info) { return std::string(info.param.name); });

// Separators between the third and fourth digit from the right, and so on;
// never in front of the first digit, nor after the sign.
INSTANTIATE_TEST_SUITE_P(Grouping, FloatToStrFGerman, testing::Values(
    Case{"Zero", 0x00000000, "0,00"},
    Case{"Hundred", 0x42c80000, "100,00"},
    Case{"NineHundredNinetyNine", 0x4479c000, "999,00"},
    Case{"Thousand", 0x447a0000, "1.000,00"},
    Case{"AlmostMillion", 0x497423ff, "999.999,94"}, // 999999.9375
    Case{"TenMillion", 0x4b189680, "10.000.000,00"},
    Case{"NegativeHundred", 0xc2c80000, "-100,00"},
    Case{"NegativeThousand", 0xc47a0000, "-1.000,00"},
    Case{"NegativeTenMillion", 0xcb189680, "-10.000.000,00"}),
    [](const auto& info) { return std::string(info.param.name); });

// Up to ten integer digits every digit shows; from eleven on, ten
// significant digits rounded with a half up, then zeros.
INSTANTIATE_TEST_SUITE_P(TenSignificantDigits, FloatToStrFGerman, testing::Values(
    Case{"TwoToThe24Minus1", 0x4b7fffff, "16.777.215,00"},
    Case{"TwoToThe32", 0x4f800000, "4.294.967.296,00"},
    Case{"TenDigitsBelowTenBillion", 0x501502f8, "9.999.998.976,00"},
    Case{"TenBillion", 0x501502f9, "10.000.000.000,00"},
    Case{"TwoToThe34RoundsDown", 0x50800000, "17.179.869.180,00"}, // 17179869184
    Case{"ElevenDigitsRoundsUp", 0x51ba43b7, "99.999.997.950,00"}, // 99999997952
    Case{"NegativeTwoToThe34", 0xd0800000, "-17.179.869.180,00"}),
    [](const auto& info) { return std::string(info.param.name); });

// The fixed form ends below 10^36; the single nearest to 10^36 is just below it.
INSTANTIATE_TEST_SUITE_P(ExponentBoundary, FloatToStrFGerman, testing::Values(
    Case{"SecondBelowTenTo36", 0x7b4097cd,
         "999.999.882.500.000.000.000.000.000.000.000.000,00"}, // 999999882462153731101078006664265728
    Case{"JustBelowTenTo36", 0x7b4097ce,
         "999.999.961.700.000.000.000.000.000.000.000.000,00"}, // 999999961690316245365415600208216064
    Case{"JustAboveTenTo36", 0x7b4097cf, "1,000000041E+36"},     // 1000000040918478759629753193752166400
    Case{"NegativeJustAboveTenTo36", 0xfb4097cf, "-1,000000041E+36"},
    Case{"NearestToTenTo37", 0x7cf0bdc2, "9,999999934E+36"}, // 9999999933815812510711506376257961984
    Case{"NearestToTenTo38", 0x7e967699, "9,999999680E+37"}), // 99999996802856924650656260769173209088
    [](const auto& info) { return std::string(info.param.name); });

// Subnormals and the tiniest normals round to zero, without a sign.
INSTANTIATE_TEST_SUITE_P(Tiny, FloatToStrFGerman, testing::Values(
    Case{"SmallestSubnormal", 0x00000001, "0,00"},
    Case{"NegativeSmallestSubnormal", 0x80000001, "0,00"},
    Case{"SmallestNormal", 0x00800000, "0,00"},
    Case{"NegativeLargestSubnormal", 0x807fffff, "0,00"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SeparatorCase {
    const char* name;
    // Both separators are strings rather than single characters. An empty ThousandSeparator turns
    // grouping off, and one of several bytes goes in whole.
    TFormatSettings settings;
    std::uint32_t bits;
    const char* expected;
};

void PrintTo(const SeparatorCase& c, std::ostream* os) { *os << c.name; }

class FloatToStrFSeparators : public testing::TestWithParam<SeparatorCase> {};

TEST_P(FloatToStrFSeparators, WritesTheSeparators)
{
    const SeparatorCase& c = GetParam();
    EXPECT_EQ(Format(FromBits(c.bits), c.settings), c.expected);
}

// The two separators are independent and may even be equal, as in "1,050,00". LongSeparators is
// the extreme row: 0xfb4097ce has 36 integer digits, hence twelve groups and eleven separators of
// 19 characters. With the sign, a decimal separator of 13 and two decimals the text is 261
// characters long, against 51 with one-character separators, so no fixed length may be assumed for
// a separator.
INSTANTIATE_TEST_SUITE_P(Settings, FloatToStrFSeparators, testing::Values(
    SeparatorCase{"NoGrouping", {",", ""}, 0x44834000, "1050,00"},
    SeparatorCase{"NoGroupingTenMillion", {",", ""}, 0xcb189680, "-10000000,00"},
    SeparatorCase{"BothComma", {",", ","}, 0x44834000, "1,050,00"},
    SeparatorCase{"BothPoint", {".", "."}, 0x4996b43f, "1.234.567.88"},
    SeparatorCase{"NarrowNoBreakSpace", {",", "\u202F"}, 0x4996b43f, "1\u202F234\u202F567,88"},
    SeparatorCase{"RightSingleQuote", {".", "\u2019"}, 0x4996b43f, "1\u2019234\u2019567.88"},
    SeparatorCase{"ArabicSeparators", {"\u066B", "\u066C"}, 0x4996b43f, "1\u066C234\u066C567\u066B88"},
    SeparatorCase{"OddOnes", {"?", "~"}, 0x4b189680, "10~000~000?00"},
    SeparatorCase{"OddOnesSmall", {"?", "~"}, 0xbf200000, "-0?63"},
    SeparatorCase{"OddDecimalInExponentForm", {"?", "~"}, 0x7f7fffff, "3?402823466E+38"},
    SeparatorCase{"MultiByteDecimalInExponentForm", {"\u066B", "\u066C"}, 0xfdb48e52,
                  "-3\u066B000000107E+37"},
    // Longer than any character: written whole all the same.
    SeparatorCase{"LongSeparators", {"<dec-dec-dec>", "[group-group-group]"}, 0xfb4097ce,
                  "-999[group-group-group]999[group-group-group]961[group-group-group]700"
                  "[group-group-group]000[group-group-group]000[group-group-group]000"
                  "[group-group-group]000[group-group-group]000[group-group-group]000"
                  "[group-group-group]000[group-group-group]000<dec-dec-dec>00"}),
    [](const auto& info) { return std::string(info.param.name); });

// An unsupported request must throw instead of quietly giving a text in some other format. The
// third line relies on 0 not being the value of ffNumber, so renumbering TFloatFormat could break
// it.
TEST(FloatToStrF, RefusesUnsupportedFormats)
{
    EXPECT_THROW(FloatToStrF(1.0f, TFloatFormat::ffNumber, 8, 3, kGerman), std::invalid_argument);
    EXPECT_THROW(FloatToStrF(1.0f, TFloatFormat::ffNumber, 8, 0, kGerman), std::invalid_argument);
    EXPECT_THROW(FloatToStrF(1.0f, static_cast<TFloatFormat>(0), 8, 2, kGerman), std::invalid_argument);
}

// Even 0 and -1 are accepted and change nothing. The value 1234567.875 has more digits than some
// of these precisions would allow, and its exact tie shows that the rounding to "88" stays the
// same too.
TEST(FloatToStrF, PrecisionHasNoEffect)
{
    for (int precision : {0, 1, 8, 15, -1})
        EXPECT_EQ(FloatToStrF(1234567.875f, TFloatFormat::ffNumber, precision, 2, kGerman), "1.234.567,88");
}

// The program never passes these; they still give a text rather than fail.
TEST(FloatToStrF, NonFiniteValuesGiveAWord)
{
    // Infinity keeps its sign, but a NaN does not: 0xffc00001 has the sign bit set and still gives
    // plain "NaN". The words contain no separator, so the settings play no part.
    EXPECT_EQ(Format(FromBits(0x7f800000), kGerman), "Inf");
    EXPECT_EQ(Format(FromBits(0xff800000), kGerman), "-Inf");
    EXPECT_EQ(Format(FromBits(0x7fc00000), kGerman), "NaN");
    EXPECT_EQ(Format(FromBits(0xffc00001), kGerman), "NaN");
}

} // namespace
