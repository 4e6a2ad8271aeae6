/*
 * Walks the text one UTF-8 character at a time, copying it or appending an escape in its place.
 */
#include "vesk-table/visibletext.h"

#include <cstddef>

#include "numtext/formatsettings.h"

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHex(std::string& out, const char* prefix, unsigned value, int digits)
{
    out += prefix;
    // The highest digit comes first: 0x1b with two digits shifts by 4, then by 0, giving "1b".
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += kHexDigits[(value >> shift) & 0xFu];
}

} // namespace

std::string VisibleText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = vesk::FirstCharacterLength(text.substr(at));
        const auto lead = static_cast<unsigned char>(text[at]);
        // Only this one byte is escaped, so decoding resumes at the very next byte.
        if (length == 0) {
            AppendHex(out, "\\x", lead, 2);
            ++at;
            continue;
        }
        if (length == 1) {
            switch (lead) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\\': out += "\\\\"; break;
            default:
                if (lead < 0x20 || lead == 0x7f)
                    AppendHex(out, "\\x", lead, 2);
                else
                    out += static_cast<char>(lead);
                break;
            }
        } else if (length == 2 && lead == 0xc2 && static_cast<unsigned char>(text[at + 1]) < 0xa0) {
            // U+0080 to U+009F: the C1 controls, CSI (U+009B) among them.
            AppendHex(out, "\\u", static_cast<unsigned char>(text[at + 1]), 4);
        } else {
            out.append(text.substr(at, length));
        }
        // The length is at least 1 here, so each pass moves forward.
        at += length;
    }
    return out;
}
