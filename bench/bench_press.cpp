// The heaviest press of "Berechnen", from the click until the window is
// painted, against painting the same drawings from a prepared list in a
// window with the same controls. Offscreen: QT_QPA_PLATFORM=offscreen.
//
//   BM_Press           click, then the pending paint
//   BM_PaintPrepared   the peer: one full repaint of a window whose list of
//                      texts, boxes and widths is ready
//   BM_Refresh         the part of a press that wipes the window (a repaint
//                      with nothing drawn), for where the time goes

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include "app/application.h"
#include "app/startup.h"
#include "bare_controls.h"
#include "interest/checkedfloat.h"
#include "interest/computetable.h"
#include "interest/rowlayout.h"
#include "uvesk/uvesk.h"

namespace {

// The heaviest press that runs to the end: 255 rows, most of them with bars
// cut at 255 marks, 63,263 drawings in all.
constexpr const char* kPrincipal = "100";
constexpr const char* kRate = "17";
constexpr const char* kTerm = "255";
constexpr std::size_t kDrawings = 63263;

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The peer: the same drawings ready to paint, in row order, each text with
// its box measured and the mark already rendered into a tile, painted the way
// the window paints them: a white box and the text, a mark as its tile.
class PreparedTable : public QWidget {
public:
    explicit PreparedTable(const std::vector<TDrawing>& drawings)
    {
        BuildBareControls(this);
        font_ = QApplication::font();
        const QFontMetrics metrics(font_);
        ascent_ = metrics.ascent();
        lineHeight_ = metrics.height();
        const QString mark = QString::fromUtf8(vesk::kMark.data(), std::ssize(vesk::kMark));
        markWidth_ = metrics.horizontalAdvance(mark);
        markTile_ = QPixmap(markWidth_, lineHeight_);
        markTile_.fill(Qt::white);
        QPainter tile(&markTile_);
        tile.setFont(font_);
        tile.setPen(palette().color(QPalette::ButtonText));
        tile.drawText(QPoint(0, ascent_), mark);
        for (const TDrawing& d : drawings) {
            Item item;
            item.isMark = d.Text == vesk::kMark;
            if (!item.isMark)
                item.text = QString::fromStdString(d.Text);
            item.box = QRect(d.X, d.Y, item.isMark ? markWidth_ : metrics.horizontalAdvance(item.text),
                             lineHeight_);
            items_.push_back(std::move(item));
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const QRect exposed = event->rect();
        auto first = std::partition_point(items_.begin(), items_.end(), [&](const Item& item) {
            return item.box.bottom() < exposed.top();
        });
        auto last = std::partition_point(first, items_.end(), [&](const Item& item) {
            return item.box.top() <= exposed.bottom();
        });
        QPainter painter(this);
        painter.setFont(font_);
        painter.setPen(palette().color(QPalette::ButtonText));
        for (auto item = first; item != last; ++item) {
            if (!item->box.intersects(exposed))
                continue;
            if (item->isMark) {
                painter.drawPixmap(item->box.topLeft(), markTile_);
                continue;
            }
            painter.fillRect(item->box, Qt::white);
            painter.drawText(QPoint(item->box.x(), item->box.y() + ascent_), item->text);
        }
    }

private:
    struct Item {
        QRect box;
        QString text;
        bool isMark = false;
    };
    std::vector<Item> items_;
    QFont font_;
    QPixmap markTile_;
    int ascent_ = 0;
    int lineHeight_ = 0;
    int markWidth_ = 0;
};

void Press()
{
    fVesk->b_berechnen->click();
    QApplication::processEvents();
}

void BM_Press(benchmark::State& state)
{
    PaintCounter counter;
    fVesk->installEventFilter(&counter);
    for (auto _ : state)
        Press();
    fVesk->removeEventFilter(&counter);
    if (fVesk->Drawings().size() != kDrawings)
        state.SkipWithError("the press drew an unexpected number of texts");
    // Refresh paints once, the drawn rows once more.
    state.counters["paints_per_press"] =
        benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Press)->Unit(benchmark::kMillisecond);

void BM_PaintPrepared(benchmark::State& state)
{
    Press();
    PreparedTable peer(fVesk->Drawings());
    peer.show();
    QApplication::processEvents();
    for (auto _ : state)
        peer.repaint();
}
BENCHMARK(BM_PaintPrepared)->Unit(benchmark::kMillisecond);

void BM_Refresh(benchmark::State& state)
{
    for (auto _ : state)
        fVesk->Refresh();
}
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char* argv[])
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    vesk::PutFloatingPointRulesInForce();
    // A press that failed would wait for an answer in the error dialog.
    std::size_t drawings = 0;
    try {
        vesk::ComputeTable(kPrincipal, kRate, kTerm, vesk::TFormatSettings{",", "."},
                           [&](const vesk::TRow& row) { drawings += 3u + row.marks; });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the heaviest press fails: %s\n", error.what());
        return 1;
    }
    if (drawings != kDrawings) {
        std::fprintf(stderr, "the heaviest press makes %zu drawings, not %zu\n", drawings, kDrawings);
        return 1;
    }

    return RunApplication(argc, argv, {
        .formatSettings = vesk::TFormatSettings{",", "."},
        .createForms = [] { Application->CreateForm(fVesk, Application->DefaultFormatSettings(), Application->DefaultPaperSize()); },
        .run = [] {
            fVesk->show();
            QApplication::processEvents();
            fVesk->e_gk->setText(kPrincipal);
            fVesk->e_zs->setText(kRate);
            fVesk->e_lz->setText(kTerm);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            return 0;
        },
    });
}
