/*
 * Checks the conversion between UTF-16 and UTF-8 in both directions for characters and lone
 * surrogates, and from UTF-8 alone for bytes that form no character.
 */
#include <gtest/gtest.h>

#include <string>

#include "numtext/utf16.h"

namespace {

using vesk::Utf16ToUtf8;
using vesk::Utf8ToUtf16;

struct TextCase {
    const char* name;
    std::u16string wide;
    std::string utf8;
};

// Both ways for texts that are characters, lone surrogates included.
TEST(Utf16, ConvertsBothWays)
{
    // U+1F4B6 less 0x10000 is 0xF4B6; its upper ten bits, 0x3D, and lower ten, 0xB6, give the pair
    // D83D DCB6. Some literals are split because a hex escape would swallow the digits after it.
    const TextCase cases[] = {
        {"Empty", u"", ""},
        {"Ascii", u"1.040,00", "1.040,00"},
        {"TwoBytes", u"\u00A0\u066B", "\xC2\xA0\xD9\xAB"},
        {"ThreeBytes", u"1\u202F000", "1\xE2\x80\xAF" "000"},
        {"SurrogatePair", u"\U0001F4B6", "\xF0\x9F\x92\xB6"},
        {"LoneHighSurrogate", std::u16string{u'5', u'\xD800'}, "5\xED\xA0\x80"},
        {"LoneLowSurrogateBeforeAPair", std::u16string{u'\xDC00', u'\xD83D', u'\xDCB6'},
         "\xED\xB0\x80\xF0\x9F\x92\xB6"},
        {"Nul", std::u16string(1, u'\0'), std::string(1, '\0')},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16ToUtf8(c.wide), c.utf8);
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.wide);
    }
}

// Bytes that start no character become U+FFFD, one for each byte.
TEST(Utf16, ReplacesBytesThatAreNoCharacter)
{
    // U+FFFD does not lead back to the bytes, so one direction is tested. F4 90 80 80 would be
    // U+110000, one past the last code point.
    const TextCase cases[] = {
        {"StrayContinuation", u"\uFFFD5", "\x80" "5"},
        {"CutSequence", u"1\uFFFD\uFFFD", "1\xE2\x80"},
        {"Overlong", u"\uFFFD\uFFFD", "\xC0\xAE"},
        {"AboveTheLastCodePoint", u"\uFFFD\uFFFD\uFFFD\uFFFD", "\xF4\x90\x80\x80"},
        {"Latin1", u"\uFFFD", "\xA0"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.wide);
    }
}

} // namespace
