#include <bit>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "errors/exceptions.h"
#include "tests/core/expect_error.h"
#include "interest/checkedfloat.h"
#include "interest/computetable.h"
#include "interest/rowlayout.h"
#include "numtext/formatsettings.h"

namespace {

struct Drawing {
    std::int32_t x;
    std::int32_t y;
    std::string text;
    bool operator==(const Drawing&) const = default;
};

void PrintTo(const Drawing& d, std::ostream* os)
{
    *os << "(" << d.x << ", " << d.y << ", \"" << d.text << "\")";
}

const vesk::TFormatSettings kGerman{",", "."};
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

// The drawings a row makes, written out by hand: year at x 50, interest at
// 100, capital at 150, then one "#" every 10 pixels from x 210, all on
// y = 20 * year + 150.
std::vector<Drawing> RowsDrawings(const std::vector<Row>& rows)
{
    std::vector<Drawing> drawings;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int year = static_cast<int>(i + 1);
        const std::int32_t y = 20 * year + 150;
        drawings.push_back({50, y, std::to_string(year)});
        drawings.push_back({100, y, rows[i].interest});
        drawings.push_back({150, y, rows[i].capital});
        for (int mark = 1; mark <= rows[i].marks; ++mark)
            drawings.push_back({200 + 10 * mark, y, "#"});
    }
    return drawings;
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
                               shown.push_back(Row{texts.interest, texts.capital, row.marks});
                               vesk::TRowLayout().DrawRow(row, settings,
                                             [this](std::int32_t x, std::int32_t y,
                                                    std::string_view text) {
                                                 drawings.push_back({x, y, std::string(text)});
                                             });
                           });
    }

    void Clear()
    {
        rows.clear();
        shown.clear();
        drawings.clear();
    }

    std::vector<vesk::TRow> rows;
    // The rows' texts and marks as the window shows them.
    std::vector<Row> shown;
    // The rows laid out as the window draws them.
    std::vector<Drawing> drawings;
};

TEST_F(ComputeTableTest, WorkedExampleDrawsSeventyTwoTexts)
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
        EXPECT_EQ(drawings.size(), 72u);
        EXPECT_EQ(drawings, RowsDrawings(c.rows));
        if (drawings.size() != 72u)
            continue;
        // The fixed points a reader of the window checks first.
        EXPECT_EQ(drawings.front(), (Drawing{50, 170, "1"}));
        EXPECT_EQ(drawings[3], (Drawing{210, 170, "#"}));
        EXPECT_EQ(drawings[22], (Drawing{400, 170, "#"}));
        EXPECT_EQ(drawings[23], (Drawing{50, 190, "2"}));
        EXPECT_EQ(drawings.back(), (Drawing{420, 210, "#"}));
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
        EXPECT_EQ(drawings, RowsDrawings(c.rows));
    }
}

TEST_F(ComputeTableTest, TermsUpTo255AreDrawnBelowTheWindow)
{
    Compute("1", "4", "14");
    ASSERT_FALSE(drawings.empty());
    // Row 14 starts at y = 430, below the initial client area.
    EXPECT_EQ(drawings[drawings.size() - 37], (Drawing{50, 430, "14"}));
    EXPECT_EQ(drawings[drawings.size() - 36], (Drawing{100, 430, "0,07"}));
    EXPECT_EQ(drawings[drawings.size() - 35], (Drawing{150, 430, "1,73"}));
    EXPECT_EQ(drawings.back(), (Drawing{540, 430, "#"}));

    Clear();
    Compute("1000", "0", "255");
    const std::vector<Row> expected(255, Row{"0,00", "1.000,00", 20});
    EXPECT_EQ(drawings, RowsDrawings(expected));
    EXPECT_EQ(drawings[drawings.size() - 23], (Drawing{50, 5250, "255"}));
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
    ASSERT_EQ(drawings.size(), 3u + 40 + 3 + 80 + 3 + 160 + 55 * (3 + 255));
    EXPECT_EQ(drawings[drawings.size() - 258],
              (Drawing{50, 1310, "58"}));
    EXPECT_EQ(drawings[drawings.size() - 257],
              (Drawing{100, 1310, "144.115.188.100.000.000,00"}));
    EXPECT_EQ(drawings[drawings.size() - 256],
              (Drawing{150, 1310, "288.230.376.200.000.000,00"}));
    EXPECT_EQ(drawings.back(), (Drawing{2750, 1310, "#"}));

    Clear();
    EXPECT_THROW(Compute("3e38", "1", "20"), vesk::EOverflow);
    ASSERT_GE(drawings.size(), 3u + 22);
    EXPECT_EQ(drawings[drawings.size() - 25], (Drawing{50, 390, "12"}));
    EXPECT_EQ(drawings[drawings.size() - 24], (Drawing{100, 390, "3,347004817E+36"}));
    EXPECT_EQ(drawings[drawings.size() - 23], (Drawing{150, 390, "3,380474888E+38"}));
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

// The designed layout on its own: where a row's texts and marks go, in
// drawing order.
TEST(RowLayout, DrawsYearInterestCapitalThenMarks)
{
    struct Case {
        const char* name;
        vesk::TRow row;
        std::vector<Drawing> drawings;
    };
    const Case cases[] = {
        {"NoMarks", {1, 0.0f, 0.0f, 0}, {{50, 170, "1"}, {100, 170, "0,00"}, {150, 170, "0,00"}}},
        {"TwoMarks", {2, 0.125f, 1050.0f, 2},
         {{50, 190, "2"}, {100, 190, "0,13"}, {150, 190, "1.050,00"}, {210, 190, "#"}, {220, 190, "#"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Drawing> drawings;
        vesk::TRowLayout().DrawRow(c.row, kGerman, [&](std::int32_t x, std::int32_t y, std::string_view text) {
            drawings.push_back({x, y, std::string(text)});
        });
        EXPECT_EQ(drawings, c.drawings);
    }
    // The last row and the last mark of the longest bar.
    const vesk::TRowPlacement last = vesk::TRowLayout().Place(255);
    EXPECT_EQ(last.y, 5250);
    EXPECT_EQ(last.MarkX(255), 2750);
}

} // namespace
