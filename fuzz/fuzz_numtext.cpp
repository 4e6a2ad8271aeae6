// Feeds arbitrary bytes to the number texts. None of them may crash, and
// where StrToFloat is exact (at most 15 mantissa digits, a net exponent of
// at most 22 in magnitude) it must agree with std::from_chars bit for bit.
//
// The first byte picks the separators; the rest is the text, and its first
// four bytes are also the bit pattern of a float for FloatToStrF.

#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "errors/exceptions.h"
#include "numtext/numtext.h"
#include "numtext/strtofloatscan.h"

namespace {

const std::array<vesk::TFormatSettings, 10> kSettings{{
    {",", "."},
    {".", ","},
    {",", ","},
    {".", "."},
    {",", ""},
    {".", ""},
    {",", "\u202F"},
    {".", "\u2019"},
    {"?", "~"},
    {"\u066B", "\u066C"},
}};

// A text in the exact range of StrToFloat, with "." as its decimal point:
// blanks and control characters at the ends, an optional sign, at most 15
// mantissa digits from the first non-zero one on, an optional exponent, and
// a net exponent of at most 22 in magnitude. Returns what from_chars reads.
std::optional<std::string_view> ExactText(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.remove_suffix(1);
    std::string_view number = text;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '+')
            number.remove_prefix(1); // from_chars takes no plus sign
        ++i;
    }
    int significant = 0;
    int fractionDigits = 0;
    int digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            ++digits;
            if (significant > 0 || c != '0')
                ++significant;
            if (point)
                ++fractionDigits;
        } else {
            break;
        }
    }
    if (digits == 0 || significant > 15)
        return std::nullopt;
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negative = text[i++] == '-';
        if (i == text.size())
            return std::nullopt;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i] - '0');
        if (negative)
            exponent = -exponent;
    }
    if (i != text.size())
        return std::nullopt;
    const long net = exponent - fractionDigits;
    if (net < -22 || net > 22)
        return std::nullopt;
    return number;
}

// What a conversion gave: the value's bits, or which error.
enum class Kind { Value, Refused, Overflow };
struct Outcome {
    Kind kind;
    std::uint64_t bits;
    bool operator==(const Outcome&) const = default;
};

template <class Convert>
Outcome OutcomeOf(Convert convert)
{
    try {
        return {Kind::Value, std::bit_cast<std::uint64_t>(convert())};
    } catch (const vesk::EConvertError&) {
        return {Kind::Refused, 0};
    } catch (const vesk::EOverflow&) {
        return {Kind::Overflow, 0};
    }
}

void CheckStrToFloat(std::string_view text, const vesk::TFormatSettings& settings)
{
    // The one-pass scan for one-byte separators and the general scan agree.
    const Outcome fast = OutcomeOf([&] { return vesk::StrToFloat(text, settings); });
    const Outcome general = OutcomeOf([&] { return vesk::StrToFloatByGeneralScan(text, settings); });
    if (!(fast == general))
        std::abort();

    double value = 0.0;
    try {
        value = vesk::StrToFloat(text, settings);
    } catch (const vesk::EConvertError& e) {
        if (e.Message() != "\"" + std::string(text) + "\" is an invalid float")
            std::abort();
        return;
    } catch (const vesk::EOverflow&) {
        return;
    }
    if (settings.DecimalSeparator != ".")
        return;
    if (const auto exact = ExactText(text)) {
        double nearest = 0.0;
        const auto [end, ec] = std::from_chars(exact->data(), exact->data() + exact->size(), nearest);
        if (ec != std::errc() || end != exact->data() + exact->size())
            std::abort(); // accepted by StrToFloat but not a number
        if (std::bit_cast<std::uint64_t>(value) != std::bit_cast<std::uint64_t>(nearest))
            std::abort();
    }
}

void CheckStrToInt(std::string_view text)
{
    try {
        (void)vesk::StrToInt(text);
    } catch (const vesk::EConvertError& e) {
        if (e.Message() != "\"" + std::string(text) + "\" is an invalid integer")
            std::abort();
    }
}

void CheckFloatToStrF(std::string_view bytes, const vesk::TFormatSettings& settings)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, bytes.data(), bytes.size() < 4 ? bytes.size() : 4);
    const std::string text =
        vesk::FloatToStrF(std::bit_cast<float>(bits), vesk::TFloatFormat::ffNumber, 8, 2, settings);
    if (text.empty() || text.front() == ' ' || text.back() == ' ')
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const vesk::TFormatSettings& settings = kSettings[data[0] % kSettings.size()];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    CheckStrToFloat(text, settings);
    CheckStrToInt(text);
    CheckFloatToStrF(text, settings);
    return 0;
}
