#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "interest/computetable.h"
#include "numtext/formatsettings.h"

namespace vesk {

// Where a row of the table stands in the window, in pixels from the top-left
// corner of the client area.
struct TRowPlacement {
    std::int32_t y;
    std::int32_t yearX;
    std::int32_t interestX;
    std::int32_t capitalX;
    std::int32_t firstMarkX;
    std::int32_t markPitch;

    // x of mark `number`, counted from 1.
    constexpr std::int32_t MarkX(std::int32_t number) const
    {
        return firstMarkX + markPitch * (number - 1);
    }

    friend bool operator==(const TRowPlacement&, const TRowPlacement&) = default;
};

// How wide the three texts of one row are in the window's font, in pixels:
// the width of each text's opaque box.
struct TRowWidths {
    std::int32_t year = 0;
    std::int32_t interest = 0;
    std::int32_t capital = 0;

    friend bool operator==(const TRowWidths&, const TRowWidths&) = default;
};

// A rectangle in pixels of the client area.
struct TExtent {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const TExtent&, const TExtent&) = default;
};

// Receives one text drawing: the top-left corner of its text box, in pixels
// from the top-left corner of the window's client area, and the text.
using DrawText = std::function<void(std::int32_t x, std::int32_t y, std::string_view text)>;

// The text of one mark of a bar.
inline constexpr std::string_view kMark = "#";

// Where the rows of one table go. This is the one place that knows the
// columns, the pitches and the mark; everything that shows or reads the
// table as drawings asks here.
//
// As designed, row `year` lies on y = 20 * year + 150 (the first row at 170,
// below every control). The year stands at x 50, the interest at 100, the
// capital at 150, then the bar: one mark per step, the first at x 210, 10
// pixels apart. Every text is drawn on an opaque box as wide as the text
// and one line high.
//
// A layout for a font makes room where a text would not fit, so that the
// numbers of a row never read as one: where the widest text of a column
// leaves less than the width of one space of window face before the next
// column, that column and every column right of it move right, in every row
// alike, until exactly one space is left; the first mark likewise moves right
// of the widest capital. Each column starts at the larger of the column
// before it plus its designed distance (50, 50, 60) and the column before it
// plus that column's widest text plus one space, counted from where the
// column before it now stands. A mark wider than the mark pitch makes the
// pitch its width, so that marks may touch but not cover each other. A line
// of 20 pixels or more makes the row pitch one pixel more than the line, the
// first row staying at 170. Where everything fits, every position is the
// designed one.
class TRowLayout {
public:
    // The designed layout, for output that has no font (vesk-table's
    // drawings): the positions above whatever the texts.
    constexpr TRowLayout() = default;

    // The layout of an empty table for a font whose line is `lineHeight`
    // pixels high, whose mark is `markWidth` pixels wide and whose space is
    // `spaceWidth` pixels wide. A space narrower than one pixel counts as
    // one, so that two texts never touch.
    constexpr TRowLayout(std::int32_t lineHeight, std::int32_t markWidth, std::int32_t spaceWidth)
        : rowPitch_(lineHeight < kRowPitch ? kRowPitch : lineHeight + 1),
          markPitch_(std::max(kMarkPitch, markWidth)),
          gap_(std::max<std::int32_t>(1, spaceWidth))
    {
    }

    // Makes room for one more row whose texts are `widths` wide. Returns
    // whether a column moved.
    constexpr bool Fit(const TRowWidths& widths)
    {
        const TRowWidths before = widest_;
        widest_.year = std::max(widest_.year, widths.year);
        widest_.interest = std::max(widest_.interest, widths.interest);
        widest_.capital = std::max(widest_.capital, widths.capital);
        if (widest_ == before)
            return false;
        const std::int32_t interestX = interestX_;
        const std::int32_t capitalX = capitalX_;
        const std::int32_t firstMarkX = firstMarkX_;
        interestX_ = NextColumn(kYearX, widest_.year, kInterestX - kYearX);
        capitalX_ = NextColumn(interestX_, widest_.interest, kCapitalX - kInterestX);
        firstMarkX_ = NextColumn(capitalX_, widest_.capital, kFirstMarkX - kCapitalX);
        return interestX_ != interestX || capitalX_ != capitalX || firstMarkX_ != firstMarkX;
    }

    // Where row `year` goes.
    constexpr TRowPlacement Place(std::int32_t year) const
    {
        return TRowPlacement{kFirstRowY + rowPitch_ * (year - 1), kYearX, interestX_, capitalX_,
                             firstMarkX_, markPitch_};
    }

    // The distance from one row to the next.
    constexpr std::int32_t RowPitch() const { return rowPitch_; }

    // The widest texts of each column fitted so far.
    constexpr const TRowWidths& Widest() const { return widest_; }

    // Where cell `column` of `row` lies, the columns counted as in
    // kColumnNames (year, interest, capital, bar): from its column's left
    // edge to the next column's, the bar as far as its marks reach; one row
    // pitch high. Empty for a column past the bar.
    constexpr TExtent CellExtent(const TRow& row, std::size_t column) const
    {
        const TRowPlacement place = Place(row.year);
        const std::int32_t edges[] = {place.yearX, place.interestX, place.capitalX,
                                      place.firstMarkX, place.MarkX(row.marks + 1)};
        if (column + 1 >= std::size(edges))
            return TExtent{};
        return TExtent{edges[column], place.y, edges[column + 1] - edges[column], rowPitch_};
    }

    // Hands one row to `draw` as the window draws it, in this order: the
    // year, the interest, the capital, then each mark from left to right.
    void DrawRow(const TRow& row, const TFormatSettings& settings, const DrawText& draw) const;

private:
    static constexpr std::int32_t kFirstRowY = 170;
    static constexpr std::int32_t kRowPitch = 20;
    static constexpr std::int32_t kYearX = 50;
    static constexpr std::int32_t kInterestX = 100;
    static constexpr std::int32_t kCapitalX = 150;
    static constexpr std::int32_t kFirstMarkX = 210;
    static constexpr std::int32_t kMarkPitch = 10;

    // The start of the column after one at `x` whose widest text is `widest`
    // pixels wide, `designedGap` pixels after it as designed: at least one
    // space of window face after that text.
    constexpr std::int32_t NextColumn(std::int32_t x, std::int32_t widest, std::int32_t designedGap) const
    {
        return x + std::max(designedGap, widest + gap_);
    }

    std::int32_t rowPitch_ = kRowPitch;
    std::int32_t markPitch_ = kMarkPitch;
    // The least window face between a column's widest text and the next
    // column: one space of the font.
    std::int32_t gap_ = 1;
    std::int32_t interestX_ = kInterestX;
    std::int32_t capitalX_ = kCapitalX;
    std::int32_t firstMarkX_ = kFirstMarkX;
    TRowWidths widest_;
};

// The three texts of a row as the window shows them: the year as plain
// digits, interest and capital grouped with two decimals.
struct TRowTexts {
    std::string year;
    std::string interest;
    std::string capital;
};
TRowTexts RowTexts(const TRow& row, const TFormatSettings& settings);

// The bar of a row written out as text: its marks one after the other.
std::string BarText(const TRow& row);

} // namespace vesk
