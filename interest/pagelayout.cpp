#include "interest/pagelayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "interest/tabletext.h"

namespace vesk {

namespace {

// The distances of a page, in body lines: from one line of text to the
// next, and the space above the field texts, above the column names and
// above the foot.
constexpr double kLinePitch = 1.3;
constexpr double kHeadingPitch = 1.2;
constexpr double kBlock = 0.5;
// The rule below the column names: its distance from them and its thickness.
constexpr double kRuleGap = 0.12;
constexpr double kRule = 0.06;
// From the top of the column names to the top of the first row.
constexpr double kNamesToFirstRow = 1.5;
// A bar within its line.
constexpr double kBarInset = 0.2;
constexpr double kBarHeight = 0.6;

// A piece of a flowing line and the room left before it when it follows
// another on the same line.
struct TFlowPiece {
    std::string text;
    double spaceBefore = 0;
};

std::size_t CharacterLength(std::string_view text)
{
    // A byte that starts no valid character is taken alone.
    return std::max<std::size_t>(1, FirstCharacterLength(text));
}

// Places `pieces` from the left edge at `y` onwards, wrapping to the next
// line, `pitch` further down, where a piece would reach past the right edge,
// and breaking a piece wider than a whole line between its characters.
// Returns the top of the line after the last one.
double Flow(const std::vector<TFlowPiece>& pieces, TPageFont font, double lineHeight, double pitch,
            double y, const TPageMetrics& metrics, std::vector<TPageText>& out)
{
    double x = 0;
    const auto place = [&](std::string text, double width) {
        out.push_back(TPageText{font, x, y, width, lineHeight, std::move(text)});
        x += width;
    };
    for (const TFlowPiece& piece : pieces) {
        if (piece.text.empty())
            continue;
        const double width = metrics.measure(font, piece.text);
        if (x > 0 && x + piece.spaceBefore + width > metrics.width) {
            x = 0;
            y += pitch;
        } else if (x > 0) {
            x += piece.spaceBefore;
        }
        if (width <= metrics.width - x) {
            place(piece.text, width);
            continue;
        }
        // Wider than a line: as many characters on each line as fit, and
        // at least one.
        std::string_view rest = piece.text;
        while (!rest.empty()) {
            std::size_t length = CharacterLength(rest);
            double chunkWidth = metrics.measure(font, rest.substr(0, length));
            while (length < rest.size()) {
                const std::size_t next = length + CharacterLength(rest.substr(length));
                const double nextWidth = metrics.measure(font, rest.substr(0, next));
                if (nextWidth > metrics.width)
                    break;
                length = next;
                chunkWidth = nextWidth;
            }
            place(std::string(rest.substr(0, length)), chunkWidth);
            rest.remove_prefix(length);
            if (!rest.empty()) {
                x = 0;
                y += pitch;
            }
        }
    }
    return y + pitch;
}

std::vector<TFlowPiece> Words(std::string_view text, double space)
{
    std::vector<TFlowPiece> words;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(' '), text.size());
        words.push_back(TFlowPiece{std::string(text.substr(0, end)), space});
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return words;
}

} // namespace

std::string PageFoot(std::size_t number, std::size_t count)
{
    return "Seite " + std::to_string(number) + " von " + std::to_string(count);
}

TPagedTable LayOutPages(const TTableSheet& sheet, const TPageMetrics& metrics)
{
    const double line = metrics.bodyLineHeight;
    const double pitch = line * kLinePitch;
    const auto bodyWidth = [&](std::string_view text) { return metrics.measure(TPageFont::Body, text); };
    const double space = bodyWidth(" ");
    const double gap = 2 * space;

    // What every page shows above the rows: the heading, the field texts,
    // the column names and the rule below them.
    TPage top;
    double y = Flow(Words(sheet.heading, metrics.measure(TPageFont::Heading, " ")), TPageFont::Heading,
                    metrics.headingLineHeight, metrics.headingLineHeight * kHeadingPitch, 0, metrics,
                    top.texts);
    // From the top of the line after the heading to half a body line below it.
    y += metrics.headingLineHeight * (1 - kHeadingPitch) + line * kBlock;
    std::vector<TFlowPiece> fieldLine;
    for (std::size_t i = 0; i < sheet.labels.size(); ++i) {
        fieldLine.push_back(TFlowPiece{sheet.labels[i], 3 * space});
        fieldLine.push_back(TFlowPiece{sheet.fields[i], space});
    }
    y = Flow(fieldLine, TPageFont::Body, line, pitch, y, metrics, top.texts);
    y += line * kBlock;
    const double namesY = y;

    // The columns: the number columns right-aligned, each as wide as its
    // widest text or name, then the bar column to the right edge.
    std::vector<TRowTexts> rowTexts;
    rowTexts.reserve(sheet.rows.size());
    using TColumnWidths = std::array<double, kNumberColumns>;
    TColumnWidths columnWidth{};
    for (std::size_t c = 0; c < columnWidth.size(); ++c)
        columnWidth[c] = bodyWidth(kColumns[c].name);
    std::vector<TColumnWidths> measured;
    measured.reserve(sheet.rows.size());
    std::uint8_t longestBar = 0;
    for (const TRow& row : sheet.rows) {
        const TRowTexts& texts = rowTexts.emplace_back(RowTexts(row, sheet.settings));
        TColumnWidths& widths = measured.emplace_back();
        for (std::size_t c = 0; c < columnWidth.size(); ++c) {
            widths[c] = bodyWidth(texts[c]);
            columnWidth[c] = std::max(columnWidth[c], widths[c]);
        }
        longestBar = std::max(longestBar, row.marks);
    }
    TColumnWidths columnRight{};
    double x = 0;
    for (std::size_t c = 0; c < columnRight.size(); ++c) {
        x += (c == 0 ? 0 : gap) + columnWidth[c];
        columnRight[c] = x;
    }
    const double barX = x + gap;
    const double barWidth = metrics.width - barX;

    for (std::size_t c = 0; c < columnRight.size(); ++c) {
        const double width = bodyWidth(kColumns[c].name);
        top.texts.push_back(
            TPageText{TPageFont::Body, columnRight[c] - width, namesY, width, line, std::string(kColumns[c].name)});
    }
    const std::string_view barName = kColumns[kBarColumn].name;
    const double barNameWidth = bodyWidth(barName);
    top.texts.push_back(TPageText{TPageFont::Body, barX, namesY, barNameWidth, line, std::string(barName)});
    top.boxes.push_back(TPageBox{0, namesY + line * (1 + kRuleGap), metrics.width, line * kRule});

    // The rows between the rule and the foot.
    const double firstRowY = namesY + line * kNamesToFirstRow;
    const double footY = metrics.height - line;
    const double rowsEnd = footY - line * kBlock;
    TPagedTable table;
    table.rowsPerPage = rowsEnd - firstRowY >= line
                            ? static_cast<std::size_t>(std::floor((rowsEnd - firstRowY - line) / pitch)) + 1
                            : 0;
    table.fits = table.rowsPerPage > 0 && barNameWidth <= barWidth;
    const std::size_t perPage = std::max<std::size_t>(1, table.rowsPerPage);
    const std::size_t count = std::max<std::size_t>(1, (sheet.rows.size() + perPage - 1) / perPage);

    // The last page's foot is the widest: its number has the most digits.
    if (bodyWidth(PageFoot(count, count)) > metrics.width)
        table.fits = false;
    if (!table.fits)
        return table;
    table.pages.reserve(count);
    for (std::size_t p = 0; p < count; ++p) {
        TPage& page = table.pages.emplace_back(top);
        const std::size_t first = p * perPage;
        const std::size_t end = std::min(sheet.rows.size(), first + perPage);
        for (std::size_t r = first; r < end; ++r) {
            const double rowY = firstRowY + pitch * static_cast<double>(r - first);
            for (std::size_t c = 0; c < kNumberColumns; ++c) {
                const double width = measured[r][c];
                page.texts.push_back(TPageText{TPageFont::Body, columnRight[c] - width, rowY, width, line, rowTexts[r][c]});
            }
            if (const std::uint8_t marks = sheet.rows[r].marks; marks > 0 && barWidth > 0) {
                page.boxes.push_back(TPageBox{barX, rowY + line * kBarInset,
                                              barWidth * marks / longestBar, line * kBarHeight});
            }
        }
        std::string foot = PageFoot(p + 1, count);
        const double footWidth = bodyWidth(foot);
        page.texts.push_back(
            TPageText{TPageFont::Body, (metrics.width - footWidth) / 2, footY, footWidth, line, std::move(foot)});
    }
    return table;
}

} // namespace vesk
