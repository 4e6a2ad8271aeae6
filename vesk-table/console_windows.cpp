/*
 * Converts arguments from UTF-16 on the way in and, when the handle is a console, text back to
 * UTF-16 on the way out.
 */
#include "vesk-table/console.h"

#include <fcntl.h>
#include <io.h>

#include <windows.h>
#include <shellapi.h>

#include "numtext/utf16.h"

namespace vesk_table {

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // When the split fails, the narrow argv is used unconverted.
    if (wide == nullptr)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int index = 0; index < count; ++index) {
        const std::wstring_view argument = wide[index];
        arguments.push_back(vesk::Utf16ToUtf8(
            std::u16string_view(reinterpret_cast<const char16_t*>(argument.data()), argument.size())));
    }
    // One block holds the pointer array and its strings, so a single call frees both, once the
    // last argument is converted.
    LocalFree(wide);
    return arguments;
}

void PrepareStandardStreams()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

void Write(std::FILE* stream, std::string_view text)
{
    const HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode)) {
        // Bytes still buffered in the stream must come out before text that bypasses it.
        std::fflush(stream);
        const std::u16string wide = vesk::Utf8ToUtf16(text);
        const auto* units = reinterpret_cast<const wchar_t*>(wide.data());
        std::size_t left = wide.size();
        while (left > 0) {
            DWORD written = 0;
            // With full writes, 20000 units go as 8192, 8192 and 3616; after a short write the
            // next chunk starts at the first unit not taken.
            const DWORD chunk = left > 8192 ? 8192 : static_cast<DWORD>(left);
            if (!WriteConsoleW(handle, units, chunk, &written, nullptr) || written == 0)
                break;
            units += written;
            left -= written;
        }
        // Only a console that took nothing falls back to the bytes.
        if (left < wide.size())
            return;
    }
    std::fwrite(text.data(), 1, text.size(), stream);
}

} // namespace vesk_table
