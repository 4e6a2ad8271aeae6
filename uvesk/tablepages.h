#pragma once

#include <QFont>

#include "interest/pagelayout.h"

class QPagedPaintDevice;

// The pages of a table laid out for a device, with the fonts they are laid
// out in.
struct TTablePages {
    vesk::TPagedTable table;
    QFont heading;
    QFont body;
};

// Lays the table of `sheet` out for the printable area of `device`, as
// vesk::LayOutPages does, in the desktop's font family at 10 pt (the
// heading at 14 pt, bold), smaller where a table of very long numbers would
// not fit across the paper. The device's page size and margins are set
// already.
TTablePages LayOutTablePages(const QPagedPaintDevice& device, const vesk::TTableSheet& sheet);

// Paints the table of `sheet` onto `device`, page after page, as
// LayOutTablePages lays it out. Returns false when the device could not be
// painted on.
bool PaintTablePages(QPagedPaintDevice& device, const vesk::TTableSheet& sheet);
