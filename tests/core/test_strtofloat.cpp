/*
 * Checks how StrToFloat turns text into a double under given separators: which texts it takes,
 * which it refuses and which overflow. The bulk is three tables of named cases, each run through a
 * parameterised body that compares the bits of the result or the class and message of the
 * exception. Separate tests then compare results computed another way: std::from_chars for short
 * numbers, repeated products for powers of ten, and the general scan for the one-pass scan. The
 * separator constants at the top are shared by all of these and never change. Several cases also
 * fix the order of the checks: separators first, then the number with its overflow, then whatever
 * trails it.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

#include "tests/core/german.h"
#include "errors/exceptions.h"
#include "numtext/numtext.h"
#include "numtext/strtofloatscan.h"
#include "tests/core/expect_error.h"

namespace {

using vesk::StrToFloat;
using vesk::TFormatSettings;

using vesk::test::kGerman;
const TFormatSettings kEnglish{".", ","};
// With both separators alike, the first comma is taken as the point and a second one is refused:
// "1,5" is 1.5, "1,5,0" an error.
const TFormatSettings kBothComma{",", ","};
const TFormatSettings kBothPoint{".", "."};
const TFormatSettings kBlankGrouping{",", " "};
// An empty grouping separator does not free the point for use: "1.000" is still refused here.
const TFormatSettings kNoGrouping{",", ""};
// U+202F is three bytes in UTF-8, E2 80 AF, which lets a test below offer only the first two of
// them.
const TFormatSettings kFrench{",", "\u202F"};
const TFormatSettings kSwiss{".", "\u2019"};
// Both characters are two bytes and begin with the same byte, D9, so a match on the first byte
// alone would confuse the point with the grouping.
const TFormatSettings kArabic{"\u066B", "\u066C"};
// Neither separator is a comma or a point, so "3.5" and "3,5" are both refused.
const TFormatSettings kOdd{"?", "~"};
const TFormatSettings kBlankDecimal{" ", "~"};
// Separators that are themselves signs or digits: where the first one
// stands, it is the point and nothing else.
const TFormatSettings kMinusDecimal{"-", ""};
// "4+5e2" reads as 4.5e2 and gives 450. In "4162E+5" the plus is again the point and not the sign
// of the exponent, so the text is refused.
const TFormatSettings kPlusDecimal{"+", ""};
// "152" reads as 1.2. In "1e5" the 5 becomes the point, which leaves the exponent without digits.
const TFormatSettings kDigitDecimal{"5", ""};

// Comparing bits tells -0.0 from 0.0, which == holds equal, and shows a difference of one unit in
// the last place.
std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

std::string InvalidFloat(const std::string& text) { return "\"" + text + "\" is an invalid float"; }

// The name goes into the name of the generated test, so it must be unique within its table and
// made of letters and digits, without blanks or hyphens. The settings are held as a pointer and
// must outlive the test run, which the constants above do.
struct AcceptCase {
    const char* name;
    std::string text;
    const TFormatSettings* settings;
    double expected;
};

// GoogleTest finds this by the type of its argument, so it has to stay in the same namespace as
// the struct. Failures then show the case name instead of the raw members.
void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.name; }

// Holds no state; it only ties the test body to the tables instantiated below, and each entry
// becomes a test of its own.
class StrToFloatAccepts : public testing::TestWithParam<AcceptCase> {};

TEST_P(StrToFloatAccepts, GivesTheDouble)
{
    const AcceptCase& c = GetParam();
    const double value = StrToFloat(c.text, *c.settings);
    // The hexfloat setting stays on for the expected value too, so both are printed exactly even
    // where their decimal forms would look alike.
    EXPECT_EQ(Bits(value), Bits(c.expected)) << std::hexfloat << value << " != " << c.expected;
}

// In "2,5e2" the digits give 25 and the one digit after the point lowers the exponent from 2 to 1,
// so the result is 25 * 10 = 250. Leading zeros do not count towards the length of an exponent:
// the long one here is simply 3.
INSTANTIATE_TEST_SUITE_P(Syntax, StrToFloatAccepts, testing::Values(
    AcceptCase{"DecimalComma", "1000,50", &kGerman, 1000.5},
    AcceptCase{"BlankAtBothEnds", " 12,5 ", &kGerman, 12.5},
    AcceptCase{"SignAndPointOnly", "-,5", &kGerman, -0.5},
    AcceptCase{"TrailingPoint", "5,", &kGerman, 5.0},
    AcceptCase{"LeadingPoint", ",25", &kGerman, 0.25},
    AcceptCase{"PlusSign", "+5", &kGerman, 5.0},
    AcceptCase{"Exponent", "2,5e2", &kGerman, 250.0},
    AcceptCase{"CapitalNegativeExponent", "1E-2", &kGerman, 0x1.47ae147ae147bp-7},
    AcceptCase{"ExponentPlus", "4e+1", &kGerman, 40.0},
    AcceptCase{"ExponentLeadingZeros", "1e0000000000000000000000003", &kGerman, 1000.0},
    AcceptCase{"NegativeZero", "-0", &kGerman, -0.0},
    AcceptCase{"NegativeZeroPoint", "-0,0e5", &kGerman, -0.0},
    AcceptCase{"LeadingZeros", "0003,50", &kGerman, 3.5},
    AcceptCase{"PupilPrincipal", "12500,75", &kGerman, 12500.75},
    AcceptCase{"PupilNegative", "-5", &kGerman, -5.0},
    AcceptCase{"PupilExponent", "1e3", &kGerman, 1000.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The separator is replaced before signs and digits are read: "-100" with a minus as the point is
// ".100", hence 0.1, while in "+1-5" the plus is still a sign and the result is 1.5.
INSTANTIATE_TEST_SUITE_P(Separators, StrToFloatAccepts, testing::Values(
    AcceptCase{"EnglishPoint", "1000.50", &kEnglish, 1000.5},
    AcceptCase{"EnglishLeadingPoint", ".5", &kEnglish, 0.5},
    AcceptCase{"BothCommaDecimal", "1,5", &kBothComma, 1.5},
    AcceptCase{"BothPointDecimal", "1.5", &kBothPoint, 1.5},
    AcceptCase{"BlankGroupingAlone", "5", &kBlankGrouping, 5.0},
    AcceptCase{"NoGrouping", "1000,5", &kNoGrouping, 1000.5},
    AcceptCase{"NoGroupingComma", "2,75", &kNoGrouping, 2.75},
    AcceptCase{"FrenchDecimal", "12,5", &kFrench, 12.5},
    AcceptCase{"SwissDecimal", "12.5", &kSwiss, 12.5},
    AcceptCase{"ArabicDecimal", "3\u066B5", &kArabic, 3.5},
    AcceptCase{"ArabicLeadingDecimal", "-\u066B5", &kArabic, -0.5},
    AcceptCase{"ArabicTrailingDecimal", "5\u066B", &kArabic, 5.0},
    AcceptCase{"OddDecimal", "3?5", &kOdd, 3.5},
    // The first blank becomes the point before the ends are trimmed.
    AcceptCase{"BlankDecimalIsNotTrimmed", " 5", &kBlankDecimal, 0.5},
    AcceptCase{"BlankDecimalTrailing", "5 ", &kBlankDecimal, 5.0},
    AcceptCase{"MinusDecimalIsNoSign", "-100", &kMinusDecimal, 0.1},
    AcceptCase{"MinusDecimalAfterSign", "+1-5", &kMinusDecimal, 1.5},
    AcceptCase{"PlusDecimal", "4+5e2", &kPlusDecimal, 450.0},
    AcceptCase{"DigitDecimal", "152", &kDigitDecimal, 1.2}),
    [](const auto& info) { return std::string(info.param.name); });

// Digits accumulate as v * 10 + digit and the power of ten as repeated
// products, each rounded: beyond 15 digits or 10^22 the result can be a unit
// in the last place from the nearest double.
INSTANTIATE_TEST_SUITE_P(Rounding, StrToFloatAccepts, testing::Values(
    AcceptCase{"TenTo22Exact", "1e22", &kGerman, 0x1.0f0cf064dd592p+73},
    AcceptCase{"TenTo23Nearest", "1e23", &kGerman, 0x1.52d02c7e14af6p+76},
    AcceptCase{"TenToMinus23OneAbove", "1e-23", &kGerman, 0x1.82db34012b252p-77},
    AcceptCase{"EighteenDigitsOneAbove", "123456789012345678", &kGerman, 0x1.b69b4ba630f36p+56},
    AcceptCase{"TwoTo53PlusOne", "9007199254740993", &kGerman, 0x1p+53},
    AcceptCase{"TenTo300OneAbove", "1e300", &kGerman, 0x1.7e43c8800759dp+996},
    AcceptCase{"TenTo308OneBelow", "1e308", &kGerman, 0x1.1ccf385ebc89fp+1023},
    AcceptCase{"TenToMinus306", "1e-306", &kGerman, 0x1.6789e3750f792p-1017},
    AcceptCase{"TenToMinus307TwoSteps", "1e-307", &kGerman, 0x1.1fa182c40c60ep-1020},
    AcceptCase{"Subnormal", "1e-320", &kGerman, 0x0.00000000007e8p-1022},
    AcceptCase{"SmallestSubnormal", "25e-325", &kGerman, 0x0.0000000000001p-1022},
    AcceptCase{"UnderflowToZero", "1e-400", &kGerman, 0.0},
    AcceptCase{"NegativeUnderflowToZero", "-1e-400", &kGerman, -0.0},
    AcceptCase{"ZeroWithHugeExponent", "0e400", &kGerman, 0.0},
    AcceptCase{"ZeroWithExponent614", "0e614", &kGerman, 0.0},
    AcceptCase{"NegativeZeroWithExponent614", "-0e614", &kGerman, -0.0},
    AcceptCase{"ExponentMinus614", "1e-614", &kGerman, 0.0},
    AcceptCase{"TwoHundredFiftyFiveNines", std::string(255, '9'), &kGerman, 0x1.10cb132c2ff63p+847},
    AcceptCase{"TwoHundredFiftyFiveNinesBetweenBlanks", "  " + std::string(255, '9') + "\t", &kGerman,
               0x1.10cb132c2ff63p+847},
    AcceptCase{"PointCountsAsOneCharacter", std::string(253, '9') + "\u066B9", &kArabic,
               0x1.5d2ce55747a19p+840}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StrToFloat, ControlCharactersAtTheEndsAreTrimmed)
{
    // The length 3 keeps the zero byte in the tail; without it the string would end there and lose
    // the blank. The "7,5" is a literal of its own because a 7 directly after \x01 would be read
    // as part of the escape.
    const std::string text = std::string("\t\r\n\x01") + "7,5" + std::string("\x1f\x00 ", 3);
    EXPECT_EQ(Bits(StrToFloat(text, kGerman)), Bits(7.5));
}

// With at most 15 mantissa digits and a net exponent (the exponent less the
// digits after the point) of at most 22 in magnitude every
// step is exact but the last, so the result is the nearest double.
TEST(StrToFloat, ShortTextsGiveTheNearestDouble)
{
    // Without the point each is a whole number below 2^53, so a double holds it exactly. The zeros
    // leading the last one add nothing: it is 1 with 15 digits after the point.
    const char* const mantissas[] = {"1",       "7",         "3.5",           "0.1",
                                     "12345",   "4.2949673", "123456789012345",
                                     "999999999999999", "9.07199254740991", "0.000000000000001"};
    for (const std::string mantissa : mantissas) {
        const auto point = mantissa.find('.');
        const int fractionDigits = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
        for (int net = -22; net <= 22; ++net) {
            // Adding the fraction digits cancels what the point takes away: "3.5" with net 22 is
            // written "3.5e23", which is 35 * 10^22. 10^22 is the largest power of ten a double
            // holds exactly, hence the bounds of the loop.
            const std::string text = mantissa + "e" + std::to_string(net + fractionDigits);
            double nearest = 0.0;
            // std::from_chars rounds to the nearest double and reads a point whatever the locale,
            // which is why the text is also read with kEnglish.
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), nearest);
            EXPECT_EQ(ec, std::errc()) << text;
            if (ec != std::errc())
                continue;
            EXPECT_EQ(Bits(StrToFloat(text, kEnglish)), Bits(nearest)) << text;
        }
    }
}

// 10^k is 1 multiplied k times by 10, each product rounded to nearest.
TEST(StrToFloat, PowersOfTenAreRepeatedProducts)
{
    // Being volatile, it is read anew on every turn, so the products are formed one by one at run
    // time.
    volatile double ten = 10.0;
    double p = 1.0;
    for (int k = 0; k <= 308; ++k) {
        EXPECT_EQ(Bits(StrToFloat("1e" + std::to_string(k), kGerman)), Bits(p)) << k;
        // A negative power is one division by the finished positive power, not a chain of
        // divisions by ten.
        EXPECT_EQ(Bits(StrToFloat("1e-" + std::to_string(k), kGerman)), Bits(1.0 / p)) << k;
        // After the last turn this goes past the largest double and becomes infinity, but that
        // value is no longer compared.
        p = p * ten;
    }
}

// No expected message is stored, as it follows from the text.
struct RefuseCase {
    const char* name;
    std::string text;
    const TFormatSettings* settings;
};

void PrintTo(const RefuseCase& c, std::ostream* os) { *os << c.name; }

class StrToFloatRefuses : public testing::TestWithParam<RefuseCase> {};

TEST_P(StrToFloatRefuses, WithTheOriginalText)
{
    const RefuseCase& c = GetParam();
    // The message quotes the text as it was passed in, before trimming: " 12a " keeps both blanks.
    EXPECT_ERROR(StrToFloat(c.text, *c.settings), vesk::EConvertError, InvalidFloat(c.text));
}

// A text may have 255 characters once trimmed, the separator included: 254 nines, a comma and one
// more nine make 256 and are refused.
INSTANTIATE_TEST_SUITE_P(Syntax, StrToFloatRefuses, testing::Values(
    RefuseCase{"Empty", "", &kGerman},
    RefuseCase{"BlanksOnly", "   ", &kGerman},
    RefuseCase{"Letters", "12a", &kGerman},
    RefuseCase{"MessageKeepsBlanks", " 12a ", &kGerman},
    RefuseCase{"PointAlone", ",", &kGerman},
    RefuseCase{"SignAlone", "-", &kGerman},
    RefuseCase{"BlankAfterSign", "- 5", &kGerman},
    RefuseCase{"TwoSigns", "+-5", &kGerman},
    RefuseCase{"ExponentWithoutDigits", "1e", &kGerman},
    RefuseCase{"ExponentSignWithoutDigits", "1e+", &kGerman},
    RefuseCase{"ExponentWithoutMantissa", "e5", &kGerman},
    RefuseCase{"ExponentWithPoint", "1e5,5", &kGerman},
    RefuseCase{"SecondDecimalSeparator", "1,2,3", &kGerman},
    RefuseCase{"BlankInside", "1 000", &kGerman},
    RefuseCase{"Infinity", "Inf", &kGerman},
    RefuseCase{"NotANumber", "NaN", &kGerman},
    RefuseCase{"Dollar", "$10", &kGerman},
    RefuseCase{"Hexadecimal", "0x1F", &kGerman},
    RefuseCase{"NoBreakSpace", "1\u00A0000", &kGerman},
    RefuseCase{"TooLong", std::string(256, '9'), &kGerman},
    RefuseCase{"TooLongWithPoint", std::string(254, '9') + ",9", &kGerman}),
    [](const auto& info) { return std::string(info.param.name); });

// The separator checks look at the untrimmed text, so a grouping blank at
// an end refuses even though the ends are trimmed later.
INSTANTIATE_TEST_SUITE_P(Separators, StrToFloatRefuses, testing::Values(
    RefuseCase{"ThousandSeparator", "1.000,50", &kGerman},
    RefuseCase{"PointWhileDecimalIsComma", "1000.50", &kGerman},
    RefuseCase{"PointAloneWhileDecimalIsComma", "5.", &kGerman},
    RefuseCase{"EnglishGrouped", "1,000.50", &kEnglish},
    RefuseCase{"EnglishComma", "12,5", &kEnglish},
    RefuseCase{"BothCommaTwice", "1,5,0", &kBothComma},
    RefuseCase{"GroupingBlankBefore", " 5", &kBlankGrouping},
    RefuseCase{"GroupingBlankAfter", "5 ", &kBlankGrouping},
    RefuseCase{"NoGroupingStillNoPoint", "1.000", &kNoGrouping},
    RefuseCase{"FrenchGrouped", "1\u202F000", &kFrench},
    RefuseCase{"SwissGrouped", "1\u2019000.5", &kSwiss},
    RefuseCase{"ArabicPoint", "3.5", &kArabic},
    RefuseCase{"ArabicGrouped", "3\u066C500", &kArabic},
    RefuseCase{"OddThousand", "3~5", &kOdd},
    RefuseCase{"OddPoint", "3.5", &kOdd},
    RefuseCase{"OddComma", "3,5", &kOdd},
    RefuseCase{"PlusDecimalInExponent", "4162E+5", &kPlusDecimal},
    RefuseCase{"PlusDecimalAfterNumber", "4e2+", &kPlusDecimal},
    RefuseCase{"DigitDecimalInExponent", "1e5", &kDigitDecimal}),
    [](const auto& info) { return std::string(info.param.name); });

// Carries no settings, since each case is read with kGerman. Even the digits of the largest double
// belong here, because rounding on the way carries them over the limit.
struct OverflowCase {
    const char* name;
    std::string text;
};

void PrintTo(const OverflowCase& c, std::ostream* os) { *os << c.name; }

class StrToFloatOverflows : public testing::TestWithParam<OverflowCase> {};

TEST_P(StrToFloatOverflows, RaisesEOverflow)
{
    // Unlike a refusal, an overflow has a fixed message that does not quote the text.
    EXPECT_ERROR(StrToFloat(GetParam().text, kGerman), vesk::EOverflow, "Floating point overflow");
}

// A net exponent of magnitude 615 or more overflows the power of ten,
// whatever the digits; an exponent of more than 18 digits is just such a
// huge exponent, whatever its sign.
INSTANTIATE_TEST_SUITE_P(Edges, StrToFloatOverflows, testing::Values(
    OverflowCase{"TenTo309", "1e309"},
    OverflowCase{"TenTo400", "1e400"},
    OverflowCase{"TenTo614", "1e614"},
    OverflowCase{"NegativeTenTo309", "-1e309"},
    OverflowCase{"TwoTimesTenTo308", "2e308"},
    OverflowCase{"LargestDoubleDigits", "1,7976931348623157e308"},
    OverflowCase{"ZeroWithExponent615", "0e615"},
    OverflowCase{"ZeroWithExponent700", "0e700"},
    OverflowCase{"ExponentMinus700", "1e-700"},
    OverflowCase{"ZeroWithExponentMinus615", "0e-615"},
    OverflowCase{"BeforeTrailingCharacters", "1e999x"},
    OverflowCase{"NetExponentOfFraction", "0,5e700"},
    OverflowCase{"NineteenDigitExponent", "1e1000000000000000000"},
    OverflowCase{"TwentyDigitExponent", "1e99999999999999999999"},
    OverflowCase{"TwentyDigitNegativeExponent", "1e-99999999999999999999"},
    OverflowCase{"ZeroWithTwentyDigitExponent", "0e-99999999999999999999"}),
    [](const auto& info) { return std::string(info.param.name); });

// Separators are matched as whole characters: a text holding only the first
// bytes of the grouping character is not refused by the grouping check.
TEST(StrToFloat, SeparatorsAreWholeCharacters)
{
    // These are two of the three bytes of U+202F, so no separator is found; the exponent then
    // overflows before the trailing bytes are looked at.
    EXPECT_THROW(StrToFloat("1e999\xE2\x80", kFrench), vesk::EOverflow);
    // With the whole character present the separator check refuses the text first, although its
    // exponent would overflow as well.
    EXPECT_THROW(StrToFloat("1e999\u202F", kFrench), vesk::EConvertError);
    EXPECT_THROW(StrToFloat("1e999\xD9", kArabic), vesk::EOverflow);
    // The point is neither separator of kArabic, yet it is refused ahead of the overflow.
    EXPECT_THROW(StrToFloat("1e999.", kArabic), vesk::EConvertError);
}

// The one-pass scan for one-byte separators gives what the general scan
// gives, refusals and overflows included.
TEST(StrToFloat, OnePassScanAgreesWithTheGeneralScan)
{
    using vesk::test::Outcome;
    using vesk::test::OutcomeOf;
    const TFormatSettings pointNoGrouping{".", ""};
    // Each separator in this list is a single byte or empty, as the one-pass scan requires;
    // French, Swiss and Arabic settings do not qualify.
    const TFormatSettings* const allSettings[] = {&kGerman, &kEnglish,   &kBothComma,      &kBothPoint,
                                                  &kNoGrouping, &kOdd, &pointNoGrouping};
    const std::string nines(255, '9');
    // Many texts carry two faults at once, such as "1e999." and "1e999x", so that both scans must
    // also agree on which is reported first. The runs of nines lie on both sides of the limit of
    // 255 characters.
    const std::string texts[] = {
        "", " ", "1", "-0", "+,5", "+.5", ",", ".", "1,5", "1.5", "1,5,5", "1.5.5", " 1e5 ",
        "1e999x", "1e999.", "1e999,", "1e999 ,", "1.000,5", "1,000.5", "5.", "5,", "e5", "1e", "1e+",
        "1e-5", "\t7\n", "7 x", " 1~0", "1?5", "3?5?", "1e999~", "1e999?", "?5", "-?", "1e5?",
        "1?e5", "1,e5", "1.e5", nines, nines + "9", " " + nines + " ", nines.substr(1) + ",5",
        nines.substr(1) + ".5", nines.substr(1) + "?5", "0e700 .", "0e700 x", "\x01-1,5e-3\x7f",
    };
    for (const TFormatSettings* settings : allSettings) {
        // Every text meets every setting, so the same text takes different paths: "1.5" is a
        // number with kEnglish and a refusal with kGerman.
        for (const std::string& text : texts) {
            const Outcome fast = OutcomeOf([&] { return StrToFloat(text, *settings); });
            const Outcome general = OutcomeOf([&] { return vesk::StrToFloatByGeneralScan(text, *settings); });
            EXPECT_EQ(fast, general) << "\"" << text << "\" with " << settings->DecimalSeparator << " "
                                         << settings->ThousandSeparator;
        }
    }
}

} // namespace
