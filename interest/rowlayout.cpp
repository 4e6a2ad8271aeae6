#include "interest/rowlayout.h"

#include "numtext/numtext.h"

namespace vesk {

TRowTexts RowTexts(const TRow& row, const TFormatSettings& settings)
{
    return TRowTexts{
        IntToStr(row.year),
        FloatToStrF(row.interest, TFloatFormat::ffNumber, 8, 2, settings),
        FloatToStrF(row.capital, TFloatFormat::ffNumber, 8, 2, settings),
    };
}

std::string BarText(const TRow& row)
{
    std::string bar;
    bar.reserve(row.marks * kMark.size());
    for (int mark = 0; mark < row.marks; ++mark)
        bar += kMark;
    return bar;
}

void TRowLayout::DrawRow(const TRow& row, const TFormatSettings& settings, const DrawText& draw) const
{
    const TRowPlacement place = Place(row.year);
    const TRowTexts texts = RowTexts(row, settings);
    draw(place.yearX, place.y, texts.year);
    draw(place.interestX, place.y, texts.interest);
    draw(place.capitalX, place.y, texts.capital);
    for (std::int32_t J = 1; J <= row.marks; ++J)
        draw(place.MarkX(J), place.y, kMark);
}

} // namespace vesk
