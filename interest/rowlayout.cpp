/*
 * Turns one table row into positioned text drawings, pairing the strings from RowTexts with the
 * coordinates from Place.
 */
#include "interest/rowlayout.h"

namespace vesk {

void TRowLayout::DrawRow(const TRow& row, const TFormatSettings& settings, const DrawText& draw) const
{
    const TRowPlacement place = Place(row.year);
    const TRowTexts texts = RowTexts(row, settings);
    for (std::size_t c = 0; c < texts.size(); ++c)
        draw(place.x[c], place.y, texts[c]);
    // A row with zero marks draws no bar.
    for (std::int32_t J = 1; J <= row.marks; ++J)
        draw(place.MarkX(J), place.y, kMark);
}

} // namespace vesk
