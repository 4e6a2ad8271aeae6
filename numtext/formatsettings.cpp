#include "numtext/formatsettings.h"
namespace vesk { TFormatSettings ReadRegionalFormatSettings() { return {}; } }
