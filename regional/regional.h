#pragma once

#include "numtext/formatsettings.h"
#include "numtext/papersize.h"

// What the platform says of the user's regional settings: the separators and
// the paper. The only code of the program below the application that asks the
// platform; each reader has a file for glibc and one for Windows. None of
// them changes global state.

namespace vesk {

// The user's regional separators.
// - Linux: glibc's LC_NUMERIC as setlocale(LC_ALL, "") resolves it (LC_ALL,
//   then LC_NUMERIC, then LANG).
// - Windows: the decimal and digit-grouping symbols of the user's regional
//   settings (GetLocaleInfoEx, LOCALE_SDECIMAL and LOCALE_STHOUSAND).
TFormatSettings ReadRegionalFormatSettings();

// The separators of the named locale ("" for the user's own, as above).
// Linux takes glibc's names ("de_DE.UTF-8"); Windows its own ("de-DE") or the
// same glibc-style names, whose language and region it uses. A locale that
// cannot be loaded gives the defaults "." and ",".
TFormatSettings ReadFormatSettingsOfLocale(const char* localeName);

// The paper of the user's regional settings, A4 where they name none.
// - Linux: glibc's LC_PAPER as setlocale(LC_ALL, "") resolves it (LC_ALL,
//   then LC_PAPER, then LANG): A4 in de_DE, Letter in en_US.
// - Windows: the paper size of the user's locale (GetLocaleInfoEx,
//   LOCALE_IPAPERSIZE).
TPaperSize ReadRegionalPaperSize();

// The paper of the named locale ("" for the user's own), named as for
// ReadFormatSettingsOfLocale; A4 for a locale that cannot be loaded.
TPaperSize ReadPaperSizeOfLocale(const char* localeName);

} // namespace vesk
