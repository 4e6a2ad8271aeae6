#include "interest/computetable.h"

#include <algorithm>

#include "errors/errortext.h"
#include "errors/exceptions.h"
#include "interest/checkedfloat.h"
#include "numtext/numtext.h"

namespace vesk {

namespace {

constexpr float kPercentDivisor = 100.0f;
constexpr float kMarksForPrincipal = 20.0f;

constexpr std::int32_t kLongestTerm = 255;
constexpr std::int64_t kLongestBar = 255;

// The term counts whole years from 0 to 255; any other number would wrap in
// the year counter and show a wrong table, so it is refused before any row.
std::uint8_t TermFromText(std::string_view termText)
{
    const std::int32_t term = StrToInt(termText);
    if (term < 0 || term > kLongestTerm) {
        throw EConvertError(QuotedTextMessage(termText, " is not a term from 0 to 255 years"));
    }
    return static_cast<std::uint8_t>(term);
}

// The bar value truncated toward zero; a bar longer than 255 marks is cut at
// 255, a negative one draws no marks.
std::uint8_t MarkCount(float barValue)
{
    const std::int64_t truncated = TruncToInt64(barValue);
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(truncated, 0, kLongestBar));
}

} // namespace

TRow ComputeYear(std::uint8_t year, float capital, float rate, float principal)
{
    const float Z = CheckedDiv(CheckedMul(capital, rate), kPercentDivisor);
    const float K = CheckedAdd(capital, Z);
    const std::uint8_t ANZAHL = MarkCount(CheckedMul(CheckedDiv(K, principal), kMarksForPrincipal));
    return TRow{year, Z, K, ANZAHL};
}

void ComputeTable(std::string_view principalText, std::string_view rateText,
                  std::string_view termText, const TFormatSettings& settings,
                  const RowSink& sink)
{
    // Principal, rate and term, in that order: the first that fails ends the
    // press, and a principal too large for a single is reported before the
    // rate text is read.
    const float GK = NarrowToSingle(StrToFloat(principalText, settings));
    const float ZS = NarrowToSingle(StrToFloat(rateText, settings));
    const std::uint8_t LZ = TermFromText(termText);

    float K = GK;

    // One row per year. Everything that can fail comes before the row is
    // handed out, so a failing year leaves no row of its own.
    for (std::int32_t I = 1; I <= LZ; ++I) {
        const TRow row = ComputeYear(static_cast<std::uint8_t>(I), K, ZS, GK);
        K = row.capital;
        sink(row);
    }
}

} // namespace vesk
