// The user's separators as Windows keeps them: the regional settings'
// decimal symbol and digit-grouping symbol.

#include "regional/regional.h"

#include <string>
#include <string_view>

#include <windows.h>

namespace vesk {

namespace {

// One locale value as UTF-16; empty when the locale or the value is unknown,
// with `known` telling the two apart.
std::u16string LocaleValue(const wchar_t* localeName, LCTYPE type, bool& known)
{
    wchar_t buffer[LOCALE_NAME_MAX_LENGTH] = {};
    const int length = GetLocaleInfoEx(localeName, type, buffer, LOCALE_NAME_MAX_LENGTH);
    known = length > 0;
    if (!known)
        return {};
    // The count includes the terminating null.
    return std::u16string(reinterpret_cast<const char16_t*>(buffer), static_cast<std::size_t>(length - 1));
}

// "de_DE.UTF-8" or "de_DE@euro" gives "de-DE"; a Windows name stays as it is.
std::wstring WindowsLocaleName(std::string_view name)
{
    name = name.substr(0, name.find_first_of(".@"));
    std::wstring wide;
    for (const char c : name)
        wide += c == '_' ? L'-' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return wide;
}

} // namespace

TFormatSettings ReadFormatSettingsOfLocale(const char* localeName)
{
    const std::wstring name = WindowsLocaleName(localeName);
    const wchar_t* windowsName = name.empty() ? LOCALE_NAME_USER_DEFAULT : name.c_str();
    bool decimalKnown = false;
    bool groupingKnown = false;
    const std::u16string decimal = LocaleValue(windowsName, LOCALE_SDECIMAL, decimalKnown);
    const std::u16string grouping = LocaleValue(windowsName, LOCALE_STHOUSAND, groupingKnown);
    if (!decimalKnown || !groupingKnown)
        return TFormatSettings{};
    return FormatSettingsFromSymbols(decimal, grouping);
}

} // namespace vesk
