#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "interest/computetable.h"
#include "numtext/formatsettings.h"

namespace vesk {

// Where a row of the table stands in the window, in pixels from the top-left
// corner of the client area. This is the one place that knows the columns,
// the row pitch and the mark; everything that shows or reads the table as
// drawings asks here.
//
// Row `year` lies on y = 20 * year + 150 (the first row at 170, below every
// control). The year stands at x 50, the interest at 100, the capital at 150,
// then the bar: one "#" per mark, the first at x 210, 10 pixels apart.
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
};

// The text of one mark of a bar.
inline constexpr std::string_view kMark = "#";

// The distance from one row to the next.
inline constexpr std::int32_t kRowPitch = 20;

constexpr TRowPlacement PlaceRow(std::int32_t year)
{
    return TRowPlacement{kRowPitch * year + 150, 50, 100, 150, 210, 10};
}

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

// Receives one text drawing: the top-left corner of its text box, in pixels
// from the top-left corner of the window's client area, and the text.
using DrawText = std::function<void(std::int32_t x, std::int32_t y, std::string_view text)>;

// Hands one row to `draw` as the window draws it, in this order: the year,
// the interest, the capital, then each mark from left to right.
void DrawRow(const TRow& row, const TFormatSettings& settings, const DrawText& draw);

} // namespace vesk
