#pragma once

#include "interest/pagelayout.h"

class QPagedPaintDevice;

// Paints the table of `sheet` onto `device`, page after page, as
// vesk::LayOutPages lays it out for the device's printable area: in the
// desktop's font family at 10 pt (the heading at 14 pt, bold), smaller
// where a table of very long numbers would not fit across the paper. The
// device's page size and margins are set already. Returns false when the
// device could not be painted on.
bool PaintTablePages(QPagedPaintDevice& device, const vesk::TTableSheet& sheet);
