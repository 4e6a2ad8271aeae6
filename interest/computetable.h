#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "numtext/formatsettings.h"

namespace vesk {

// One year of the table, as computed: the single-precision values and the
// number of marks in the year's bar.
struct TRow {
    std::uint8_t year = 0;   // I, from 1
    float interest = 0.0f;   // Z, earned in this year
    float capital = 0.0f;    // K, at the end of this year
    std::uint8_t marks = 0;  // ANZAHL, 0 to 255

    friend bool operator==(const TRow&, const TRow&) = default;
};

// Receives the rows of a table, one call per year, in order.
using RowSink = std::function<void(const TRow& row)>;

// One year of the table from the capital `capital` at the year's start, the
// rate in percent and the principal: the interest (capital * rate) / 100,
// the capital at the year's end, and the bar for that capital, each step one
// checked single-precision operation. Raises EOverflow, EInvalidOp or
// EDivByZero where a step fails, the first failing step first; a failing
// year gives no row.
TRow ComputeYear(std::uint8_t year, float capital, float rate, float principal);

// Reads principal, rate in percent and term in years from their field texts
// and compounds the capital year by year in single precision. Each year's row
// goes to `sink` as soon as it is computed. A bar has 20 marks for a capital
// equal to the principal and one more per further 5 %, at most 255 and at
// least 0.
//
// Raises the conversion and arithmetic errors, the first failing field in
// the order principal, rate, term; a term outside 0 to 255 is refused with
// EConvertError "\"300\" is not a term from 0 to 255 years". A year whose
// arithmetic fails hands out no row; the rows handed out before an error
// stand.
void ComputeTable(std::string_view principalText, std::string_view rateText,
                  std::string_view termText, const TFormatSettings& settings,
                  const RowSink& sink);

} // namespace vesk
