// The user's separators as glibc keeps them (Linux and other glibc systems).

#include "regional/regional.h"

#include <cstddef>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace vesk {

namespace {

// `symbol` in the locale's character set, as UTF-8. An empty result when it
// cannot be converted.
std::string ToUtf8(const char* symbol, const char* codeset)
{
    if (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0)
        return symbol;
    iconv_t converter = iconv_open("UTF-8", codeset);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return {};
    char in[16] = {};
    std::strncpy(in, symbol, sizeof in - 1);
    char out[64] = {};
    char* inPtr = in;
    std::size_t inLeft = std::strlen(in);
    char* outPtr = out;
    std::size_t outLeft = sizeof out - 1;
    const std::size_t done = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    if (done == static_cast<std::size_t>(-1))
        return {};
    return std::string(out, static_cast<std::size_t>(outPtr - out));
}

} // namespace

TFormatSettings ReadFormatSettingsOfLocale(const char* localeName)
{
    // A locale object of our own: the process's global locale stays as it is.
    locale_t numeric = newlocale(LC_NUMERIC_MASK, localeName, static_cast<locale_t>(nullptr));
    if (numeric == static_cast<locale_t>(nullptr))
        return TFormatSettings{};
    // The symbols are in the character set of that same locale name, which
    // the LC_CTYPE category knows (fr_FR gives its no-break space as 0xA0).
    const std::string name = nl_langinfo_l(_NL_LOCALE_NAME(LC_NUMERIC), numeric);
    if (locale_t withCharset = newlocale(LC_CTYPE_MASK, name.c_str(), numeric))
        numeric = withCharset;
    const char* codeset = nl_langinfo_l(CODESET, numeric);
    const std::string decimal = ToUtf8(nl_langinfo_l(RADIXCHAR, numeric), codeset);
    const std::string grouping = ToUtf8(nl_langinfo_l(THOUSEP, numeric), codeset);
    freelocale(numeric);
    return FormatSettingsFromSymbols(decimal, grouping);
}

} // namespace vesk
