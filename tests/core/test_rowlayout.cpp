// The row layout for a measured font: where it keeps the designed positions
// and where it makes room.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "interest/rowlayout.h"

namespace {

struct LayoutCase {
    const char* name;
    std::int32_t lineHeight;
    std::int32_t markWidth;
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
        // Texts that leave at least one pixel of window face before the next
        // column: nothing moves.
        {"ReferenceFont", 15, 8, {{6, 29, 50}, {6, 29, 50}, {6, 29, 51}}, kDesigned, 20},
        {"EachTextOnePixelShort", 19, 10, {{49, 49, 59}}, kDesigned, 20},
        {"NoRows", 25, 14, {}, {170, 50, 100, 150, 210, 14}, 26},
        // A box that would touch the next column moves it by one pixel, and
        // every column right of it with it.
        {"YearTouchesInterest", 15, 8, {{50, 10, 10}}, {170, 50, 101, 151, 211, 10}, 20},
        {"InterestTouchesCapital", 15, 8, {{6, 50, 10}}, {170, 50, 100, 151, 211, 10}, 20},
        {"CapitalTouchesFirstMark", 15, 8, {{6, 10, 60}}, {170, 50, 100, 150, 211, 10}, 20},
        // Default desktop font, 100000 / 5 / 5: "5.000,00" and "105.000,00".
        {"WideInterestAndCapital", 15, 8, {{7, 52, 66}}, {170, 50, 100, 153, 220, 10}, 20},
        {"EveryColumnTooNarrow", 15, 8, {{60, 70, 80}}, {170, 50, 111, 182, 263, 10}, 20},
        // The widest text of each column counts, from whichever row it comes.
        {"WidestFromDifferentRows", 15, 8, {{5, 60, 40}, {5, 30, 70}, {5, 20, 20}},
         {170, 50, 100, 161, 232, 10}, 20},
        // A mark wider than the pitch makes the pitch its width.
        {"MarkOfTheDesignedPitch", 15, 10, {}, kDesigned, 20},
        {"MarkWiderThanThePitch", 15, 11, {}, {170, 50, 100, 150, 210, 11}, 20},
        // A line of 20 pixels or more: one pixel between rows, the first row
        // staying at 170.
        {"LineOf19", 19, 8, {}, kDesigned, 20},
        {"LineOf20", 20, 8, {}, kDesigned, 21},
        {"LineOf25", 25, 8, {}, kDesigned, 26},
        // DejaVu Sans 16 pt on a KDE desktop, 1000 / 4 / 20.
        {"LargeFont", 25, 14, {{28, 53, 104}}, {170, 50, 100, 154, 259, 14}, 26},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        vesk::TRowLayout layout(c.lineHeight, c.markWidth);
        for (const vesk::TRowWidths& row : c.rows)
            layout.Fit(row);
        EXPECT_EQ(layout.Place(1), c.first);
        EXPECT_EQ(layout.RowPitch(), c.rowPitch);
        // Every row has the same columns; rows lie one pitch apart.
        const vesk::TRowPlacement third = layout.Place(3);
        EXPECT_EQ(third.y, 170 + 2 * c.rowPitch);
        EXPECT_EQ((vesk::TRowPlacement{c.first.y, third.yearX, third.interestX, third.capitalX,
                                       third.firstMarkX, third.markPitch}),
                  c.first);
    }
}

TEST(RowLayout, TellsWhetherARowMovedTheColumns)
{
    vesk::TRowLayout layout(15, 8);
    EXPECT_FALSE(layout.Fit({7, 40, 50}));
    EXPECT_TRUE(layout.Fit({7, 55, 50}));
    EXPECT_EQ(layout.Place(1).capitalX, 156);
    // Narrower rows, or one as wide, leave the columns where they are.
    EXPECT_FALSE(layout.Fit({7, 55, 50}));
    EXPECT_FALSE(layout.Fit({7, 30, 30}));
    // Wider than before, but still fitting its moved column.
    EXPECT_FALSE(layout.Fit({7, 30, 59}));
    EXPECT_EQ(layout.Place(1), (vesk::TRowPlacement{170, 50, 100, 156, 216, 10}));
    EXPECT_EQ(layout.Widest(), (vesk::TRowWidths{7, 55, 59}));
}

TEST(RowLayout, TheDesignedLayoutIgnoresTheTexts)
{
    // Without a font nothing is measured: what vesk-table's drawings give.
    const vesk::TRowLayout designed;
    EXPECT_EQ(designed.Place(1), kDesigned);
    EXPECT_EQ(designed.Place(255).y, 20 * 255 + 150);
    EXPECT_EQ(designed.RowPitch(), 20);
}

TEST(RowLayout, CellsReachFromTheirColumnToTheNext)
{
    struct Case {
        const char* name;
        vesk::TRowLayout layout;
        vesk::TRow row;
        std::vector<vesk::TExtent> cells;
    };
    vesk::TRowLayout large(25, 14);
    large.Fit({28, 53, 104});
    const Case cases[] = {
        {"Designed", vesk::TRowLayout(), {3, 43.26f, 1124.86f, 22},
         {{50, 210, 50, 20}, {100, 210, 50, 20}, {150, 210, 60, 20}, {210, 210, 220, 20}}},
        {"NoMarks", vesk::TRowLayout(), {1, 0.0f, 0.0f, 0},
         {{50, 170, 50, 20}, {100, 170, 50, 20}, {150, 170, 60, 20}, {210, 170, 0, 20}}},
        {"LargeFont", large, {2, 41.6f, 1081.6f, 21},
         {{50, 196, 50, 26}, {100, 196, 54, 26}, {154, 196, 105, 26}, {259, 196, 21 * 14, 26}}},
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
    const vesk::TFormatSettings german{",", "."};
    vesk::TRowLayout layout(25, 14);
    layout.Fit({28, 53, 104});
    std::vector<std::int32_t> xs;
    layout.DrawRow({2, 41.6f, 1081.6f, 3}, german,
                   [&](std::int32_t x, std::int32_t y, std::string_view) {
                       EXPECT_EQ(y, 196);
                       xs.push_back(x);
                   });
    EXPECT_EQ(xs, (std::vector<std::int32_t>{50, 100, 154, 259, 273, 287}));
}

} // namespace
