// The row layout for a measured font: where it keeps the designed positions
// and where it makes room.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/core/german.h"
#include "interest/rowlayout.h"
#include "numtext/formatsettings.h"

namespace {

using vesk::test::kGerman;
const vesk::TFormatSettings kEnglish{".", ","};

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

std::vector<Drawing> Draw(const vesk::TRowLayout& layout, const std::vector<vesk::TRow>& rows,
                          const vesk::TFormatSettings& settings)
{
    std::vector<Drawing> drawings;
    for (const vesk::TRow& row : rows)
        layout.DrawRow(row, settings, [&](std::int32_t x, std::int32_t y, std::string_view text) {
            drawings.push_back({x, y, std::string(text)});
        });
    return drawings;
}

struct LayoutCase {
    const char* name;
    std::int32_t lineHeight;
    std::int32_t markWidth;
    std::int32_t spaceWidth;
    // The widths of the texts of each row, in the order drawn.
    std::vector<vesk::TRowWidths> rows;
    // Where row 1 goes, and how far apart rows are.
    vesk::TRowPlacement first;
    std::int32_t rowPitch;
};

// The designed row 1: y 170, year 50, interest 100, capital 150, marks from
// 210 every 10 pixels.
constexpr vesk::TRowPlacement kDesigned{170, 50, 100, 150, 210, 10};

TEST(RowLayout, KeepsTheDesignedPositionsWhereEveryTextFitsAndMakesRoomWhereNot)
{
    const LayoutCase cases[] = {
        // Texts that leave at least one space of window face before the next
        // column: nothing moves.
        {"NarrowTexts", 15, 8, 4, {{6, 29, 50}, {6, 29, 50}, {6, 29, 51}}, kDesigned, 20},
        {"EachTextExactlyOneSpaceShort", 19, 10, 4, {{46, 46, 56}}, kDesigned, 20},
        {"NoRows", 25, 14, 8, {}, {170, 50, 100, 150, 210, 14}, 26},
        // A box that leaves less than a space moves the next column until a
        // space is left, and every column right of it with it.
        {"YearOnePixelTooWide", 15, 8, 4, {{47, 10, 10}}, {170, 50, 101, 151, 211, 10}, 20},
        {"InterestOnePixelTooWide", 15, 8, 4, {{6, 47, 10}}, {170, 50, 100, 151, 211, 10}, 20},
        {"CapitalOnePixelTooWide", 15, 8, 4, {{6, 10, 57}}, {170, 50, 100, 150, 211, 10}, 20},
        {"WideInterestAndCapital", 15, 8, 4, {{7, 53, 69}}, {170, 50, 100, 157, 230, 10}, 20},
        // Each column counts from where the column before it now stands.
        {"EveryColumnTooNarrow", 15, 8, 4, {{60, 70, 80}}, {170, 50, 114, 188, 272, 10}, 20},
        // The widest text of each column counts, from whichever row it comes.
        {"WidestFromDifferentRows", 15, 8, 4, {{5, 60, 40}, {5, 30, 70}, {5, 20, 20}},
         {170, 50, 100, 164, 238, 10}, 20},
        // A space wider than the room a text leaves moves a column although
        // the text itself would fit.
        {"WideSpace", 15, 8, 12, {{40, 10, 10}}, {170, 50, 102, 152, 212, 10}, 20},
        // A space of no width still keeps one pixel of face, so that two
        // boxes never touch.
        {"SpaceOfNoWidth", 15, 8, 0, {{50, 10, 10}}, {170, 50, 101, 151, 211, 10}, 20},
        {"NegativeSpace", 15, 8, -3, {{6, 50, 60}}, {170, 50, 100, 151, 212, 10}, 20},
        // A mark wider than the pitch makes the pitch its width.
        {"MarkOfTheDesignedPitch", 15, 10, 4, {}, kDesigned, 20},
        {"MarkWiderThanThePitch", 15, 11, 4, {}, {170, 50, 100, 150, 210, 11}, 20},
        // A line of 20 pixels or more: one pixel between rows, the first row
        // staying at 170.
        {"LineOf19", 19, 8, 4, {}, kDesigned, 20},
        {"LineOf20", 20, 8, 4, {}, kDesigned, 21},
        {"LineOf25", 25, 8, 4, {}, kDesigned, 26},
        // Everything larger at once: line, mark, space and texts.
        {"LargeFont", 25, 14, 8, {{28, 53, 104}}, {170, 50, 100, 161, 273, 14}, 26},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        vesk::TRowLayout layout(c.lineHeight, c.markWidth, c.spaceWidth);
        for (const vesk::TRowWidths& row : c.rows)
            layout.Fit(row);
        EXPECT_EQ(layout.Place(1), c.first);
        EXPECT_EQ(layout.RowPitch(), c.rowPitch);
        // Every row has the same columns; rows lie one pitch apart.
        const vesk::TRowPlacement third = layout.Place(3);
        EXPECT_EQ(third.y, 170 + 2 * c.rowPitch);
        EXPECT_EQ((vesk::TRowPlacement{c.first.y, third.x, third.markPitch}), c.first);
    }
}

TEST(RowLayout, TellsWhetherARowMovedTheColumns)
{
    vesk::TRowLayout layout(15, 8, 4);
    EXPECT_FALSE(layout.Fit({7, 40, 50}));
    EXPECT_TRUE(layout.Fit({7, 55, 50}));
    EXPECT_EQ(layout.Place(1).x[2], 159);
    // Narrower rows, or one as wide, leave the columns where they are.
    EXPECT_FALSE(layout.Fit({7, 55, 50}));
    EXPECT_FALSE(layout.Fit({7, 30, 30}));
    // Wider than before, but still a space short of its moved column.
    EXPECT_FALSE(layout.Fit({7, 30, 56}));
    EXPECT_EQ(layout.Place(1), (vesk::TRowPlacement{170, 50, 100, 159, 219, 10}));
    EXPECT_EQ(layout.Widest(), (vesk::TRowWidths{7, 55, 56}));
    // One pixel more leaves less than a space: the marks move.
    EXPECT_TRUE(layout.Fit({7, 30, 57}));
    EXPECT_EQ(layout.Place(1).x[3], 220);
}

TEST(RowLayout, TheDesignedLayoutIgnoresTheTexts)
{
    // Without a font nothing is measured: what vesk-table's drawings give.
    const vesk::TRowLayout designed;
    EXPECT_EQ(designed.Place(1), kDesigned);
    EXPECT_EQ(designed.Place(255).y, 20 * 255 + 150);
    EXPECT_EQ(designed.RowPitch(), 20);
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
        EXPECT_EQ(Draw(vesk::TRowLayout(), {c.row}, kGerman), c.drawings);
    }
    // The last row and the last mark of the longest bar.
    const vesk::TRowPlacement last = vesk::TRowLayout().Place(255);
    EXPECT_EQ(last.y, 5250);
    EXPECT_EQ(last.MarkX(255), 2750);
}

// The drawings of whole rows, written out by hand: year at x 50, interest at
// 100, capital at 150, then one "#" every 10 pixels from x 210, all on
// y = 20 * year + 150.
std::vector<Drawing> DesignedDrawings(const std::vector<vesk::TRow>& rows,
                                      const std::vector<vesk::TRowTexts>& texts)
{
    std::vector<Drawing> drawings;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::int32_t y = 20 * rows[i].year + 150;
        drawings.push_back({50, y, texts[i][0]});
        drawings.push_back({100, y, texts[i][1]});
        drawings.push_back({150, y, texts[i][2]});
        for (int mark = 1; mark <= rows[i].marks; ++mark)
            drawings.push_back({200 + 10 * mark, y, "#"});
    }
    return drawings;
}

TEST(RowLayout, TheDesignedLayoutDrawsWholeTables)
{
    // 1000 / 4 / 3, the worked example: 72 texts.
    const std::vector<vesk::TRow> example{{1, 40.0f, 1040.0f, 20},
                                          {2, 41.59999847412109375f, 1081.5999755859375f, 21},
                                          {3, 43.26399993896484375f, 1124.864013671875f, 22}};
    struct Case {
        const char* name;
        vesk::TFormatSettings settings;
        std::vector<vesk::TRowTexts> texts;
    };
    const Case cases[] = {
        {"German", kGerman,
         {{"1", "40,00", "1.040,00"}, {"2", "41,60", "1.081,60"}, {"3", "43,26", "1.124,86"}}},
        {"English", kEnglish,
         {{"1", "40.00", "1,040.00"}, {"2", "41.60", "1,081.60"}, {"3", "43.26", "1,124.86"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Drawing> drawings = Draw(vesk::TRowLayout(), example, c.settings);
        EXPECT_EQ(drawings, DesignedDrawings(example, c.texts));
        ASSERT_EQ(drawings.size(), 72u);
        // The fixed points a reader of the window checks first.
        EXPECT_EQ(drawings.front(), (Drawing{50, 170, "1"}));
        EXPECT_EQ(drawings[3], (Drawing{210, 170, "#"}));
        EXPECT_EQ(drawings[22], (Drawing{400, 170, "#"}));
        EXPECT_EQ(drawings[23], (Drawing{50, 190, "2"}));
        EXPECT_EQ(drawings.back(), (Drawing{420, 210, "#"}));
    }

    // Rows far below the window: row 14 on y 430 with its 34th mark at 540,
    // row 58 on 1310 with a bar cut at 255 marks ending at 2750.
    const std::vector<vesk::TRow> low{{14, 0.07f, 1.73f, 34}, {58, 1.0f, 2.0f, 255}};
    const std::vector<Drawing> drawings = Draw(vesk::TRowLayout(), low, kGerman);
    EXPECT_EQ(drawings, DesignedDrawings(low, {{"14", "0,07", "1,73"}, {"58", "1,00", "2,00"}}));
    ASSERT_EQ(drawings.size(), 3u + 34 + 3 + 255);
    EXPECT_EQ(drawings[0], (Drawing{50, 430, "14"}));
    EXPECT_EQ(drawings[36], (Drawing{540, 430, "#"}));
    EXPECT_EQ(drawings[37], (Drawing{50, 1310, "58"}));
    EXPECT_EQ(drawings.back(), (Drawing{2750, 1310, "#"}));
}

TEST(RowLayout, CellsReachFromTheirColumnToTheNext)
{
    struct Case {
        const char* name;
        vesk::TRowLayout layout;
        vesk::TRow row;
        std::vector<vesk::TExtent> cells;
    };
    vesk::TRowLayout large(25, 14, 8);
    large.Fit({28, 53, 104});
    const Case cases[] = {
        {"Designed", vesk::TRowLayout(), {3, 43.26f, 1124.86f, 22},
         {{50, 210, 50, 20}, {100, 210, 50, 20}, {150, 210, 60, 20}, {210, 210, 220, 20}}},
        {"NoMarks", vesk::TRowLayout(), {1, 0.0f, 0.0f, 0},
         {{50, 170, 50, 20}, {100, 170, 50, 20}, {150, 170, 60, 20}, {210, 170, 0, 20}}},
        {"LargeFont", large, {2, 41.6f, 1081.6f, 21},
         {{50, 196, 50, 26}, {100, 196, 61, 26}, {161, 196, 112, 26}, {273, 196, 21 * 14, 26}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t column = 0; column < c.cells.size(); ++column)
            EXPECT_EQ(c.layout.CellExtent(c.row, column), c.cells[column]) << "column " << column;
        EXPECT_EQ(c.layout.CellExtent(c.row, c.cells.size()), vesk::TExtent{});
    }
}

TEST(RowLayout, DrawsEveryRowInTheMovedColumns)
{
    vesk::TRowLayout layout(25, 14, 8);
    layout.Fit({28, 53, 104});
    std::vector<std::int32_t> xs;
    layout.DrawRow({2, 41.6f, 1081.6f, 3}, kGerman,
                   [&](std::int32_t x, std::int32_t y, std::string_view) {
                       EXPECT_EQ(y, 196);
                       xs.push_back(x);
                   });
    EXPECT_EQ(xs, (std::vector<std::int32_t>{50, 100, 161, 273, 287, 301}));
}

} // namespace
