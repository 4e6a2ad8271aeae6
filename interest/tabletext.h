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

// How a row's bar is written in its cell: as its marks, as the window draws
// them (a worksheet, vesk-table), or as their number (a screen reader, which
// would otherwise read out every mark).
enum class TBarCell { Marks, Count };

// A row's cells in the order of kColumnNames: the year, interest and capital
// as the window shows them, then the bar. Everything that shows the table as
// cells takes them from here.
using TRowCells = std::array<std::string, kColumnNames.size()>;
TRowCells RowCells(const TRow& row, const TFormatSettings& settings, TBarCell bar = TBarCell::Marks);

// The rows as text for a worksheet: the column names, then one line per row
// with its cells (the bar as its marks), the fields separated by tabs and every line ended by "\n".
std::string TableAsTabSeparated(std::span<const TRow> rows, const TFormatSettings& settings);

// The same table as an HTML document with one <table>: the column names as
// its header cells, one <tr> per row.
std::string TableAsHtml(std::span<const TRow> rows, const TFormatSettings& settings);

} // namespace vesk
