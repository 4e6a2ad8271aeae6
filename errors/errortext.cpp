#include "errors/errortext.h"

namespace vesk {

std::string MessageWithPeriod(std::string_view message)
{
    std::string text(message);
    if (!text.empty() && text.back() != '.')
        text += '.';
    return text;
}

std::string ErrorDialogText(std::string_view message)
{
    return MessageWithPeriod(message)
         + "\n\nPress OK to ignore and risk data corruption."
         + "\nPress Cancel to kill the program.";
}

} // namespace vesk
