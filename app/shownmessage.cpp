/*
 * Decodes the message from UTF-8 and drops the middle of a long one, shifting either cut that
 * would split a surrogate pair.
 */
#include "app/shownmessage.h"

namespace {

// Must stay at least 60 + 60, or head and tail would overlap.
constexpr qsizetype kLongestShownMessage = 200;
constexpr qsizetype kShownHead = 60;
constexpr qsizetype kShownTail = 60;

} // namespace

QString ShownMessage(const std::string& message)
{
    const QString whole = QString::fromStdString(message);
    if (whole.size() <= kLongestShownMessage)
        return whole;
    qsizetype head = kShownHead;
    if (whole.at(head - 1).isHighSurrogate())
        --head;
    qsizetype tailStart = whole.size() - kShownTail;
    if (whole.at(tailStart).isLowSurrogate())
        ++tailStart;
    return whole.left(head) + QStringLiteral(" \u2026 ") + whole.mid(tailStart);
}
