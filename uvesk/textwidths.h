#pragma once

#include <QFont>
#include <QString>

#include <array>
#include <cstdint>

#include "numtext/formatsettings.h"

// The widths of the table's number texts in one font: each exactly what
// QFontMetrics::horizontalAdvance gives, the width of the text's box.
//
// A number text holds only digits, the minus sign and the two separators.
// Where the font gives each character of a text a glyph of its own, and no
// substitution, kerning or other positioning of the font is applied at any
// of those glyphs (no lookup of its GSUB or GPOS table covers them, no pair
// of its kern table holds two of them), Qt shapes the text as its glyphs one
// after the other: its width is the sum of the glyphs' advances, rounded
// once. Such widths are added from advances measured once per character,
// which costs a few additions a text instead of a shaping run. Every other
// text is measured: in a font that kerns digits, lacks a separator, or whose
// tables cannot be read, all of them; where only the minus sign is kerned
// (with letters, say), those with a minus sign.
class TTextWidths {
public:
    // Widths in the application font, each text measured.
    TTextWidths() = default;
    TTextWidths(const QFont& font, const vesk::TFormatSettings& settings);

    // The width of `text`, one of the table's number texts.
    int Width(const QString& text) const;

    // Whether texts of digits are added from the characters' advances, and
    // texts with separators too.
    bool Added() const { return added_; }
    bool SeparatorsAdded() const { return separatorsAdded_; }

private:
    QFont font_;
    bool added_ = false;
    bool separatorsAdded_ = false;
    // For "0" to "9", "-" and the separators: the character where it is
    // added (0 where not) and its advance in 1/64 pixel.
    std::array<std::int32_t, 13> advances_{};
    std::array<char16_t, 13> characters_{};
};
