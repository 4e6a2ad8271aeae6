// The printed pages of a table: how many rows a page holds, what every page
// repeats, the columns, the bars, and that nothing is cut or covered.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/core/german.h"
#include "interest/computetable.h"
#include "interest/pagelayout.h"
#include "numtext/formatsettings.h"

namespace {

using vesk::test::kGerman;

// A font of fixed pitch: every character of the body 6 units wide on a
// line of 12, of the heading 9 wide on a line of 17.
double Measure(vesk::TPageFont font, std::string_view text)
{
    std::size_t characters = 0;
    for (const char c : text)
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return static_cast<double>(characters) * (font == vesk::TPageFont::Heading ? 9 : 6);
}

vesk::TPageMetrics Paper(double width, double height)
{
    return vesk::TPageMetrics{width, height, 17, 12, Measure};
}

std::vector<vesk::TRow> Rows(const char* principal, const char* rate, const char* term)
{
    std::vector<vesk::TRow> rows;
    vesk::ComputeTable(principal, rate, term, kGerman, [&](const vesk::TRow& row) { rows.push_back(row); });
    return rows;
}

vesk::TTableSheet Sheet(const std::vector<vesk::TRow>& rows, std::array<std::string, 3> fields)
{
    return vesk::TTableSheet{"Kapitalanlage über mehrere Jahre",
                             {"Grundkapital:", "Zinssatz:", "Laufzeit"},
                             std::move(fields),
                             rows,
                             kGerman};
}

const vesk::TPageText* Find(const vesk::TPage& page, std::string_view text)
{
    const auto found = std::find_if(page.texts.begin(), page.texts.end(),
                                    [&](const vesk::TPageText& t) { return t.Text == text; });
    return found == page.texts.end() ? nullptr : &*found;
}

bool Apart(double aStart, double aLength, double bStart, double bLength)
{
    return aStart + aLength < bStart || bStart + bLength < aStart;
}

// Every text and box inside the printable area, and no text touching
// another text or a box.
void ExpectNothingCutOrCovered(const vesk::TPage& page, const vesk::TPageMetrics& metrics)
{
    for (const vesk::TPageText& t : page.texts) {
        EXPECT_GE(t.X, 0) << t.Text;
        EXPECT_GE(t.Y, 0) << t.Text;
        EXPECT_LE(t.X + t.width, metrics.width) << t.Text;
        EXPECT_LE(t.Y + t.height, metrics.height) << t.Text;
    }
    for (const vesk::TPageBox& b : page.boxes) {
        EXPECT_GE(b.x, 0);
        EXPECT_LE(b.x + b.width, metrics.width + 1e-9);
        EXPECT_LE(b.y + b.height, metrics.height);
    }
    for (std::size_t i = 0; i < page.texts.size(); ++i) {
        const vesk::TPageText& a = page.texts[i];
        for (std::size_t j = i + 1; j < page.texts.size(); ++j) {
            const vesk::TPageText& b = page.texts[j];
            EXPECT_TRUE(Apart(a.X, a.width, b.X, b.width) || Apart(a.Y, a.height, b.Y, b.height))
                << '"' << a.Text << "\" touches \"" << b.Text << '"';
        }
        for (const vesk::TPageBox& b : page.boxes) {
            EXPECT_TRUE(Apart(a.X, a.width, b.x, b.width) || Apart(a.Y, a.height, b.y, b.height))
                << '"' << a.Text << "\" touches a box";
        }
    }
}

struct PagesCase {
    const char* name;
    const char* term;
    double width;
    double height;
    std::size_t rowsPerPage;
    std::size_t pages;
};

TEST(PageLayout, EveryRowOnAPageInOrderUnderRepeatedHeadingsAndNothingCovered)
{
    // A4 and Letter in points within 15 mm margins, and a page a fifth as
    // high. Below the column names a page keeps 74.6 units of the height
    // for the heading, the field line, the rule and the foot; each row
    // takes 15.6 and the last one 12.
    const PagesCase cases[] = {
        {"A4ThreeRows", "3", 510, 757, 43, 1},
        {"A4TwentyRows", "20", 510, 757, 43, 1},
        {"A4AllRows", "255", 510, 757, 43, 6},
        {"LetterAllRows", "255", 527, 707, 40, 7},
        {"ShortPageTwentyRows", "20", 510, 200, 7, 3},
        {"ShortPageAllRows", "255", 510, 200, 7, 37},
        {"TermOfExactlyOnePage", "43", 510, 757, 43, 1},
        {"OneRowMoreThanAPage", "44", 510, 757, 43, 2},
    };
    for (const PagesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<vesk::TRow> rows = Rows("1000", "4", c.term);
        const vesk::TPageMetrics metrics = Paper(c.width, c.height);
        const vesk::TPagedTable table = vesk::LayOutPages(Sheet(rows, {"1000", "4", c.term}), metrics);
        EXPECT_TRUE(table.fits);
        EXPECT_EQ(table.rowsPerPage, c.rowsPerPage);
        ASSERT_EQ(table.pages.size(), c.pages);

        std::vector<std::string> years;
        for (std::size_t p = 0; p < table.pages.size(); ++p) {
            SCOPED_TRACE("page " + std::to_string(p + 1));
            const vesk::TPage& page = table.pages[p];
            ExpectNothingCutOrCovered(page, metrics);
            // The heading, the field texts and the column names on every page.
            for (const char* text : {"Kapitalanlage", "Jahre", "Grundkapital:", "1000", "Zinssatz:",
                                     "Laufzeit", "Jahr", "Zinsen", "Kapital", "Balken"})
                EXPECT_NE(Find(page, text), nullptr) << text;
            const vesk::TPageText* foot =
                Find(page, "Seite " + std::to_string(p + 1) + " von " + std::to_string(c.pages));
            ASSERT_NE(foot, nullptr);
            EXPECT_DOUBLE_EQ(foot->X + foot->width / 2, c.width / 2);
            EXPECT_DOUBLE_EQ(foot->Y + foot->height, c.height);
            // The years stand right-aligned under "Jahr", one row per line.
            const vesk::TPageText* yearName = Find(page, "Jahr");
            for (const vesk::TPageText& t : page.texts) {
                if (t.Y > yearName->Y && t.Y < foot->Y && t.X + t.width == yearName->X + yearName->width)
                    years.push_back(t.Text);
            }
        }
        std::vector<std::string> expected;
        for (const vesk::TRow& row : rows)
            expected.push_back(std::to_string(row.year));
        EXPECT_EQ(years, expected);
    }
}

TEST(PageLayout, NumbersRightAlignedUnderTheirNamesAndBarsInProportion)
{
    // 100 / 100 / 8: bars of 40, 80 and 160 marks, then five of 255, the
    // longest, which fill the bar column to the right edge.
    const std::vector<vesk::TRow> rows = Rows("100", "100", "8");
    const vesk::TPageMetrics metrics = Paper(510, 757);
    const vesk::TPagedTable table = vesk::LayOutPages(Sheet(rows, {"100", "100", "8"}), metrics);
    ASSERT_EQ(table.pages.size(), 1u);
    const vesk::TPage& page = table.pages.front();

    const auto right = [](const vesk::TPageText* t) { return t->X + t->width; };
    // The interest of year 8, "12.800,00", and its capital, "25.600,00",
    // are the widest of their columns: 9 characters of 6.
    const vesk::TPageText* year1 = Find(page, "1");
    const vesk::TPageText* interest1 = Find(page, "100,00");
    const vesk::TPageText* capital1 = Find(page, "200,00");
    const vesk::TPageText* capital8 = Find(page, "25.600,00");
    ASSERT_TRUE(year1 && interest1 && capital1 && capital8);
    EXPECT_EQ(right(year1), right(Find(page, "Jahr")));
    EXPECT_EQ(right(interest1), right(Find(page, "Zinsen")));
    EXPECT_EQ(right(capital1), right(capital8));
    EXPECT_EQ(right(capital1), right(Find(page, "Kapital")));
    // Columns as wide as their widest text or name, two spaces apart.
    EXPECT_DOUBLE_EQ(right(year1), 24);                   // "Jahr"
    EXPECT_DOUBLE_EQ(right(interest1), 24 + 12 + 54);
    EXPECT_DOUBLE_EQ(right(capital1), 90 + 12 + 54);
    const double barX = Find(page, "Balken")->X;
    EXPECT_DOUBLE_EQ(barX, 156 + 12);

    // The boxes: the rule below the names, then the eight bars in order.
    ASSERT_EQ(page.boxes.size(), 9u);
    const double full = 510 - barX;
    const double marks[] = {40, 80, 160, 255, 255, 255, 255, 255};
    for (std::size_t i = 0; i < std::size(marks); ++i) {
        SCOPED_TRACE(i);
        const vesk::TPageBox& bar = page.boxes[i + 1];
        EXPECT_DOUBLE_EQ(bar.x, barX);
        EXPECT_DOUBLE_EQ(bar.width, full * marks[i] / 255);
    }
    EXPECT_DOUBLE_EQ(page.boxes[4].x + page.boxes[4].width, 510);
}

struct LongestBarCase {
    const char* name;
    const char* rate;
    std::vector<double> marks;
};

TEST(PageLayout, TheLongestBarOfTheTableFillsTheColumnWhereverItStands)
{
    // 1000 over three years: doubling gives 40, 80 and 160 marks, the
    // longest last and short of 255; halving gives 10, 5 and 2 (2.5 cut),
    // the longest first.
    const LongestBarCase cases[] = {
        {"RisingBelowTheCap", "100", {40, 80, 160}},
        {"Falling", "-50", {10, 5, 2}},
    };
    for (const LongestBarCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<vesk::TRow> rows = Rows("1000", c.rate, "3");
        const vesk::TPageMetrics metrics = Paper(510, 757);
        const vesk::TPagedTable table = vesk::LayOutPages(Sheet(rows, {"1000", c.rate, "3"}), metrics);
        ASSERT_EQ(table.pages.size(), 1u);
        const vesk::TPage& page = table.pages.front();
        ExpectNothingCutOrCovered(page, metrics);
        const double barX = Find(page, "Balken")->X;
        const double full = 510 - barX;
        const double longest = *std::max_element(c.marks.begin(), c.marks.end());
        // The rule, then one bar a row.
        ASSERT_EQ(page.boxes.size(), 1 + c.marks.size());
        for (std::size_t i = 0; i < c.marks.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i].marks, c.marks[i]);
            const vesk::TPageBox& bar = page.boxes[i + 1];
            EXPECT_DOUBLE_EQ(bar.x, barX);
            EXPECT_DOUBLE_EQ(bar.width, full * c.marks[i] / longest);
        }
    }
}

TEST(PageLayout, NarrowPaperWrapsTheFieldLineAndSaysWhenTheTableDoesNotFit)
{
    // 200 units: the field line goes onto several lines, a field text
    // longer than a line is broken between characters, nothing is lost.
    const std::string longPrincipal(40, '1');
    const std::vector<vesk::TRow> rows = Rows("1000", "4", "3");
    const vesk::TPageMetrics narrow = Paper(200, 400);
    const vesk::TPagedTable wrapped = vesk::LayOutPages(Sheet(rows, {longPrincipal, "4", "3"}), narrow);
    ASSERT_EQ(wrapped.pages.size(), 1u);
    const vesk::TPage& page = wrapped.pages.front();
    ExpectNothingCutOrCovered(page, narrow);
    const double namesY = Find(page, "Jahr")->Y;
    std::string principal;
    std::size_t pieces = 0;
    for (const vesk::TPageText& t : page.texts) {
        if (t.Y < namesY && t.Text.find_first_not_of('1') == std::string::npos) {
            principal += t.Text;
            ++pieces;
        }
    }
    EXPECT_EQ(principal, longPrincipal);
    EXPECT_EQ(pieces, 2u);
    EXPECT_TRUE(wrapped.fits);

    // The widest numbers there are ("3,347004855E+38") leave no room for a
    // bar column on paper this narrow: the caller is told to try a smaller
    // font.
    const std::vector<vesk::TRow> huge = Rows("3e38", "1", "12");
    const vesk::TPageMetrics paper = Paper(150, 757);
    const vesk::TPagedTable tooWide = vesk::LayOutPages(Sheet(huge, {"3e38", "1", "12"}), paper);
    EXPECT_FALSE(tooWide.fits);
    EXPECT_TRUE(tooWide.pages.empty());
    // A page without room for one row between the names and the foot.
    const vesk::TPagedTable tooLow = vesk::LayOutPages(Sheet(rows, {"1000", "4", "3"}), Paper(510, 80));
    EXPECT_FALSE(tooLow.fits);
    EXPECT_TRUE(tooLow.pages.empty());
}

// A6 with margins of 15 mm leaves 75 x 118 mm, in points 212.6 x 334.5; the
// fixed-pitch body stands for 10 pt. Either the table fits and nothing
// reaches past the area, or there is no page at all.
TEST(PageLayout, OnA6EitherEverythingFitsOrNothingIsPlaced)
{
    constexpr double kShort = 75 * 72 / 25.4;
    constexpr double kLong = 118 * 72 / 25.4;
    const struct {
        const char* name;
        const char* principal;
        double width;
        double height;
        bool fits;
    } cases[] = {
        // Jahr, "-10.201,00", "-1.030.301,00", Balken: 33 characters and
        // three gaps of two spaces, 234 units.
        {"NegativeMillionUpright", "-1000000", kShort, kLong, false},
        {"NegativeMillionTurned", "-1000000", kLong, kShort, true},
        // The longest capital below the exponent form: 36 digits, their
        // groups and the sign, 51 characters, beside an interest of 49.
        {"LongNegativeCapitalUpright", "-9e35", kShort, kLong, false},
        {"LongNegativeCapitalTurned", "-9e35", kLong, kShort, false},
        {"SmallTableUpright", "1000", kShort, kLong, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<vesk::TRow> rows = Rows(c.principal, "1", "3");
        const vesk::TPageMetrics metrics = Paper(c.width, c.height);
        const vesk::TPagedTable table = vesk::LayOutPages(Sheet(rows, {c.principal, "1", "3"}), metrics);
        EXPECT_EQ(table.fits, c.fits);
        EXPECT_EQ(table.pages.empty(), !c.fits);
        for (const vesk::TPage& page : table.pages)
            ExpectNothingCutOrCovered(page, metrics);
    }
}

TEST(PageLayout, AnEmptyTableIsOnePageWithItsHeadings)
{
    const std::vector<vesk::TRow> none;
    const vesk::TPagedTable table = vesk::LayOutPages(Sheet(none, {"1000", "4", "0"}), Paper(510, 757));
    ASSERT_EQ(table.pages.size(), 1u);
    EXPECT_NE(Find(table.pages.front(), "Seite 1 von 1"), nullptr);
    EXPECT_EQ(table.pages.front().boxes.size(), 1u);
}

} // namespace
