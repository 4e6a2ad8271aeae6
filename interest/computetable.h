#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "numtext/formatsettings.h"

namespace vesk {

// Receives one text drawing: the top-left corner of its text box, in pixels
// from the top-left corner of the window's client area, and the text.
using DrawText = std::function<void(std::int32_t x, std::int32_t y, std::string_view text)>;

// Where the texts of a row stand.
inline constexpr std::int32_t kYearX = 50;
inline constexpr std::int32_t kInterestX = 100;
inline constexpr std::int32_t kCapitalX = 150;
constexpr std::int32_t MarkX(std::int32_t J) { return 200 + 10 * J; }
constexpr std::int32_t RowY(std::int32_t I) { return 20 * I + 150; }

// Reads principal, rate in percent and term in years from their field texts
// and compounds the capital year by year in single precision. Each row's
// texts go to `draw` as soon as they are ready, on y = 20 * year + 150: the
// year at x 50, the interest at 100, the capital at 150, then one "#" per
// mark from x 210 on, 10 pixels apart. A bar has 20 marks for a capital equal
// to the principal and one more per further 5 %, at most 255 and at least 0.
//
// Raises the conversion and arithmetic errors, the first failing field in
// the order principal, rate, term; a term outside 0 to 255 is refused with
// EConvertError "\"300\" is not a term from 0 to 255 years". A year whose
// arithmetic fails draws nothing; the rows drawn before an error stand.
void ComputeTable(std::string_view principalText, std::string_view rateText,
                  std::string_view termText, const TFormatSettings& settings,
                  const DrawText& draw);

} // namespace vesk
