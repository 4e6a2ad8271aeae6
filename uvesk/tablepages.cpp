#include "uvesk/tablepages.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>

#include <utility>

#include "app/application.h"

namespace {

constexpr double kBodyPoints = 10;
constexpr double kHeadingPoints = 14;
// The smallest body size tried for a table that does not fit.
constexpr double kSmallestBodyPoints = 4;

// The margins of a page of the table, in millimetres.
const QMarginsF kPageMargins(15, 15, 15, 15);

// The warning when the table fits the paper at no size.
QString TableDoesNotFitText() { return QStringLiteral("Die Tabelle passt nicht auf dieses Papier."); }

// The warning when `path` could not be written for `reason`.
QString SaveFailedText(const QString& path, const QString& reason)
{
    return QStringLiteral("Die Tabelle konnte nicht in \"%1\" gespeichert werden: %2.").arg(path, reason);
}

void Warn(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, TApplication::Title(), text, QMessageBox::Ok, parent);
    box.exec();
}

// The save dialog, which stays open for a folder that does not exist
// rather than hand out a file that cannot be made there.
class TSaveTableDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (!files.isEmpty()) {
            const QFileInfo chosen(files.front());
            if (!chosen.isDir() && !chosen.absoluteDir().exists()) {
                Warn(this, QStringLiteral("Der Ordner \"%1\" existiert nicht.")
                               .arg(QDir::toNativeSeparators(chosen.absolutePath())));
                return;
            }
        }
        QFileDialog::accept();
    }
};

// Puts `writer` onto `paper` with the table's margins, upright, or turned
// where the table fits only so, and lays the table out for it. Nothing where
// it fits neither way.
std::optional<TTablePages> LayOutPdf(QPdfWriter& writer, const vesk::TTableSheet& sheet,
                                     const vesk::TPaperSize& paper)
{
    const QPageSize size(QSizeF(paper.width, paper.height), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    for (const QPageLayout::Orientation orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        writer.setPageLayout(QPageLayout(size, orientation, kPageMargins, QPageLayout::Millimeter));
        if (std::optional<TTablePages> pages = LayOutTablePages(writer, sheet))
            return pages;
    }
    return std::nullopt;
}

} // namespace

std::optional<TTablePages> LayOutTablePages(const QPagedPaintDevice& device, const vesk::TTableSheet& sheet)
{
    QFont body(QApplication::font().family());
    QFont heading = body;
    heading.setBold(true);
    for (double points = kBodyPoints; points >= kSmallestBodyPoints; points *= 0.9) {
        body.setPointSizeF(points);
        heading.setPointSizeF(points * kHeadingPoints / kBodyPoints);
        const QFontMetricsF bodyMetrics(body, &device);
        const QFontMetricsF headingMetrics(heading, &device);
        vesk::TPageMetrics metrics;
        metrics.width = device.width();
        metrics.height = device.height();
        metrics.headingLineHeight = headingMetrics.height();
        metrics.bodyLineHeight = bodyMetrics.height();
        metrics.measure = [&](vesk::TPageFont font, std::string_view text) {
            const QFontMetricsF& m = font == vesk::TPageFont::Heading ? headingMetrics : bodyMetrics;
            return m.horizontalAdvance(QString::fromUtf8(text));
        };
        vesk::TPagedTable table = vesk::LayOutPages(sheet, metrics);
        if (table.fits)
            return TTablePages{std::move(table), heading, body, headingMetrics.ascent(), bodyMetrics.ascent()};
    }
    return std::nullopt;
}

bool PaintTablePages(QPagedPaintDevice& device, const TTablePages& pages)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (auto page = pages.table.pages.begin(); page != pages.table.pages.end(); ++page) {
        if (page != pages.table.pages.begin() && !device.newPage())
            return false;
        painter.setPen(Qt::black);
        for (const vesk::TPageText& text : page->texts) {
            const bool isHeading = text.font == vesk::TPageFont::Heading;
            painter.setFont(isHeading ? pages.heading : pages.body);
            const double ascent = isHeading ? pages.headingAscent : pages.bodyAscent;
            painter.drawText(QPointF(text.X, text.Y + ascent), QString::fromUtf8(text.Text));
        }
        for (const vesk::TPageBox& box : page->boxes)
            painter.fillRect(QRectF(box.x, box.y, box.width, box.height), Qt::black);
    }
    return painter.end();
}

void PrintTable(QWidget* parent, const vesk::TTableSheet& sheet)
{
    if (sheet.rows.empty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(sheet.heading));
    printer.setCreator(QStringLiteral("VESK"));
    printer.setPageMargins(kPageMargins, QPageLayout::Millimeter);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::optional<TTablePages> pages = LayOutTablePages(printer, sheet);
    if (!pages)
        Warn(parent, TableDoesNotFitText());
    else if (!PaintTablePages(printer, *pages))
        Warn(parent, QStringLiteral("Die Tabelle konnte nicht gedruckt werden."));
}

void SaveTableAsPdf(QWidget* parent, const vesk::TTableSheet& sheet, const vesk::TPaperSize& paper)
{
    if (sheet.rows.empty())
        return;
    // The paper is known already: a table that does not fit is refused
    // before the user names a file.
    {
        QBuffer nowhere;
        QPdfWriter probe(&nowhere);
        if (!LayOutPdf(probe, sheet, paper)) {
            Warn(parent, TableDoesNotFitText());
            return;
        }
    }
    // The documents folder, or the home folder where there is none: the
    // program makes no folder of its own.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    TSaveTableDialog dialog(parent, QStringLiteral("Tabelle als PDF speichern"),
                            QDir(folder).filePath(QStringLiteral("Kapitalanlage.pdf")),
                            QStringLiteral("PDF (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
#ifdef Q_OS_WIN
    // Qt's own dialog, not the Windows one: under Wine 8 the thread that
    // runs Qt's native Windows save dialog faults once the dialog has closed,
    // and the program ends with it (seen on Qt 6.4.2).
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
#endif
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    SaveTablePdf(parent, sheet, paper, dialog.selectedFiles().front());
}

bool SaveTablePdf(QWidget* parent, const vesk::TTableSheet& sheet, const vesk::TPaperSize& paper,
                  const QString& path)
{
    QSaveFile file(path);
    bool fits = true;
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        QPdfWriter writer(&file);
        writer.setTitle(QString::fromStdString(sheet.heading));
        writer.setCreator(QStringLiteral("VESK"));
        const std::optional<TTablePages> pages = LayOutPdf(writer, sheet, paper);
        fits = pages.has_value();
        written = fits && PaintTablePages(writer, *pages);
    }
    // The old file, if any, is replaced only now, and only by a whole PDF.
    written = written && file.commit();
    if (written)
        return true;
    const QString reason = file.errorString();
    file.cancelWriting();
    Warn(parent, fits ? SaveFailedText(QDir::toNativeSeparators(path), reason) : TableDoesNotFitText());
    return false;
}
