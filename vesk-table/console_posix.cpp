/*
 * Arguments and output pass through byte for byte, so the streams need no preparation here.
 */
#include "vesk-table/console.h"

namespace vesk_table {

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

void PrepareStandardStreams() {}

void Write(std::FILE* stream, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
}

} // namespace vesk_table
