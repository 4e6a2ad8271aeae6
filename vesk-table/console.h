#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vesk_table {

// The program's arguments, the program name first, as UTF-8. On Windows they
// come from the UTF-16 command line, so that no character is lost to the
// ANSI code page; elsewhere they are the bytes as given.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Standard output and error take the bytes as they are: on Windows no "\n"
// becomes "\r\n" in a file or a pipe.
void PrepareStandardStreams();

// Writes UTF-8 text to standard output or error. A Windows console gets it
// as UTF-16 through the console API, so that it shows every separator
// whatever its code page; a file or a pipe gets the bytes.
void Write(std::FILE* stream, std::string_view text);

} // namespace vesk_table
