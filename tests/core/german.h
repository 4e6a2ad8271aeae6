#pragma once

#include "numtext/formatsettings.h"

namespace vesk::test {

// The separators of a German desktop, which most tests read and write with.
inline const TFormatSettings kGerman{",", "."};

} // namespace vesk::test
