/*
 * Pins the exact text of the result table as tab-separated lines, as an HTML page and as the cells
 * of a row, mostly from two shared rows with varying separators.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "interest/computetable.h"
#include "interest/tabletext.h"
#include "numtext/formatsettings.h"

namespace {

const std::vector<vesk::TRow> kRows = {
    {1, 40.0f, 1040.0f, 3},
    {2, -0.625f, 1234567.875f, 0},
};

TEST(TableText, TabSeparatedHasTheHeaderAndTheShownTexts)
{
    EXPECT_EQ(vesk::TableAsTabSeparated(kRows, {",", "."}),
              "Jahr\tZinsen\tKapital\tBalken\n"
              "1\t40,00\t1.040,00\t###\n"
              "2\t-0,63\t1.234.567,88\t\n");
    // Without rows the header line still has to be there.
    EXPECT_EQ(vesk::TableAsTabSeparated({}, {",", "."}), "Jahr\tZinsen\tKapital\tBalken\n");
}

TEST(TableText, HtmlIsOneTableWithEscapedTexts)
{
    EXPECT_EQ(vesk::TableAsHtml(kRows, {".", ","}),
              "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n<table>\n"
              "<tr><th>Jahr</th><th>Zinsen</th><th>Kapital</th><th>Balken</th></tr>\n"
              "<tr><td>1</td><td>40.00</td><td>1,040.00</td><td>###</td></tr>\n"
              "<tr><td>2</td><td>-0.63</td><td>1,234,567.88</td><td></td></tr>\n"
              "</table>\n</body></html>\n");
    // Separators are the user's and may be markup characters.
    const std::string html = vesk::TableAsHtml(kRows, {"&", "<"});
    // The ampersand has to be escaped before or together with the less-than sign; done afterwards,
    // it would also hit the ampersand of the escape just written.
    EXPECT_NE(html.find("<td>1&lt;040&amp;00</td>"), std::string::npos) << html;
}

// The four cells of a row, with the bar as its marks or as their number; a
// bar of 255 marks (the most) and one of none.
TEST(TableText, RowCellsWriteTheBarEitherWay)
{
    using Cells = vesk::TRowCells;
    const vesk::TFormatSettings german{",", "."};
    EXPECT_EQ(vesk::RowCells(kRows[0], german), (Cells{"1", "40,00", "1.040,00", "###"}));
    EXPECT_EQ(vesk::RowCells(kRows[0], german, vesk::TBarCell::Count), (Cells{"1", "40,00", "1.040,00", "3"}));
    EXPECT_EQ(vesk::RowCells(kRows[1], german, vesk::TBarCell::Count)[3], "0");
    EXPECT_EQ(vesk::RowCells(kRows[1], german)[3], "");
    const vesk::TRow longest{7, 1.0f, 2.0f, 255};
    EXPECT_EQ(vesk::RowCells(longest, german, vesk::TBarCell::Count)[3], "255");
    EXPECT_EQ(vesk::RowCells(longest, german)[3], std::string(255, '#'));
}

} // namespace
