#pragma once

#include <QFont>
#include <QString>

#include <optional>

#include "interest/pagelayout.h"
#include "numtext/papersize.h"

class QPagedPaintDevice;
class QWidget;

// The table on paper: laid out for a printer or a PDF writer, painted page
// after page, printed after the print dialog and saved as a PDF after the
// save dialog.

// The pages of a table laid out for a device, with the fonts they are laid
// out in and where a line's text stands below its top in each.
struct TTablePages {
    vesk::TPagedTable table;
    QFont heading;
    QFont body;
    double headingAscent = 0;
    double bodyAscent = 0;
};

// Lays the table of `sheet` out for the printable area of `device`, as
// vesk::LayOutPages does, in the desktop's font family at 10 pt (the
// heading at 14 pt, bold), smaller (down to 4 pt) where a table of very long
// numbers would not fit across the paper. Nothing where it does not fit even
// then. The device's page size and margins are set already.
std::optional<TTablePages> LayOutTablePages(const QPagedPaintDevice& device, const vesk::TTableSheet& sheet);

// Paints `pages` onto `device`, for which they were laid out. Returns false
// when the device could not be painted on.
bool PaintTablePages(QPagedPaintDevice& device, const TTablePages& pages);

// Asks for a printer in the print dialog and prints the table of `sheet` on
// it, on the paper and in the orientation chosen there. Nothing while there
// are no rows, or when the dialog is cancelled; a warning over `parent`, and
// nothing printed, when the table does not fit that paper.
void PrintTable(QWidget* parent, const vesk::TTableSheet& sheet);

// Asks for a file in the save dialog, proposing Kapitalanlage.pdf in the
// user's documents folder, and saves the table there as a PDF on `paper`.
// Nothing while there are no rows or when the dialog is cancelled; where the
// table fits `paper` neither upright nor turned, a warning over `parent`
// before any dialog, and nothing written.
void SaveTableAsPdf(QWidget* parent, const vesk::TTableSheet& sheet, const vesk::TPaperSize& paper);

// Writes the table as a PDF into `path` on `paper`, upright, or turned where
// the table fits only so, replacing the file only once the whole PDF is
// written. When it cannot be written, or the table does not fit, says so in
// a warning over `parent` and leaves the file as it was. Returns whether the
// file was written.
bool SaveTablePdf(QWidget* parent, const vesk::TTableSheet& sheet, const vesk::TPaperSize& paper,
                  const QString& path);
