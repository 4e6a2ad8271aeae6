/*
 * Checks how integers are read from text and written back. Two value-parameterized fixtures carry
 * the reading tests: one compares the parsed number, the other expects EConvertError with the
 * refused text quoted in full. Their cases come in a Syntax group, about blanks, signs and
 * prefixes, and a Range group, about the edges of 32 bits. The plain tests at the end cover
 * writing, and a round trip ties both directions together.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "errors/exceptions.h"
#include "numtext/numtext.h"
#include "tests/core/expect_error.h"

namespace {

using vesk::IntToStr;
using vesk::StrToInt;

struct AcceptCase {
    const char* name;
    std::string text;
    std::int32_t expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages.
// Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.name; }

class StrToIntAccepts : public testing::TestWithParam<AcceptCase> {};

TEST_P(StrToIntAccepts, GivesTheValue)
{
    EXPECT_EQ(StrToInt(GetParam().text), GetParam().expected);
}

// Blanks and tabs may lead, then one sign, then one prefix: " -0x10" skips the blank, takes the
// minus, reads 10 as hexadecimal and gives -16. Leading zeros do not mean octal; that takes an
// ampersand, as in &17 = 1*8 + 7 = 15. LongestText has 253 blanks and two digits, 255 characters
// in all; TooLong below has 256 and is refused.
INSTANTIATE_TEST_SUITE_P(Syntax, StrToIntAccepts, testing::Values(
    AcceptCase{"Plain", "3", 3},
    AcceptCase{"LeadingBlank", " 12", 12},
    AcceptCase{"LeadingTab", "\t12", 12},
    AcceptCase{"LeadingBlanksAndTabs", " \t \t12", 12},
    AcceptCase{"Plus", "+7", 7},
    AcceptCase{"MinusZero", "-0", 0},
    AcceptCase{"LeadingZerosStayDecimal", "00012", 12},
    AcceptCase{"Dollar", "$FF", 255},
    AcceptCase{"ZeroX", "0x1F", 31},
    AcceptCase{"ZeroCapitalX", "0X1f", 31},
    AcceptCase{"X", "x1f", 31},
    AcceptCase{"CapitalX", "X1F", 31},
    AcceptCase{"Octal", "&17", 15},
    AcceptCase{"Binary", "%101", 5},
    AcceptCase{"NegativeHex", "-$10", -16},
    AcceptCase{"BlankThenSignThenPrefix", " -0x10", -16},
    AcceptCase{"Term255", "255", 255},
    AcceptCase{"Term256", "256", 256},
    AcceptCase{"LongLeadingZeros", std::string(250, '0') + "42", 42},
    AcceptCase{"LongestText", std::string(253, ' ') + "42", 42}),
    [](const auto& info) { return std::string(info.param.name); });

// Every value of the 32-bit range; hexadecimal, octal and binary texts up to
// $FFFFFFFF are 32-bit two's complement patterns.
INSTANTIATE_TEST_SUITE_P(Range, StrToIntAccepts, testing::Values(
    AcceptCase{"LargestDecimal", "2147483647", 2147483647},
    AcceptCase{"SmallestDecimal", "-2147483648", INT32_MIN},
    AcceptCase{"LargestHexPositive", "$7FFFFFFF", 2147483647},
    AcceptCase{"HexSignBit", "$80000000", INT32_MIN},
    AcceptCase{"HexAllOnes", "$FFFFFFFF", -1},
    AcceptCase{"OctalAllOnes", "&37777777777", -1},
    AcceptCase{"BinaryAllOnes", "%" + std::string(32, '1'), -1},
    AcceptCase{"NegativeHexSmallest", "-$80000000", INT32_MIN},
    AcceptCase{"NegativeHexAllOnesLow", "-$7FFFFFFF", -2147483647},
    AcceptCase{"HexWithLeadingZeros", "$00000000FFFFFFFF", -1}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefuseCase {
    const char* name;
    std::string text;
};

void PrintTo(const RefuseCase& c, std::ostream* os) { *os << c.name; }

class StrToIntRefuses : public testing::TestWithParam<RefuseCase> {};

TEST_P(StrToIntRefuses, WithTheOriginalText)
{
    const std::string& text = GetParam().text;
    // The message quotes the text as it was passed, so "12 " must come back with its trailing
    // blank.
    EXPECT_ERROR(StrToInt(text), vesk::EConvertError, "\"" + text + "\" is an invalid integer");
}

// The lambda at the end turns the case name into part of the test name, so names must be unique
// within a group and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Syntax, StrToIntRefuses, testing::Values(
    RefuseCase{"Empty", ""},
    RefuseCase{"BlanksOnly", "  "},
    RefuseCase{"TrailingBlank", "12 "},
    RefuseCase{"LeadingNewline", "\n12"},
    RefuseCase{"BlankAfterSign", "- 12"},
    RefuseCase{"TwoSigns", "+-5"},
    RefuseCase{"SignAfterPrefix", "$-10"},
    RefuseCase{"ZeroXWithoutDigits", "0x"},
    RefuseCase{"DollarWithoutDigits", "$"},
    RefuseCase{"MinusWithoutDigits", "-"},
    RefuseCase{"OctalEight", "&8"},
    RefuseCase{"BinaryTwo", "%102"},
    RefuseCase{"HexG", "$1G"},
    RefuseCase{"TwoPrefixes", "$0x10"},
    RefuseCase{"Exponent", "1e3"},
    RefuseCase{"Point", "1.0"},
    RefuseCase{"Grouped", "1.000"},
    RefuseCase{"Letters", "12a"},
    RefuseCase{"TooLong", std::string(254, ' ') + "42"}),
    [](const auto& info) { return std::string(info.param.name); });

// Values that do not fit 32 bits are refused, not cut to their low bits.
INSTANTIATE_TEST_SUITE_P(Range, StrToIntRefuses, testing::Values(
    RefuseCase{"AboveLargestDecimal", "2147483648"},
    RefuseCase{"BelowSmallestDecimal", "-2147483649"},
    RefuseCase{"ThreeBillion", "3000000000"},
    RefuseCase{"LowBitsWouldBeTen", "4294967306"},
    RefuseCase{"SixtyFourBitLimit", "9223372036854775808"},
    RefuseCase{"NegativeSixtyFourBitLimit", "-9223372036854775808"},
    RefuseCase{"Twenty9s", std::string(20, '9')},
    RefuseCase{"HexAbove32Bits", "$100000000"},
    RefuseCase{"OctalAbove32Bits", "&40000000000"},
    RefuseCase{"BinaryAbove32Bits", "%1" + std::string(32, '0')},
    RefuseCase{"NegativeHexBelowSmallest", "-$80000001"},
    RefuseCase{"NegativeHexAllOnes", "-$FFFFFFFF"},
    RefuseCase{"HexSixtyFourBits", "$FFFFFFFFFFFFFFFF"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IntToStr, WritesPlainDigits)
{
    struct Row {
        std::int32_t value;
        const char* text;
    };
    // The 1000 pins that no thousand separator is written. INT32_MIN has no positive 32-bit
    // counterpart, so code that negates the value before taking its digits would overflow on that
    // row.
    const Row rows[] = {
        {1, "1"}, {255, "255"}, {-5, "-5"}, {0, "0"}, {1000, "1000"},
        {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IntToStr(row.value), row.text);
}

TEST(IntToStr, ReadsBackEveryYear)
{
    // The counter is 32 bits wide, so the loop ends after 255; an unsigned 8-bit counter would
    // wrap to 0 and never stop.
    for (std::int32_t year = 0; year <= 255; ++year)
        EXPECT_EQ(StrToInt(IntToStr(year)), year);
}

} // namespace
