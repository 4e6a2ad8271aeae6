#include "uvesk/textwidths.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Big-endian reads from a font table; nothing outside it is read.
class TTableReader {
public:
    explicit TTableReader(const QByteArray& bytes) : bytes_(bytes) {}

    std::optional<std::uint32_t> U16(std::int64_t at) const
    {
        if (at < 0 || at + 2 > bytes_.size())
            return std::nullopt;
        return (Byte(at) << 8) | Byte(at + 1);
    }
    std::optional<std::uint32_t> U32(std::int64_t at) const
    {
        const auto high = U16(at);
        const auto low = U16(at + 2);
        if (!high || !low)
            return std::nullopt;
        return (*high << 16) | *low;
    }

private:
    std::uint32_t Byte(std::int64_t at) const
    {
        return static_cast<std::uint8_t>(bytes_[static_cast<qsizetype>(at)]);
    }
    const QByteArray& bytes_;
};

bool Holds(const std::vector<std::uint32_t>& glyphs, std::uint32_t first, std::uint32_t last)
{
    return std::any_of(glyphs.begin(), glyphs.end(),
                       [&](std::uint32_t glyph) { return first <= glyph && glyph <= last; });
}

// Whether the coverage table at `at` lists none of `glyphs`; false when it
// cannot be read.
bool CoverageLeavesAlone(const TTableReader& table, std::int64_t at, const std::vector<std::uint32_t>& glyphs)
{
    const auto format = table.U16(at);
    const auto count = table.U16(at + 2);
    if (!format || !count)
        return false;
    for (std::uint32_t i = 0; i < *count; ++i) {
        if (*format == 1) {
            const auto glyph = table.U16(at + 4 + 2 * i);
            if (!glyph || Holds(glyphs, *glyph, *glyph))
                return false;
        } else if (*format == 2) {
            const auto first = table.U16(at + 4 + 6 * i);
            const auto last = table.U16(at + 6 + 6 * i);
            if (!first || !last || Holds(glyphs, *first, *last))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// The kinds of lookup, each with its number in GSUB and in GPOS (0 where
// the table has none of that kind).
struct TLookupKinds {
    std::uint32_t context;
    std::uint32_t chainedContext;
    std::uint32_t extension;
    std::uint32_t last;
};

// Whether the subtable at `at`, of lookup kind `type`, cannot apply to any
// of `glyphs`: the coverage of the glyph it is applied at holds none of
// them. Every kind's subtable has that coverage at offset 2, except the
// contexts of format 3, which list one coverage per glyph of the context
// and start at the first glyph of the input. (A mark attachment is applied
// at the mark; its second coverage, of the glyph the mark attaches to,
// matters only where a mark is.)
bool SubtableLeavesAlone(const TTableReader& table, std::int64_t at, std::uint32_t type,
                         const TLookupKinds& kinds, const std::vector<std::uint32_t>& glyphs, int depth)
{
    const auto format = table.U16(at);
    if (!format || type == 0 || type > kinds.last)
        return false;
    const auto coverageAt = [&](std::int64_t offsetAt) -> std::optional<std::int64_t> {
        const auto offset = table.U16(offsetAt);
        if (!offset)
            return std::nullopt;
        return at + *offset;
    };
    const auto leavesAlone = [&](std::int64_t offsetAt) {
        const auto coverage = coverageAt(offsetAt);
        return coverage && CoverageLeavesAlone(table, *coverage, glyphs);
    };
    if (type == kinds.extension) {
        const auto realType = table.U16(at + 2);
        const auto offset = table.U32(at + 4);
        if (*format != 1 || !realType || !offset || *realType == kinds.extension || depth > 0)
            return false;
        return SubtableLeavesAlone(table, at + *offset, *realType, kinds, glyphs, depth + 1);
    }
    if ((type == kinds.context || type == kinds.chainedContext) && *format == 3) {
        if (type == kinds.context)
            return leavesAlone(at + 6);
        // Chained, format 3: the backtrack coverages come first, then the
        // count of input coverages and the first of them.
        const auto backtrack = table.U16(at + 2);
        return backtrack && leavesAlone(at + 4 + 2 * *backtrack + 2);
    }
    if ((type == kinds.context || type == kinds.chainedContext) && *format > 3)
        return false;
    return leavesAlone(at + 2);
}

// Takes the glyphs of every pair that the kern table at `bytes` kerns, both
// of them among those still `plain`, out of the plain ones. False when the
// table cannot be read.
bool KernTableTakesOut(const QByteArray& bytes, const std::vector<std::uint32_t>& glyphs, std::vector<bool>& plain)
{
    if (bytes.isEmpty())
        return true;
    const TTableReader table(bytes);
    const auto version = table.U16(0);
    const auto count = table.U16(2);
    if (!version || *version != 0 || !count)
        return false;
    const auto plainIndex = [&](std::uint32_t glyph) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            if (glyphs[i] == glyph && plain[i])
                return i;
        }
        return std::nullopt;
    };
    std::int64_t at = 4;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto length = table.U16(at + 2);
        const auto coverage = table.U16(at + 4);
        const auto pairs = table.U16(at + 6);
        if (!length || !coverage || !pairs || (*coverage >> 8) != 0)
            return false;
        for (std::uint32_t pair = 0; pair < *pairs; ++pair) {
            const auto left = table.U16(at + 14 + 6 * pair);
            const auto right = table.U16(at + 16 + 6 * pair);
            if (!left || !right)
                return false;
            const auto first = plainIndex(*left);
            const auto second = plainIndex(*right);
            if (first && second) {
                plain[*first] = false;
                plain[*second] = false;
            }
        }
        at += *length;
    }
    return true;
}

bool LayoutTableLeavesAlone(const QByteArray& bytes, const std::vector<std::uint32_t>& glyphs,
                            const TLookupKinds& kinds)
{
    if (bytes.isEmpty())
        return true;
    const TTableReader table(bytes);
    const auto major = table.U16(0);
    const auto lookupList = table.U16(8);
    if (!major || *major != 1 || !lookupList)
        return false;
    const auto lookups = table.U16(*lookupList);
    if (!lookups)
        return false;
    for (std::uint32_t i = 0; i < *lookups; ++i) {
        const auto offset = table.U16(*lookupList + 2 + 2 * i);
        if (!offset)
            return false;
        const std::int64_t lookup = *lookupList + *offset;
        const auto type = table.U16(lookup);
        const auto subtables = table.U16(lookup + 4);
        if (!type || !subtables)
            return false;
        for (std::uint32_t s = 0; s < *subtables; ++s) {
            const auto subtable = table.U16(lookup + 6 + 2 * s);
            if (!subtable || !SubtableLeavesAlone(table, lookup + *subtable, *type, kinds, glyphs, 0))
                return false;
        }
    }
    return true;
}

constexpr TLookupKinds kSubstitution{5, 6, 7, 8};
constexpr TLookupKinds kPositioning{7, 8, 9, 9};

// A character a number text is made of that Qt shapes on its own: one
// UTF-16 unit, no mark, no right-to-left or Arabic number class.
bool PlainCharacter(char16_t unit)
{
    const QChar c(unit);
    if (c.isSurrogate() || c.isMark() || c.category() == QChar::Other_Control)
        return false;
    switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirWS:
    case QChar::DirON:
        return c.script() == QChar::Script_Common || c.script() == QChar::Script_Latin;
    default:
        return false;
    }
}

} // namespace

TTextWidths::TTextWidths(const QFont& font, const vesk::TFormatSettings& settings) : font_(font)
{
    characters_.fill(0);
    QString characters = QStringLiteral("0123456789-");
    for (const std::string* separator : {&settings.DecimalSeparator, &settings.ThousandSeparator}) {
        const QString text = QString::fromStdString(*separator);
        if (text.size() > 1)
            return;
        characters += text;
    }
    if (font.letterSpacing() != 0 || font.wordSpacing() != 0)
        return;
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid() || !raw.fontTable("morx").isEmpty() || !raw.fontTable("mort").isEmpty() ||
        !raw.fontTable("kerx").isEmpty())
        return;
    const QList<quint32> indexes = raw.glyphIndexesForString(characters);
    if (indexes.size() != characters.size())
        return;
    // A character is added where it has a glyph of its own that no lookup
    // of the font applies at and that no pair of the kern table kerns
    // with another added one.
    const QByteArray substitution = raw.fontTable("GSUB");
    const QByteArray positioning = raw.fontTable("GPOS");
    const std::vector<std::uint32_t> glyphs(indexes.begin(), indexes.end());
    std::vector<bool> plain(glyphs.size());
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const std::vector<std::uint32_t> glyph{glyphs[i]};
        plain[i] = glyphs[i] != 0 && PlainCharacter(characters[static_cast<qsizetype>(i)].unicode()) &&
                   LayoutTableLeavesAlone(substitution, glyph, kSubstitution) &&
                   LayoutTableLeavesAlone(positioning, glyph, kPositioning);
    }
    if (!KernTableTakesOut(raw.fontTable("kern"), glyphs, plain))
        return;
    // Each character's advance as Qt shapes it alone, in 1/64 pixel.
    const QFontMetricsF metrics(font);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        if (!plain[i])
            continue;
        const QChar c = characters[static_cast<qsizetype>(i)];
        const double advance = metrics.horizontalAdvance(QString(c)) * 64.0;
        if (advance != std::floor(advance) || advance < 0 || advance > 1 << 24) {
            plain[i] = false;
            continue;
        }
        advances_[i] = static_cast<std::int32_t>(advance);
        characters_[i] = c.unicode();
    }
    // Without every digit nothing is added.
    added_ = std::all_of(plain.begin(), plain.begin() + 10, [](bool p) { return p; });
    separatorsAdded_ = added_ && std::all_of(plain.begin() + 11, plain.end(), [](bool p) { return p; });
}

int TTextWidths::Width(const QString& text) const
{
    if (added_) {
        std::int64_t sum = 0;
        bool known = true;
        for (const QChar c : text) {
            // Digits first, then the minus sign and the separators; a
            // character that is not added has no entry.
            const char16_t unit = c.unicode();
            if (unit >= u'0' && unit <= u'9') {
                sum += advances_[unit - u'0'];
                continue;
            }
            const auto found = unit == 0 ? characters_.end()
                                         : std::find(characters_.begin() + 10, characters_.end(), unit);
            if (found == characters_.end()) {
                known = false;
                break;
            }
            sum += advances_[static_cast<std::size_t>(found - characters_.begin())];
        }
        // Rounded once, as Qt rounds the sum of a text's advances.
        if (known)
            return static_cast<int>((sum + 32) >> 6);
    }
    return QFontMetrics(font_).horizontalAdvance(text);
}
