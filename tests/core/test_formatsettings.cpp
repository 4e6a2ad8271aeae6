/*
 * Checks where the decimal and thousand separators come from, in three layers: from two given
 * symbols, from a named locale, and from the user's environment. The symbol tests run the same
 * rules over UTF-8 and UTF-16 input, and the results are always compared as UTF-8. A point and a
 * comma are the defaults that stand in for unusable input at each layer. The environment tests
 * change process-wide variables and therefore run in child processes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "numtext/formatsettings.h"
#include "regional/regional.h"

namespace {

using vesk::FormatSettingsFromSymbols;
using vesk::ReadFormatSettingsOfLocale;
using vesk::ReadRegionalFormatSettings;
using vesk::TFormatSettings;

struct SymbolCase {
    const char* name;
    std::string decimalSymbol;
    std::string groupingSymbol;
    const char* decimal;
    const char* thousand;
};

void PrintTo(const SymbolCase& c, std::ostream* os) { *os << c.name; }

class FormatSettingsFromSymbolsTest : public testing::TestWithParam<SymbolCase> {};

// The decimal symbol is the first argument and the grouping symbol the second. Both are plain
// strings, so swapping them would compile and show up only in the compared texts.
TEST_P(FormatSettingsFromSymbolsTest, TakesTheFirstWholeCharacter)
{
    const SymbolCase& c = GetParam();
    const TFormatSettings settings = FormatSettingsFromSymbols(c.decimalSymbol, c.groupingSymbol);
    EXPECT_EQ(settings.DecimalSeparator, c.decimal);
    EXPECT_EQ(settings.ThousandSeparator, c.thousand);
}

// Empty and malformed symbols are treated differently. An empty grouping symbol means no grouping,
// while a malformed one gives the default comma; for the decimal symbol both end in a point. Each
// symbol is judged on its own: "\xED\xA0\x80" with "." gives "." twice, as only the decimal symbol
// is replaced. "\xE2\x80" begins a three-byte character but lacks its last byte, so none of it is
// used.
INSTANTIATE_TEST_SUITE_P(Symbols, FormatSettingsFromSymbolsTest, testing::Values(
    SymbolCase{"German", ",", ".", ",", "."},
    SymbolCase{"English", ".", ",", ".", ","},
    SymbolCase{"FrenchNarrowNoBreakSpace", ",", "\u202F", ",", "\u202F"},
    SymbolCase{"SwissApostrophe", ".", "\u2019", ".", "\u2019"},
    SymbolCase{"ArabicTwoByteSymbols", "\u066B", "\u066C", "\u066B", "\u066C"},
    SymbolCase{"FourByteCharacter", "\U0001F4B6", "\U0001F4B7", "\U0001F4B6", "\U0001F4B7"},
    SymbolCase{"Equal", ",", ",", ",", ","},
    SymbolCase{"EmptyDecimalFallsBackToPoint", "", ".", ".", "."},
    SymbolCase{"EmptyGroupingMeansNone", ".", "", ".", ""},
    SymbolCase{"LongerSymbolsGiveTheirFirstCharacter", "\u066B,", "\u202F\u202F.", "\u066B", "\u202F"},
    SymbolCase{"CutCharacterLeavesTheDefault", "\xD9", "\xE2\x80", ".", ","},
    SymbolCase{"StrayContinuationByteLeavesTheDefault", "\x80", "\xAF", ".", ","},
    SymbolCase{"Latin1ByteLeavesTheDefault", ",", "\xA0", ",", ","},
    SymbolCase{"OverlongFormLeavesTheDefault", "\xC0\xAE", "\xE0\x80\xAE", ".", ","},
    SymbolCase{"SurrogateLeavesTheDefault", "\xED\xA0\x80", ".", ".", "."}),
    [](const auto& info) { return std::string(info.param.name); });

// Windows gives its symbols in UTF-16: the same rules, a lone surrogate
// being no character.
struct WideSymbolCase {
    const char* name;
    // The u16string type is what selects the UTF-16 overload of FormatSettingsFromSymbols; the
    // expected fields stay in UTF-8.
    std::u16string decimalSymbol;
    std::u16string groupingSymbol;
    const char* decimal;
    const char* thousand;
};

void PrintTo(const WideSymbolCase& c, std::ostream* os) { *os << c.name; }

class FormatSettingsFromWideSymbolsTest : public testing::TestWithParam<WideSymbolCase> {};

TEST_P(FormatSettingsFromWideSymbolsTest, TakesTheFirstWholeCharacter)
{
    const WideSymbolCase& c = GetParam();
    const TFormatSettings settings = FormatSettingsFromSymbols(c.decimalSymbol, c.groupingSymbol);
    EXPECT_EQ(settings.DecimalSeparator, c.decimal);
    EXPECT_EQ(settings.ThousandSeparator, c.thousand);
}

INSTANTIATE_TEST_SUITE_P(WideSymbols, FormatSettingsFromWideSymbolsTest, testing::Values(
    WideSymbolCase{"German", u",", u".", ",", "."},
    WideSymbolCase{"FrenchNoBreakSpace", u",", u"\u00A0", ",", "\u00A0"},
    WideSymbolCase{"SwissApostrophe", u".", u"\u2019", ".", "\u2019"},
    WideSymbolCase{"ArabicSymbols", u"\u066B", u"\u066C", "\u066B", "\u066C"},
    WideSymbolCase{"SurrogatePair", u"\U0001F4B6", u"\U0001F4B7", "\U0001F4B6", "\U0001F4B7"},
    WideSymbolCase{"LongerSymbolsGiveTheirFirstCharacter", u"\U0001F4B6,", u"\u202F.", "\U0001F4B6", "\u202F"},
    WideSymbolCase{"EmptyDecimalFallsBackToPoint", u"", u".", ".", "."},
    WideSymbolCase{"EmptyGroupingMeansNone", u",", u"", ",", ""},
    WideSymbolCase{"LoneHighSurrogateLeavesTheDefault", std::u16string(1, u'\xD83D'), std::u16string{u'\xD83D', u'.'}, ".", ","},
    WideSymbolCase{"LoneLowSurrogateLeavesTheDefault", std::u16string(1, u'\xDCB6'), std::u16string(1, u'\xDCB6'), ".", ","}),
    [](const auto& info) { return std::string(info.param.name); });

struct LocaleCase {
    const char* name;
    const char* locale;
    const char* decimal;
    const char* thousand;
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class FormatSettingsOfLocale : public testing::TestWithParam<LocaleCase> {};

// The locale is passed by name, so these cases do not depend on the environment of the test run.
TEST_P(FormatSettingsOfLocale, ReadsTheLocalesSymbols)
{
    const LocaleCase& c = GetParam();
    const TFormatSettings settings = ReadFormatSettingsOfLocale(c.locale);
    EXPECT_EQ(settings.DecimalSeparator, c.decimal);
    EXPECT_EQ(settings.ThousandSeparator, c.thousand);
}

#ifdef _WIN32
// Windows' own locale data; glibc-style names name the same locales.
INSTANTIATE_TEST_SUITE_P(Locales, FormatSettingsOfLocale, testing::Values(
    LocaleCase{"German", "de-DE", ",", "."},
    LocaleCase{"GermanGlibcName", "de_DE.UTF-8", ",", "."},
    LocaleCase{"English", "en_US.UTF-8", ".", ","},
    LocaleCase{"NotALocale", "xx_YY.UTF-8", ".", ","}),
    [](const auto& info) { return std::string(info.param.name); });
#else
// "C" is a known locale without grouping and gives an empty thousand separator, whereas an unknown
// name gives the default comma. A locale missing from the machine would be treated like
// NotInstalled, so the German row, for one, passes only where de_DE.UTF-8 is installed.
INSTANTIATE_TEST_SUITE_P(Locales, FormatSettingsOfLocale, testing::Values(
    LocaleCase{"German", "de_DE.UTF-8", ",", "."},
    LocaleCase{"English", "en_US.UTF-8", ".", ","},
    LocaleCase{"French", "fr_FR.UTF-8", ",", "\u202F"},
    LocaleCase{"Swiss", "de_CH.UTF-8", ".", "\u2019"},
    LocaleCase{"Pashto", "ps_AF.UTF-8", "\u066B", "\u066C"},
    LocaleCase{"C", "C", ".", ""},
    LocaleCase{"CUtf8", "C.UTF-8", ".", ""},
    LocaleCase{"Posix", "POSIX", ".", ""},
    // Symbols of a locale in another character set come out as UTF-8.
    LocaleCase{"FrenchLatin1", "fr_FR", ",", "\u00A0"},
    LocaleCase{"RussianKoi8", "ru_RU.KOI8-R", ",", "\u00A0"},
    LocaleCase{"NotInstalled", "xx_YY.UTF-8", ".", ","}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

#ifndef _WIN32
// On Windows the user's settings are fixed when a process starts; the tool's
// own tests check them through the environment it is started with.

// The user's locale comes from the environment, so each case runs in a child
// process of its own, where changing the environment touches nothing here.
struct EnvironmentCase {
    const char* name;
    // For the three variables nullptr means unset.
    const char* lcAll;
    const char* lcNumeric;
    const char* lang;
    const char* decimal;
    const char* thousand;
};

void PrintTo(const EnvironmentCase& c, std::ostream* os) { *os << c.name; }

class ReadRegionalFormatSettingsTest : public testing::TestWithParam<EnvironmentCase> {};

// Unsetting matters as much as setting: a value inherited from the shell that started the tests
// could otherwise decide the case. The 1 lets setenv replace a value that is already there.
void SetOrUnset(const char* variable, const char* value)
{
    if (value)
        setenv(variable, value, 1);
    else
        unsetenv(variable);
}

// EXPECT_EXIT runs the block in a child process, and only the exit code comes back. A failed
// EXPECT_EQ in there would not reach the parent's results, so the comparison is folded into one
// bool: 0 for a match, 1 for a difference. All three variables are put in place before the
// settings are read.
TEST_P(ReadRegionalFormatSettingsTest, FollowsTheEnvironment)
{
    const EnvironmentCase& c = GetParam();
    EXPECT_EXIT(
        {
            SetOrUnset("LC_ALL", c.lcAll);
            SetOrUnset("LC_NUMERIC", c.lcNumeric);
            SetOrUnset("LANG", c.lang);
            const TFormatSettings settings = ReadRegionalFormatSettings();
            const bool same = settings.DecimalSeparator == c.decimal && settings.ThousandSeparator == c.thousand;
            std::exit(same ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The order is LC_ALL, then LC_NUMERIC, then LANG. LcAllFirst gives each variable a different
// locale, so the German result can only come from LC_ALL; in LcNumericBeforeLang the Swiss
// apostrophe shows that LANG was passed over. With nothing set the result is that of "C", without
// grouping, while a locale that is not installed gives the default comma.
INSTANTIATE_TEST_SUITE_P(Environment, ReadRegionalFormatSettingsTest, testing::Values(
    EnvironmentCase{"LcAllFirst", "de_DE.UTF-8", "en_US.UTF-8", "fr_FR.UTF-8", ",", "."},
    EnvironmentCase{"LcAllFrench", "fr_FR.UTF-8", nullptr, nullptr, ",", "\u202F"},
    EnvironmentCase{"LcAllC", "C", "de_DE.UTF-8", "de_DE.UTF-8", ".", ""},
    EnvironmentCase{"LcNumericBeforeLang", nullptr, "de_CH.UTF-8", "de_DE.UTF-8", ".", "\u2019"},
    EnvironmentCase{"LangAlone", nullptr, nullptr, "de_DE.UTF-8", ",", "."},
    EnvironmentCase{"NothingSet", nullptr, nullptr, nullptr, ".", ""},
    EnvironmentCase{"NotInstalled", "xx_YY.UTF-8", nullptr, nullptr, ".", ","}),
    [](const auto& info) { return std::string(info.param.name); });

#endif

} // namespace
