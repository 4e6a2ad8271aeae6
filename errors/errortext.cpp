/*
 * Builds error texts as new strings; the dialog text gets its period before the button lines
 * follow.
 */
#include "errors/errortext.h"

namespace vesk {

std::string QuotedTextMessage(std::string_view text, std::string_view rest)
{
    std::string message;
    // The 2 counts the quotes, so no append reallocates.
    message.reserve(text.size() + rest.size() + 2);
    message += '"';
    message += text;
    message += '"';
    message += rest;
    return message;
}

std::string MessageWithPeriod(std::string_view message)
{
    std::string text(message);
    // back() is undefined on an empty string, so emptiness is tested first.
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
