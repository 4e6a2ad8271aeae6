// The user's paper as glibc keeps it: LC_PAPER's height and width.

#include "regional/regional.h"

#include <cstdint>
#include <langinfo.h>
#include <locale.h>

namespace vesk {

TPaperSize ReadPaperSizeOfLocale(const char* localeName)
{
    // A locale object of our own: the process's global locale stays as it is.
    locale_t paper = newlocale(LC_PAPER_MASK, localeName, static_cast<locale_t>(nullptr));
    if (paper == static_cast<locale_t>(nullptr))
        return TPaperSize{};
    // Both are whole millimetres, handed out in the place of a string.
    const auto millimetres = [paper](nl_item item) {
        return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(nl_langinfo_l(item, paper)));
    };
    const unsigned width = millimetres(_NL_PAPER_WIDTH);
    const unsigned height = millimetres(_NL_PAPER_HEIGHT);
    freelocale(paper);
    if (width == 0 || height == 0)
        return TPaperSize{};
    return TPaperSize{static_cast<double>(width), static_cast<double>(height)};
}

} // namespace vesk
