// The user's paper: from the locale on Linux and Windows, and Windows'
// paper numbers.

#include <gtest/gtest.h>

#include "numtext/papersize.h"
#include "regional/regional.h"

namespace {

using vesk::TPaperSize;

constexpr TPaperSize kA4{210, 297};

struct PaperCase {
    const char* locale;
    TPaperSize paper;
};

TEST(PaperSize, OfTheLocale)
{
    const PaperCase cases[] = {
#ifdef _WIN32
        // Windows knows Letter to the tenth of a millimetre.
        {"de_DE.UTF-8", kA4},
        {"en_US.UTF-8", {215.9, 279.4}},
        {"en-CA", {215.9, 279.4}},
        {"fr-FR", kA4},
#else
        // glibc keeps whole millimetres: Letter is 216 x 279.
        {"de_DE.UTF-8", kA4},
        {"en_US.UTF-8", {216, 279}},
        {"en_CA.UTF-8", {216, 279}},
        {"fr_FR.UTF-8", kA4},
        {"C", kA4},
        {"xx_NOWHERE.UTF-8", kA4},
#endif
    };
    for (const PaperCase& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(vesk::ReadPaperSizeOfLocale(c.locale), c.paper);
    }
}

TEST(PaperSize, OfWindowsPaperNumbers)
{
    const struct {
        int code;
        TPaperSize paper;
    } cases[] = {
        {1, {215.9, 279.4}}, // Letter
        {5, {215.9, 355.6}}, // Legal
        {8, {297, 420}},     // A3
        {9, kA4},
        {11, {148, 210}},    // A5
        {0, kA4},            // unknown numbers: A4
        {-1, kA4},
        {256, kA4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(vesk::PaperSizeOfWindowsCode(c.code), c.paper);
    }
}

} // namespace
