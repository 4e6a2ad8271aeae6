#pragma once

namespace vesk {

// A sheet of paper, in millimetres, upright.
struct TPaperSize {
    double width = 210;
    double height = 297;

    friend bool operator==(const TPaperSize&, const TPaperSize&) = default;
};

// The paper of the user's regional settings, A4 where they name none.
// Changes no global state.
// - Linux: glibc's LC_PAPER as setlocale(LC_ALL, "") resolves it (LC_ALL,
//   then LC_PAPER, then LANG): A4 in de_DE, Letter in en_US.
// - Windows: the paper size of the user's locale (GetLocaleInfoEx,
//   LOCALE_IPAPERSIZE).
TPaperSize ReadRegionalPaperSize();

// The paper of the named locale ("" for the user's own), named as for
// ReadFormatSettingsOfLocale; A4 for a locale that cannot be loaded.
TPaperSize ReadPaperSizeOfLocale(const char* localeName);

// The paper that Windows names by its number (DMPAPER_LETTER = 1,
// DMPAPER_A4 = 9, ...); A4 for a number it does not know.
TPaperSize PaperSizeOfWindowsCode(int code);

} // namespace vesk
