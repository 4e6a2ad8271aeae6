#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "interest/computetable.h"
#include "numtext/formatsettings.h"

namespace vesk {

// The names of the table's four columns, as a reader of the table meets them.
inline constexpr std::array<std::string_view, 4> kColumnNames = {"Jahr", "Zinsen", "Kapital", "Balken"};

// The rows as text for a worksheet: the column names, then one line per row
// with its texts as the window shows them and the bar as its marks, the
// fields separated by tabs and every line ended by "\n".
std::string TableAsTabSeparated(std::span<const TRow> rows, const TFormatSettings& settings);

// The same table as an HTML document with one <table>: the column names as
// its header cells, one <tr> per row.
std::string TableAsHtml(std::span<const TRow> rows, const TFormatSettings& settings);

} // namespace vesk
