#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interest/computetable.h"
#include "numtext/formatsettings.h"

namespace vesk {

// The table of one press as it goes onto paper: the heading, the three
// field texts of the press after their labels, and its rows.
struct TTableSheet {
    std::string heading;
    std::array<std::string, 3> labels;
    std::array<std::string, 3> fields;
    std::span<const TRow> rows;
    TFormatSettings settings;
};

// The two fonts of a page: the heading's, and the body's for everything else.
enum class TPageFont { Heading, Body };

// A text on a page: the top-left corner of its box, the box's size (the
// text's advance width by its font's line height), the font and the text.
struct TPageText {
    TPageFont font = TPageFont::Body;
    double X = 0;
    double Y = 0;
    double width = 0;
    double height = 0;
    std::string Text;
};

// A filled rectangle on a page: a row's bar, or the rule below the column
// names.
struct TPageBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

struct TPage {
    std::vector<TPageText> texts;
    std::vector<TPageBox> boxes;
};

// The measures of the paper and the fonts, in the device's units: the area
// that may be printed on (its top-left corner is (0, 0)), each font's line
// height, and the width of a text in a font.
struct TPageMetrics {
    double width = 0;
    double height = 0;
    double headingLineHeight = 0;
    double bodyLineHeight = 0;
    std::function<double(TPageFont, std::string_view)> measure;
};

struct TPagedTable {
    std::vector<TPage> pages;
    std::size_t rowsPerPage = 0;
    // False when the paper is too small for the table in these fonts: the
    // columns leave no room for the bar column's name, not even one row
    // fits between the column names and the foot, or a foot is wider than
    // the page. Then there are no pages, so that nothing is ever placed past
    // the printable area; the caller tries smaller fonts or other paper.
    bool fits = true;
};

// The foot of page `number` of `count`: "Seite 2 von 5".
std::string PageFoot(std::size_t number, std::size_t count);

// The pages of a table. Every page starts with the heading, the line of
// field texts (wrapped where the page is too narrow for it) and the column
// names of kColumnNames above a rule, and ends with its foot, centred. The
// year, interest and capital stand right-aligned in columns as wide as
// their widest text or name, two spaces apart; the bar column takes the rest
// of the width, and each row's bar is a solid box as long as its share of
// the press's longest bar, which fills the column. Every row of the sheet is
// on a page, in order; no text or box reaches past the printable area or
// onto another. No pages where the table does not fit (fits is false).
TPagedTable LayOutPages(const TTableSheet& sheet, const TPageMetrics& metrics);

} // namespace vesk
