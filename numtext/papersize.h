#pragma once

namespace vesk {

// A sheet of paper, in millimetres, upright.
struct TPaperSize {
    double width = 210;
    double height = 297;

    friend bool operator==(const TPaperSize&, const TPaperSize&) = default;
};

// The paper that Windows names by its number (DMPAPER_LETTER = 1,
// DMPAPER_A4 = 9, ...); A4 for a number it does not know.
TPaperSize PaperSizeOfWindowsCode(int code);

} // namespace vesk
