// The user's paper as Windows keeps it: the locale's paper size.

#include "regional/regional.h"

#include <string>
#include <string_view>

#include <windows.h>

namespace vesk {

TPaperSize ReadPaperSizeOfLocale(const char* localeName)
{
    // "de_DE.UTF-8" gives "de-DE"; a Windows name stays as it is.
    std::string_view name = localeName;
    name = name.substr(0, name.find_first_of(".@"));
    std::wstring wide;
    for (const char c : name)
        wide += c == '_' ? L'-' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    DWORD code = 0;
    const int got = GetLocaleInfoEx(wide.empty() ? LOCALE_NAME_USER_DEFAULT : wide.c_str(),
                                    LOCALE_IPAPERSIZE | LOCALE_RETURN_NUMBER,
                                    reinterpret_cast<LPWSTR>(&code), sizeof code / sizeof(wchar_t));
    if (got == 0)
        return TPaperSize{};
    return PaperSizeOfWindowsCode(static_cast<int>(code));
}

} // namespace vesk
