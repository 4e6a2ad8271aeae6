/*
 * Hands both regional reads on to the platform's by-name readers, keeping no state.
 */
#include "regional/regional.h"

namespace vesk {

TFormatSettings ReadRegionalFormatSettings()
{
    return ReadFormatSettingsOfLocale("");
}

TPaperSize ReadRegionalPaperSize()
{
    return ReadPaperSizeOfLocale("");
}

} // namespace vesk
