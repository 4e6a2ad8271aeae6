#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "interest/computetable.h"
#include "numtext/formatsettings.h"

namespace vesk {

// A value of a row that a column of the table shows.
enum class TRowValue { Year, Interest, Capital, Marks };

struct TColumn {
    std::string_view name;
    TRowValue shows;
};

// The table's columns, left to right. This is the one place that knows them:
// the window's rows, the copied table, the page, the accessible table and
// vesk-table all count and name their columns from here. The numbers come
// first; the bar, drawn as marks, is the last column.
inline constexpr std::array kColumns = {
    TColumn{"Jahr", TRowValue::Year},
    TColumn{"Zinsen", TRowValue::Interest},
    TColumn{"Kapital", TRowValue::Capital},
    TColumn{"Balken", TRowValue::Marks},
};

// The names of the columns, as a reader of the table meets them.
inline constexpr auto kColumnNames = [] {
    std::array<std::string_view, kColumns.size()> names{};
    for (std::size_t c = 0; c < kColumns.size(); ++c)
        names[c] = kColumns[c].name;
    return names;
}();

// The columns written as a number text: every one before the bar.
inline constexpr std::size_t kNumberColumns = kColumns.size() - 1;
// The bar's column.
inline constexpr std::size_t kBarColumn = kNumberColumns;

static_assert([] {
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
        if ((kColumns[c].shows == TRowValue::Marks) != (c == kBarColumn))
            return false;
    }
    return true;
}(), "the bar is the last column, and the only one that shows the marks");

// The text of one mark of a bar.
inline constexpr std::string_view kMark = "#";

// The number texts of a row as the window shows them, in column order: the
// year as plain digits, interest and capital grouped with two decimals.
using TRowTexts = std::array<std::string, kNumberColumns>;
TRowTexts RowTexts(const TRow& row, const TFormatSettings& settings);

// The bar of a row written out as text: its marks one after the other.
std::string BarText(const TRow& row);

// How a row's bar is written in its cell: as its marks, as the window draws
// them (a worksheet, vesk-table), or as their number (a screen reader, which
// would otherwise read out every mark).
enum class TBarCell { Marks, Count };

// A row's cells in column order: its number texts, then the bar. Everything
// that shows the table as cells takes them from here.
using TRowCells = std::array<std::string, kColumns.size()>;
TRowCells RowCells(const TRow& row, const TFormatSettings& settings, TBarCell bar = TBarCell::Marks);

// The rows as text for a worksheet: the column names, then one line per row
// with its cells (the bar as its marks), the fields separated by tabs and every line ended by "\n".
std::string TableAsTabSeparated(std::span<const TRow> rows, const TFormatSettings& settings);

// The same table as an HTML document with one <table>: the column names as
// its header cells, one <tr> per row.
std::string TableAsHtml(std::span<const TRow> rows, const TFormatSettings& settings);

} // namespace vesk
