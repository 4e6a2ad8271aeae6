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
#include <QPushButton>
#include <QWidget>

#include <cstdio>
#include <exception>
#include <vector>

#include "bare_controls.h"
#include "interest/checkedfloat.h"
#include "interest/computetable.h"
#include "pvesk/application.h"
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

// The peer: the drawings ready to paint, with their boxes measured.
class PreparedTable : public QWidget {
public:
    explicit PreparedTable(const std::vector<TDrawing>& drawings)
    {
        BuildBareControls(this);
        font_ = QApplication::font();
        const QFontMetrics metrics(font_);
        ascent_ = metrics.ascent();
        for (const TDrawing& d : drawings) {
            Item item;
            item.text = QString::fromStdString(d.Text);
            item.box = QRect(d.X, d.Y, metrics.horizontalAdvance(item.text), metrics.height());
            items_.push_back(std::move(item));
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const QRect exposed = event->rect();
        QPainter painter(this);
        painter.setFont(font_);
        painter.setPen(palette().color(QPalette::ButtonText));
        for (const Item& item : items_) {
            if (!item.box.intersects(exposed))
                continue;
            painter.fillRect(item.box, Qt::white);
            painter.drawText(QPoint(item.box.x(), item.box.y() + ascent_), item.text);
        }
    }

private:
    struct Item {
        QRect box;
        QString text;
    };
    std::vector<Item> items_;
    QFont font_;
    int ascent_ = 0;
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
                           [&](std::int32_t, std::int32_t, std::string_view) { ++drawings; });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the heaviest press fails: %s\n", error.what());
        return 1;
    }
    if (drawings != kDrawings) {
        std::fprintf(stderr, "the heaviest press makes %zu drawings, not %zu\n", drawings, kDrawings);
        return 1;
    }

    TApplication app(argc, argv, vesk::TFormatSettings{",", "."});
    RequireDerivedFormResource = true;
    Application->Initialize();
    Application->CreateForm(fVesk, Application->DefaultFormatSettings());
    fVesk->show();
    QApplication::processEvents();
    fVesk->e_gk->setText(kPrincipal);
    fVesk->e_zs->setText(kRate);
    fVesk->e_lz->setText(kTerm);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
