/*
 * Cuts each locale symbol down to one whole UTF-8 character and puts it over the default in
 * TFormatSettings. The UTF-16 overload converts its symbols and hands them to the UTF-8 one. That
 * one relies on FirstCharacterLength both to find where to cut and to detect malformed bytes,
 * where a length of 0 assigns nothing.
 */
#include "numtext/formatsettings.h"

#include <cstddef>

#include "numtext/utf16.h"

namespace vesk {

std::size_t FirstCharacterLength(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    unsigned char low = 0x80; // allowed range of the second byte
    unsigned char high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        if (lead == 0xF4)
            high = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Only the second byte has a narrowed range: E0 9F BF stops here because 9F is below A0.
        const unsigned char min = i == 1 ? low : 0x80;
        const unsigned char max = i == 1 ? high : 0xBF;
        if (byte < min || byte > max)
            return 0;
    }
    return length;
}

TFormatSettings FormatSettingsFromSymbols(std::string_view decimalSymbol,
                                          std::string_view groupingSymbol)
{
    TFormatSettings settings;
    if (const std::size_t length = FirstCharacterLength(decimalSymbol))
        settings.DecimalSeparator = decimalSymbol.substr(0, length);
    // Tested before the length, since FirstCharacterLength gives 0 for an empty symbol and a
    // malformed one alike, and only the empty one clears the default.
    if (groupingSymbol.empty())
        settings.ThousandSeparator.clear();
    else if (const std::size_t length = FirstCharacterLength(groupingSymbol))
        settings.ThousandSeparator = groupingSymbol.substr(0, length);
    return settings;
}

TFormatSettings FormatSettingsFromSymbols(std::u16string_view decimalSymbol,
                                          std::u16string_view groupingSymbol)
{
    // The converted strings live until the call returns and the settings hold copies, so no view
    // outlives its text.
    return FormatSettingsFromSymbols(Utf16ToUtf8(decimalSymbol), Utf16ToUtf8(groupingSymbol));
}

} // namespace vesk
