/*
 * Turns table rows into strings for display and export. RowTexts formats the numbers, RowCells
 * appends the bar to them, and the two table functions join those cells with tabs or wrap them in
 * markup. Headings and cells both follow the order of kColumns, so they line up. No state is kept
 * between calls.
 */
#include "interest/tabletext.h"

#include "numtext/numtext.h"

#include <algorithm>
#include <utility>

namespace vesk {

namespace {

// Separators come from the regional settings and may be any character.
void AppendEscaped(std::string& html, std::string_view text)
{
    // Each input character is looked at once, so the "&" of an entity just written is not escaped
    // again.
    for (const char c : text) {
        switch (c) {
        case '&': html += "&amp;"; break;
        case '<': html += "&lt;"; break;
        case '>': html += "&gt;"; break;
        case '"': html += "&quot;"; break;
        default: html += c; break;
        }
    }
}

// Only the text is escaped; the tag is written as it stands, so it must be a plain element name.
void AppendCell(std::string& html, std::string_view tag, std::string_view text)
{
    html += '<';
    html += tag;
    html += '>';
    AppendEscaped(html, text);
    html += "</";
    html += tag;
    html += '>';
}

} // namespace

TRowTexts RowTexts(const TRow& row, const TFormatSettings& settings)
{
    TRowTexts texts;
    for (std::size_t c = 0; c < texts.size(); ++c) {
        switch (kColumns[c].shows) {
        case TRowValue::Year: texts[c] = IntToStr(row.year); break;
        // FloatToStrF throws for any format but ffNumber with 2 decimals; the 8 has no effect
        // there. With "." and "," as separators, 1234.5 becomes "1.234,50".
        case TRowValue::Interest: texts[c] = FloatToStrF(row.interest, TFloatFormat::ffNumber, 8, 2, settings); break;
        case TRowValue::Capital: texts[c] = FloatToStrF(row.capital, TFloatFormat::ffNumber, 8, 2, settings); break;
        case TRowValue::Marks: break;
        }
    }
    return texts;
}

std::string BarText(const TRow& row)
{
    std::string bar;
    bar.reserve(row.marks * kMark.size());
    for (int mark = 0; mark < row.marks; ++mark)
        bar += kMark;
    return bar;
}

TRowCells RowCells(const TRow& row, const TFormatSettings& settings, TBarCell bar)
{
    TRowTexts texts = RowTexts(row, settings);
    TRowCells cells;
    // Fills every cell but the last, which is the bar's.
    std::move(texts.begin(), texts.end(), cells.begin());
    cells[kBarColumn] = bar == TBarCell::Marks ? BarText(row) : IntToStr(row.marks);
    return cells;
}

std::string TableAsTabSeparated(std::span<const TRow> rows, const TFormatSettings& settings)
{
    std::string text;
    for (std::size_t column = 0; column < kColumnNames.size(); ++column) {
        text += column == 0 ? "" : "\t";
        text += kColumnNames[column];
    }
    text += '\n';
    for (const TRow& row : rows) {
        for (const std::string& cell : RowCells(row, settings)) {
            text += cell;
            text += '\t';
        }
        // Every cell left a tab behind it, so the row's last tab becomes the line end.
        text.back() = '\n';
    }
    return text;
}

std::string TableAsHtml(std::span<const TRow> rows, const TFormatSettings& settings)
{
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n<table>\n<tr>";
    for (const std::string_view name : kColumnNames)
        AppendCell(html, "th", name);
    html += "</tr>\n";
    for (const TRow& row : rows) {
        html += "<tr>";
        for (const std::string& cell : RowCells(row, settings))
            AppendCell(html, "td", cell);
        html += "</tr>\n";
    }
    html += "</table>\n</body></html>\n";
    return html;
}

} // namespace vesk
