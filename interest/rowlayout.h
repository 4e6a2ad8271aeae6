#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "interest/computetable.h"
#include "interest/tabletext.h"
#include "numtext/formatsettings.h"

namespace vesk {

// Where a row of the table stands in the window, in pixels from the top-left
// corner of the client area: its line, where each column starts (the bar's
// at its first mark) and the distance from one mark to the next.
struct TRowPlacement {
    using TColumnX = std::array<std::int32_t, kColumns.size()>;

    std::int32_t y;
    TColumnX x;
    std::int32_t markPitch;

    // x of mark `number`, counted from 1.
    constexpr std::int32_t MarkX(std::int32_t number) const
    {
        return x[kBarColumn] + markPitch * (number - 1);
    }

    friend bool operator==(const TRowPlacement&, const TRowPlacement&) = default;
};

// How wide the number texts of one row are in the window's font, in pixels
// and in column order: the width of each text's opaque box.
using TRowWidths = std::array<std::int32_t, kNumberColumns>;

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

// Where the rows of one table go. This is the one place that knows where
// the columns (kColumns) stand, the pitches and the mark's place; everything
// that shows or reads the table as drawings asks here.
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
        bool wider = false;
        for (std::size_t c = 0; c < widest_.size(); ++c) {
            wider = wider || widths[c] > widest_[c];
            widest_[c] = std::max(widest_[c], widths[c]);
        }
        if (!wider)
            return false;
        const TRowPlacement::TColumnX before = x_;
        for (std::size_t c = 1; c < x_.size(); ++c)
            x_[c] = x_[c - 1] + std::max(kDesignedX[c] - kDesignedX[c - 1], widest_[c - 1] + gap_);
        return x_ != before;
    }

    // Where row `year` goes.
    constexpr TRowPlacement Place(std::int32_t year) const
    {
        return TRowPlacement{kFirstRowY + rowPitch_ * (year - 1), x_, markPitch_};
    }

    // The distance from one row to the next.
    constexpr std::int32_t RowPitch() const { return rowPitch_; }

    // The widest texts of each column fitted so far.
    constexpr const TRowWidths& Widest() const { return widest_; }

    // Where cell `column` of `row` lies, the columns counted as in
    // kColumns: from its column's left
    // edge to the next column's, the bar as far as its marks reach; one row
    // pitch high. Empty for a column past the bar.
    constexpr TExtent CellExtent(const TRow& row, std::size_t column) const
    {
        if (column >= x_.size())
            return TExtent{};
        const TRowPlacement place = Place(row.year);
        const std::int32_t right = column == kBarColumn ? place.MarkX(row.marks + 1) : x_[column + 1];
        return TExtent{x_[column], place.y, right - x_[column], rowPitch_};
    }

    // Hands one row to `draw` as the window draws it, in this order: its
    // number texts in column order, then each mark from left to right.
    void DrawRow(const TRow& row, const TFormatSettings& settings, const DrawText& draw) const;

private:
    static constexpr std::int32_t kFirstRowY = 170;
    static constexpr std::int32_t kRowPitch = 20;
    // Where each column starts as designed, the bar at its first mark.
    static constexpr TRowPlacement::TColumnX kDesignedX = {50, 100, 150, 210};
    static constexpr std::int32_t kMarkPitch = 10;

    std::int32_t rowPitch_ = kRowPitch;
    std::int32_t markPitch_ = kMarkPitch;
    // The least window face between a column's widest text and the next
    // column: one space of the font.
    std::int32_t gap_ = 1;
    // Each column starts at the larger of the column before it plus its
    // designed distance and that column's widest text plus one space.
    TRowPlacement::TColumnX x_ = kDesignedX;
    TRowWidths widest_{};
};

} // namespace vesk
