#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "numtext/formatsettings.h"

namespace vesk {

// Receives one text drawing: the top-left corner of its text box, in pixels
// from the top-left corner of the window's client area, and the text.
using DrawText = std::function<void(std::int32_t x, std::int32_t y, std::string_view text)>;

// Reads principal, rate in percent and term in years from their field texts
// and compounds the capital year by year in single precision. Each row's
// texts go to `draw` as soon as they are ready: year, interest, capital,
// then one "#" per mark. Raises the conversion and arithmetic errors; the
// drawings made before an error stand.
void ComputeTable(std::string_view principalText, std::string_view rateText,
                  std::string_view termText, const TFormatSettings& settings,
                  const DrawText& draw);

} // namespace vesk
