// Writing the table of 1000 / 4 / 255 as a PDF, against a bare QPdfWriter
// that draws the same texts and bars at places known beforehand, and the
// whole save from the menu entry to the closed file. Offscreen:
// QT_QPA_PLATFORM=offscreen.
//
//   BM_WriteTablePdf   what the program does after the save dialog: a
//                      QSaveFile, a QPdfWriter on the user's paper, the
//                      pages laid out from the rows and painted, the commit
//   BM_WriteBarePdf    the peer: the same file, writer and paper, the same
//                      texts and bars painted where the layout put them,
//                      laid out once before the timing
//   BM_SaveFromMenu    "Tabelle als PDF speichern…" triggered, the save
//                      dialog answered with the file's name as soon as it
//                      shows, until the file is closed

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "app/application.h"
#include "app/startup.h"
#include "interest/checkedfloat.h"
#include "interest/pagelayout.h"
#include "numtext/papersize.h"
#include "uvesk/tablepages.h"
#include "uvesk/uvesk.h"

namespace {

QTemporaryDir* scratch = nullptr;

QString PdfPath() { return scratch->filePath(QStringLiteral("Kapitalanlage.pdf")); }

// The writer as the program sets it up: title, creator, the user's paper,
// margins of 15 mm.
void SetUp(QPdfWriter& writer)
{
    writer.setTitle(QStringLiteral("Kapitalanlage über mehrere Jahre"));
    writer.setCreator(QStringLiteral("VESK"));
    const vesk::TPaperSize& paper = fVesk->PaperSize();
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(paper.width, paper.height), QPageSize::Millimeter,
                                               QString(), QPageSize::FuzzyMatch),
                                     QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                     QPageLayout::Millimeter));
}

void BM_WriteTablePdf(benchmark::State& state)
{
    for (auto _ : state) {
        if (!SaveTablePdf(fVesk, fVesk->Sheet(), fVesk->PaperSize(), PdfPath()))
            state.SkipWithError("the PDF could not be written");
    }
    state.counters["bytes"] = static_cast<double>(QFile(PdfPath()).size());
}
BENCHMARK(BM_WriteTablePdf)->Unit(benchmark::kMillisecond);

void BM_WriteBarePdf(benchmark::State& state)
{
    const vesk::TTableSheet sheet = fVesk->Sheet();
    std::optional<TTablePages> laidOut;
    {
        QSaveFile file(PdfPath());
        file.open(QIODevice::WriteOnly);
        QPdfWriter writer(&file);
        SetUp(writer);
        laidOut = LayOutTablePages(writer, sheet);
        file.cancelWriting();
    }
    if (!laidOut) {
        state.SkipWithError("the table does not fit the paper");
        return;
    }
    const TTablePages& pages = *laidOut;
    // The texts ready to draw, each with its baseline.
    struct TItem {
        QPointF at;
        QString text;
        bool heading;
    };
    std::vector<std::vector<TItem>> texts;
    for (const vesk::TPage& page : pages.table.pages) {
        auto& items = texts.emplace_back();
        for (const vesk::TPageText& t : page.texts)
            items.push_back(TItem{QPointF(t.X, t.Y), QString::fromStdString(t.Text),
                                  t.font == vesk::TPageFont::Heading});
    }
    for (auto _ : state) {
        QSaveFile file(PdfPath());
        file.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&file);
            SetUp(writer);
            QPainter painter(&writer);
            for (std::size_t p = 0; p < texts.size(); ++p) {
                if (p > 0)
                    writer.newPage();
                for (const TItem& item : texts[p]) {
                    painter.setFont(item.heading ? pages.heading : pages.body);
                    painter.drawText(item.at + QPointF(0, item.heading ? pages.headingAscent : pages.bodyAscent), item.text);
                }
                for (const vesk::TPageBox& box : pages.table.pages[p].boxes)
                    painter.fillRect(QRectF(box.x, box.y, box.width, box.height), Qt::black);
            }
        }
        if (!file.commit())
            state.SkipWithError("the PDF could not be written");
    }
    state.counters["bytes"] = static_cast<double>(QFile(PdfPath()).size());
}
BENCHMARK(BM_WriteBarePdf)->Unit(benchmark::kMillisecond);

// Answers the save dialog with the file's name as soon as it is the modal
// widget.
void AnswerSaveDialog()
{
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
        QTimer::singleShot(0, AnswerSaveDialog);
        return;
    }
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(PdfPath());
    static_cast<QDialog*>(dialog)->accept();
}

void BM_SaveFromMenu(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // No question whether to replace an older file.
        QFile::remove(PdfPath());
        std::unique_ptr<QMenu> menu(fVesk->MakeTableMenu());
        QAction* save = menu->actions().at(2);
        state.ResumeTiming();
        QTimer::singleShot(0, AnswerSaveDialog);
        save->trigger();
        if (!QFile::exists(PdfPath()))
            state.SkipWithError("no PDF was written");
    }
}
BENCHMARK(BM_SaveFromMenu)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char* argv[])
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vesk::PutFloatingPointRulesInForce();
    return RunApplication(argc, argv, {
        .formatSettings = vesk::TFormatSettings{",", "."},
        // A4, whatever the machine's locale.
        .paperSize = vesk::TPaperSize{210, 297},
        .createForms = [] { Application->CreateForm(fVesk, Application->DefaultFormatSettings(), Application->DefaultPaperSize()); },
        .run = [] {
            QTemporaryDir dir;
            scratch = &dir;
            fVesk->show();
            QApplication::processEvents();
            fVesk->e_gk->setText(QStringLiteral("1000"));
            fVesk->e_zs->setText(QStringLiteral("4"));
            fVesk->e_lz->setText(QStringLiteral("255"));
            fVesk->b_berechnenClick(fVesk->b_berechnen);
            if (fVesk->Rows().size() != 255) {
                std::fprintf(stderr, "1000 / 4 / 255 gave %zu rows\n", fVesk->Rows().size());
                return 1;
            }
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            return 0;
        },
    });
}
