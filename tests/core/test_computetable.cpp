#include <bit>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/core/german.h"
#include "errors/exceptions.h"
#include "tests/core/expect_error.h"
#include "interest/checkedfloat.h"
#include "interest/computetable.h"
#include "interest/rowlayout.h"
#include "numtext/formatsettings.h"

namespace {

using vesk::test::kGerman;
const vesk::TFormatSettings kEnglish{".", ","};
const vesk::TFormatSettings kFrench{",", "\u202f"}; // narrow no-break space
const vesk::TFormatSettings kNoGrouping{".", ""};

// One expected row: the texts as a reader checks them against the table.
struct Row {
    std::string interest;
    std::string capital;
    int marks;
    bool operator==(const Row&) const = default;
};

void PrintTo(const Row& r, std::ostream* os)
{
    *os << "{\"" << r.interest << "\", \"" << r.capital << "\", " << r.marks << "}";
}

class ComputeTableTest : public ::testing::Test {
protected:
    void SetUp() override { vesk::PutFloatingPointRulesInForce(); }

    void Compute(std::string_view principal, std::string_view rate, std::string_view term,
                 const vesk::TFormatSettings& settings = kGerman)
    {
        vesk::ComputeTable(principal, rate, term, settings,
                           [&](const vesk::TRow& row) {
                               rows.push_back(row);
                               const vesk::TRowTexts texts = vesk::RowTexts(row, settings);
                               years.push_back(texts[0]);
                               shown.push_back(Row{texts[1], texts[2], row.marks});
                           });
    }

    void Clear()
    {
        rows.clear();
        years.clear();
        shown.clear();
    }

    // The years as the window writes them, each the year before plus one
    // from "1" on.
    void ExpectYearsFromOne() const
    {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].year, static_cast<int>(i + 1));
            EXPECT_EQ(years[i], std::to_string(i + 1));
        }
    }

    std::vector<vesk::TRow> rows;
    std::vector<std::string> years;
    // The rows' texts and marks as the window shows them.
    std::vector<Row> shown;
};

TEST_F(ComputeTableTest, WorkedExampleGivesThreeRows)
{
    struct Case {
        const char* name;
        vesk::TFormatSettings settings;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"German", kGerman,
         {{"40,00", "1.040,00", 20}, {"41,60", "1.081,60", 21}, {"43,26", "1.124,86", 22}}},
        {"English", kEnglish,
         {{"40.00", "1,040.00", 20}, {"41.60", "1,081.60", 21}, {"43.26", "1,124.86", 22}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        Compute("1000", "4", "3", c.settings);
        EXPECT_EQ(shown, c.rows);
        EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), years);
        ExpectYearsFromOne();
    }
}

struct TableCase {
    const char* name;
    const char* principal;
    const char* rate;
    const char* term;
    vesk::TFormatSettings settings;
    std::vector<Row> rows;
};

// Expected texts worked out with exact rational arithmetic rounded to
// binary32 after every step.
const TableCase kTableCases[] = {
    // (3.6 / 3) rounds to 1.1999999285 before * 20: 23.99999809 gives 23
    {"SingleQuotientRoundsDown", "3", "20", "1", kGerman, {{"0,60", "3,60", 23}}},
    // 3.3 / 3 rounds to 1.1000000238, * 20 is exactly 22
    {"SingleQuotientRoundsUp", "3", "10", "1", kGerman, {{"0,30", "3,30", 22}}},
    {"ZeroTermNothingDrawn", "1000", "4", "0", kGerman, {}},
    {"ZeroTermZeroPrincipalNoError", "0", "0", "0", kGerman, {}},
    {"ZeroRate", "1000", "0", "2", kGerman, {{"0,00", "1.000,00", 20}, {"0,00", "1.000,00", 20}}},
    {"NegativeRate", "100", "-5", "3", kGerman,
     {{"-5,00", "95,00", 19}, {"-4,75", "90,25", 18}, {"-4,51", "85,74", 17}}},
    // Years 2 and 3: 0 * -100 is a negative zero, written without a sign.
    {"CapitalLostNegativeZeroInterest", "100", "-100", "3", kGerman,
     {{"-100,00", "0,00", 0}, {"0,00", "0,00", 0}, {"0,00", "0,00", 0}}},
    {"NegativePrincipalSameBar", "-100", "5", "1", kGerman, {{"-5,00", "-105,00", 21}}},
    {"PrincipalHeldAsSingle", "123456789", "1", "1", kGerman,
     {{"1.234.567,88", "124.691.360,00", 20}}},
    {"PrincipalHeldAsSingleNoGrouping", "123456789", "1", "1", kNoGrouping,
     {{"1234567.88", "124691360.00", 20}}},
    // 1e-40 is subnormal: its coarse steps give a bar of 20, not 21
    {"SubnormalPrincipal", "1e-40", "5", "1", kGerman, {{"0,00", "0,00", 20}}},
    {"NormalPrincipalForComparison", "1000", "5", "1", kGerman, {{"50,00", "1.050,00", 21}}},
    {"SmallestSubnormalPrincipal", "1e-45", "5", "1", kGerman, {{"0,00", "0,00", 20}}},
    {"RateWithDecimalSeparator", "1000", "2,5", "1", kFrench, {{"25,00", "1\u202f025,00", 20}}},
    {"BarOfThirtySeven", "100", "85", "1", kGerman, {{"85,00", "185,00", 37}}},
    // Bars longer than 255 marks stop at 255.
    {"BarsClampedAt255", "100", "100", "5", kGerman,
     {{"100,00", "200,00", 40},
      {"200,00", "400,00", 80},
      {"400,00", "800,00", 160},
      {"800,00", "1.600,00", 255},
      {"1.600,00", "3.200,00", 255}}},
    // A negative bar value draws no marks.
    {"NegativeBarNoMarks", "100", "-250", "1", kGerman, {{"-250,00", "-150,00", 0}}},
    {"TermWithSpacePrefix", "1000", "0", " 1", kGerman, {{"0,00", "1.000,00", 20}}},
    {"TermInHexadecimal", "1000", "0", "$2", kGerman,
     {{"0,00", "1.000,00", 20}, {"0,00", "1.000,00", 20}}},
};

TEST_F(ComputeTableTest, RowsFollowTheSinglePrecisionSteps)
{
    for (const TableCase& c : kTableCases) {
        SCOPED_TRACE(c.name);
        Clear();
        Compute(c.principal, c.rate, c.term, c.settings);
        EXPECT_EQ(shown, c.rows);
        ExpectYearsFromOne();
    }
}

TEST_F(ComputeTableTest, TermsUpTo255GiveEveryRow)
{
    // Row 14 lies below the initial client area; it is a row like any other.
    Compute("1", "4", "14");
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(years.back(), "14");
    EXPECT_EQ(shown.back(), (Row{"0,07", "1,73", 34}));
    ExpectYearsFromOne();

    Clear();
    Compute("1000", "0", "255");
    const std::vector<Row> expected(255, Row{"0,00", "1.000,00", 20});
    EXPECT_EQ(shown, expected);
    ASSERT_EQ(years.size(), 255u);
    EXPECT_EQ(years.back(), "255");
    ExpectYearsFromOne();
}

struct ErrorCase {
    const char* name;
    const char* principal;
    const char* rate;
    const char* term;
    int rowsBefore; // rows drawn before the error
    const char* kind;
    const char* message;
};

const ErrorCase kErrorCases[] = {
    // 0 / 0 in the bar of year 1: nothing drawn
    {"ZeroPrincipal", "0", "5", "3", 0, "EInvalidOp", "Invalid floating point operation"},
    {"PrincipalRoundsToZero", "1e-46", "5", "1", 0, "EInvalidOp", "Invalid floating point operation"},
    {"PrincipalFarBelowSingle", "1e-50", "5", "1", 0, "EInvalidOp", "Invalid floating point operation"},
    // year 59: the bar value 20 * 2^59 is beyond 2^63
    {"BarBeyond64Bits", "1", "100", "60", 58, "EInvalidOp", "Invalid floating point operation"},
    // the product 5e38 overflows although interest and capital would fit
    {"ProductOverflows", "1e37", "50", "1", 0, "EOverflow", "Floating point overflow"},
    // year 13: the sum K + Z
    {"CapitalOverflows", "3e38", "1", "20", 12, "EOverflow", "Floating point overflow"},
    // the principal is narrowed before the rate text is read
    {"PrincipalTooLargeBeforeBadRate", "1e39", "12a", "3", 0, "EOverflow", "Floating point overflow"},
    {"PrincipalJustTooLargeBeforeBadRate", "4e38", "12a", "3", 0, "EOverflow", "Floating point overflow"},
    {"PrincipalOverflowsAsDouble", "1e999", "12a", "x", 0, "EOverflow", "Floating point overflow"},
    {"RateTooLargeBeforeBadTerm", "1", "1e39", "x", 0, "EOverflow", "Floating point overflow"},
    // the first bad field in the order principal, rate, term is reported
    {"AllFieldsBad", "x", "12a", "y", 0, "EConvertError", "\"x\" is an invalid float"},
    {"RateAndTermBad", "1000", "12a", "y", 0, "EConvertError", "\"12a\" is an invalid float"},
    {"EmptyPrincipal", "", "4", "3", 0, "EConvertError", "\"\" is an invalid float"},
    {"PrincipalWithWrongSeparator", "1000.50", "4", "3", 0, "EConvertError",
     "\"1000.50\" is an invalid float"},
    {"TermNotAnInteger", "1000", "4", "3,5", 0, "EConvertError", "\"3,5\" is an invalid integer"},
    {"BadTermBeforeZeroPrincipal", "0", "4", "3 ", 0, "EConvertError", "\"3 \" is an invalid integer"},
    // terms outside 0..255 are refused before any row, the text unchanged
    {"TermMinusOne", "1000", "4", "-1", 0, "EConvertError", "\"-1\" is not a term from 0 to 255 years"},
    {"Term256", "1000", "4", "256", 0, "EConvertError", "\"256\" is not a term from 0 to 255 years"},
    {"Term300", "1000", "4", "300", 0, "EConvertError", "\"300\" is not a term from 0 to 255 years"},
    {"Term300WithBlank", "1000", "4", " 300", 0, "EConvertError",
     "\" 300\" is not a term from 0 to 255 years"},
    {"TermAllOnesHex", "1000", "4", "$FFFFFFFF", 0, "EConvertError",
     "\"$FFFFFFFF\" is not a term from 0 to 255 years"},
    {"TermRefusedBeforeZeroPrincipal", "0", "4", "256", 0, "EConvertError",
     "\"256\" is not a term from 0 to 255 years"},
};

TEST_F(ComputeTableTest, ErrorsEndThePressAfterTheRowsBeforeThem)
{
    for (const ErrorCase& c : kErrorCases) {
        SCOPED_TRACE(c.name);
        Clear();
        EXPECT_TRUE(vesk::test::RaisesError([&] { Compute(c.principal, c.rate, c.term); }, c.kind, c.message));
        // Whole rows only: the failing year hands out no row.
        EXPECT_EQ(rows.size(), static_cast<std::size_t>(c.rowsBefore));
        if (!rows.empty()) {
            EXPECT_EQ(rows.back().year, c.rowsBefore);
        }
    }
}

TEST_F(ComputeTableTest, RowsBeforeAnErrorAreComplete)
{
    EXPECT_THROW(Compute("1", "100", "60"), vesk::EInvalidOp);
    // 58 rows: bars of 40, 80 and 160 marks, then 55 cut at 255.
    ASSERT_EQ(rows.size(), 58u);
    std::vector<int> marks;
    for (const vesk::TRow& row : rows)
        marks.push_back(row.marks);
    std::vector<int> expectedMarks{40, 80, 160};
    expectedMarks.resize(58, 255);
    EXPECT_EQ(marks, expectedMarks);
    ExpectYearsFromOne();
    EXPECT_EQ(years.back(), "58");
    EXPECT_EQ(shown.back(), (Row{"144.115.188.100.000.000,00", "288.230.376.200.000.000,00", 255}));

    Clear();
    EXPECT_THROW(Compute("3e38", "1", "20"), vesk::EOverflow);
    ASSERT_EQ(rows.size(), 12u);
    ExpectYearsFromOne();
    EXPECT_EQ(years.back(), "12");
    EXPECT_EQ(shown.back().interest, "3,347004817E+36");
    EXPECT_EQ(shown.back().capital, "3,380474888E+38");
}

// The rows reach the caller one by one as they are computed, not collected:
// a caller that fails on a row stops the press at that very row.
TEST_F(ComputeTableTest, EachRowIsHandedOnAtOnce)
{
    struct Stop {};
    int calls = 0;
    const auto stopAtSecond = [&calls](const vesk::TRow&) {
        if (++calls == 2)
            throw Stop{};
    };
    EXPECT_THROW(vesk::ComputeTable("1000", "4", "3", kGerman, stopAtSecond), Stop);
    EXPECT_EQ(calls, 2);
}

// The rows of the worked example carry the single-precision values exactly.
TEST_F(ComputeTableTest, RowsHoldTheExactSingleValues)
{
    Compute("1000", "4", "3");
    const vesk::TRow expected[] = {
        {1, 40.0f, 1040.0f, 20},
        {2, 41.59999847412109375f, 1081.5999755859375f, 21},
        {3, 43.26399993896484375f, 1124.864013671875f, 22},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(rows[i].year, expected[i].year);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(rows[i].interest),
                  std::bit_cast<std::uint32_t>(expected[i].interest));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(rows[i].capital),
                  std::bit_cast<std::uint32_t>(expected[i].capital));
        EXPECT_EQ(rows[i].marks, expected[i].marks);
    }
}

// Rows 2 and 3 of a lost capital: 0 * -100 is a negative zero.
TEST_F(ComputeTableTest, NegativeZeroInterestIsKeptInTheRow)
{
    Compute("100", "-100", "2");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(rows[1].interest), 0x80000000u);
}

// One year on its own, from any capital, rate and principal: each step's
// failure with its kind, and the bar held between 0 and 255 marks.
TEST_F(ComputeTableTest, OneYearFailsAtItsFirstFailingStep)
{
    const float largest = std::bit_cast<float>(0x7f7fffffu);
    constexpr const char* kOverflow = "Floating point overflow";
    constexpr const char* kInvalid = "Invalid floating point operation";
    struct YearCase {
        const char* name;
        float capital, rate, principal;
        const char* kind; // nullptr: the year gives `marks`
        const char* message;
        int marks;
    };
    const YearCase cases[] = {
        {"ProductOverflows", 1e37f, 50.0f, 1e37f, "EOverflow", kOverflow, 0},
        {"SumOverflows", largest, 1.0f, largest, "EOverflow", kOverflow, 0},
        {"QuotientOverflows", 1e30f, 0.0f, 1e-30f, "EOverflow", kOverflow, 0},
        {"BarValueOverflows", 1e37f, 0.0f, 0.1f, "EOverflow", kOverflow, 0},
        {"BarBeyond64Bits", 1e30f, 0.0f, 1.0f, "EInvalidOp", kInvalid, 0},
        {"ZeroOverZero", 0.0f, 5.0f, 0.0f, "EInvalidOp", kInvalid, 0},
        {"CapitalOverZero", 1.0f, 5.0f, 0.0f, "EDivByZero", "Division by zero", 0},
        {"NegativeBarDrawsNone", -5.0f, 0.0f, 1.0f, nullptr, nullptr, 0},
        {"LongBarIsCut", 100.0f, 0.0f, 1.0f, nullptr, nullptr, 255},
        {"SecondYearOfWorkedExample", 1040.0f, 4.0f, 1000.0f, nullptr, nullptr, 21},
    };
    for (const YearCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.kind != nullptr) {
            EXPECT_TRUE(vesk::test::RaisesError(
                [&] { return vesk::ComputeYear(1, c.capital, c.rate, c.principal).marks; }, c.kind,
                c.message));
        } else {
            EXPECT_EQ(vesk::ComputeYear(7, c.capital, c.rate, c.principal).marks, c.marks);
        }
    }
    const vesk::TRow second = vesk::ComputeYear(2, 1040.0f, 4.0f, 1000.0f);
    EXPECT_EQ(second.year, 2);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(second.interest),
              std::bit_cast<std::uint32_t>(41.59999847412109375f));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(second.capital),
              std::bit_cast<std::uint32_t>(1081.5999755859375f));
}

} // namespace
