// What a screen reader asks about a field's text, at 10, 30,000 and
// 1,000,000 characters ("1" and then zeros, as a paste fills a field). Each
// call is made the way Qt's AT-SPI bridge makes it on the field's accessible
// interface; the peer of each call is the same call on the field of 10
// characters. Offscreen: QT_QPA_PLATFORM=offscreen.
//
//   BM_CharacterExtents   GetCharacterExtents at the middle, after a first
//                         call at the start
//   BM_FirstExtents       the same, the first call after the text was set
//                         anew (the setting not timed): where the text is
//                         laid out for a screen reader
//   BM_RangeExtents       GetRangeExtents over the whole text, as the
//                         program's bus filter answers it
//   BM_RangeExtentsHalf   the same over the second half
//   BM_RangeExtents100    GetRangeExtents over 100 offsets from the middle:
//                         the bridge's walk alone, one characterRect per
//                         offset (the same in every build)
//   BM_OffsetAtPoint      GetOffsetAtPoint at the field's centre
//   BM_TextAtOffset/N     GetTextAtOffset at the middle: word, sentence, line
//   BM_TextBeforeOffset   GetTextBeforeOffset by word at the middle
//   BM_Text               GetText of the whole text
//   BM_Caret              SetCaretOffset to the middle and back, GetCaretOffset
//   BM_Selection          SetSelection of the first half, GetSelection
//   BM_Attributes         GetAttributes at the middle
//   BM_InsertText         InsertText of one character at the middle, then
//                         DeleteText of it: two texts set
//   BM_BareSetText        the peer of BM_InsertText: a bare QLineEdit of the
//                         same length given its text twice
//
// Built with VESK_BENCH_BRIDGE_WALK defined, BM_RangeExtents is the bridge's
// own walk (for a program without the filter's answer).

#include <benchmark/benchmark.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QRect>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>

#include "accessible/accessibility.h"
#include "accessible/editaccessible.h"
#include "app/controls.h"

namespace {

QString LongText(int length) { return QStringLiteral("1") + QString(length - 1, u'0'); }

// A window with one field of the program, the text in it and the caret at
// its start, as after a paste and Home.
class TField {
public:
    explicit TField(int length)
    {
        auto* layout = new QVBoxLayout(&window_);
        edit_ = new TEdit(&window_);
        layout->addWidget(edit_);
        window_.resize(200, 40);
        window_.show();
        QApplication::processEvents();
        edit_->setText(LongText(length));
        edit_->setCursorPosition(0);
        QApplication::processEvents();
        accessible_ = QAccessible::queryAccessibleInterface(edit_);
    }

    TEdit* edit() const { return edit_; }
    QAccessibleInterface* accessible() const { return accessible_; }
    QAccessibleTextInterface* text() const { return accessible_->textInterface(); }
    int length() const { return text()->characterCount(); }

private:
    QWidget window_;
    TEdit* edit_ = nullptr;
    QAccessibleInterface* accessible_ = nullptr;
};

// One field per length, made once: setting a long text is what the editing
// benchmarks measure, not the others.
std::map<int, std::unique_ptr<TField>> fields;

TField& Field(int length)
{
    auto& field = fields[length];
    if (!field)
        field = std::make_unique<TField>(length);
    return *field;
}

// The rectangle of GetRangeExtents(start, end).
QRect RangeExtents(QAccessibleInterface* accessible, int start, int end)
{
#ifdef VESK_BENCH_BRIDGE_WALK
    QAccessibleTextInterface* text = accessible->textInterface();
    QRect rect = text->characterRect(start);
    for (int i = start + 1; i <= end; ++i)
        rect = rect | text->characterRect(i);
    return rect;
#else
    return dynamic_cast<TEditAccessible*>(accessible)->rangeRect(start, end);
#endif
}

// The bridge's walk over `count` offsets from `start`.
QRect BridgeWalk(QAccessibleTextInterface* text, int start, int count)
{
    QRect rect = text->characterRect(start);
    for (int i = start + 1; i < start + count; ++i)
        rect = rect | text->characterRect(i);
    return rect;
}

void BM_CharacterExtents(benchmark::State& state)
{
    TField& field = Field(static_cast<int>(state.range(0)));
    field.text()->characterRect(0);  // the text laid out, where that is kept
    for (auto _ : state)
        benchmark::DoNotOptimize(field.text()->characterRect(field.length() / 2));
}

void BM_FirstExtents(benchmark::State& state)
{
    TField& field = Field(static_cast<int>(state.range(0)));
    const QString texts[] = {LongText(field.length()), QStringLiteral("2") + LongText(field.length()).mid(1)};
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        field.edit()->setText(texts[turn ^= 1]);
        field.edit()->setCursorPosition(0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(field.text()->characterRect(field.length() / 2));
    }
}

void BM_RangeExtents(benchmark::State& state)
{
    TField& field = Field(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(RangeExtents(field.accessible(), 0, field.length()));
}

void BM_RangeExtentsHalf(benchmark::State& state)
{
    TField& field = Field(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(RangeExtents(field.accessible(), field.length() / 2, field.length()));
}

void BM_RangeExtents100(benchmark::State& state)
{
    TField& field = Field(static_cast<int>(state.range(0)));
    const int start = std::max(field.length() / 2 - 50, 0);
    const int count = std::min(100, field.length());
    for (auto _ : state)
        benchmark::DoNotOptimize(BridgeWalk(field.text(), start, count));
}

void BM_OffsetAtPoint(benchmark::State& state)
{
    TField& field = Field(static_cast<int>(state.range(0)));
    const QPoint centre = field.edit()->mapToGlobal(field.edit()->rect().center());
    for (auto _ : state)
        benchmark::DoNotOptimize(field.text()->offsetAtPoint(centre));
}

void BM_TextAtOffset(benchmark::State& state)
{
    TField& field = Field(static_cast<int>(state.range(0)));
    const auto boundary = static_cast<QAccessible::TextBoundaryType>(state.range(1));
    int start = 0;
    int end = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(field.text()->textAtOffset(field.length() / 2, boundary, &start, &end));
}

void BM_TextBeforeOffset(benchmark::State& state)
{
    TField& field = Field(static_cast<int>(state.range(0)));
    int start = 0;
    int end = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            field.text()->textBeforeOffset(field.length() / 2, QAccessible::WordBoundary, &start, &end));
    }
}

void BM_Text(benchmark::State& state)
{
    TField& field = Field(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(field.text()->text(0, field.length()));
}

void BM_Caret(benchmark::State& state)
{
    TField& field = Field(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        field.text()->setCursorPosition(field.length() / 2);
        benchmark::DoNotOptimize(field.text()->cursorPosition());
        field.text()->setCursorPosition(0);
    }
}

void BM_Selection(benchmark::State& state)
{
    TField& field = Field(static_cast<int>(state.range(0)));
    int start = 0;
    int end = 0;
    for (auto _ : state) {
        field.text()->setSelection(0, 0, field.length() / 2);
        field.text()->selection(0, &start, &end);
        benchmark::DoNotOptimize(end);
        field.text()->removeSelection(0);
    }
}

void BM_Attributes(benchmark::State& state)
{
    TField& field = Field(static_cast<int>(state.range(0)));
    int start = 0;
    int end = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(field.text()->attributes(field.length() / 2, &start, &end));
}

void BM_InsertText(benchmark::State& state)
{
    TField& field = Field(static_cast<int>(state.range(0)));
    QAccessibleEditableTextInterface* editable = field.accessible()->editableTextInterface();
    const int middle = field.length() / 2;
    for (auto _ : state) {
        editable->insertText(middle, QStringLiteral("5"));
        editable->deleteText(middle, middle + 1);
    }
    field.edit()->setCursorPosition(0);
}

void BM_BareSetText(benchmark::State& state)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    edit->setMaxLength(std::numeric_limits<int>::max());
    layout->addWidget(edit);
    window.resize(200, 40);
    window.show();
    QApplication::processEvents();
    const QString text = LongText(static_cast<int>(state.range(0)));
    QString changed = text;
    changed.insert(changed.size() / 2, u'5');
    for (auto _ : state) {
        edit->setText(changed);
        edit->setText(text);
    }
}

void Lengths(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(10)->Arg(30'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
}

void BoundaryLengths(benchmark::internal::Benchmark* benchmark)
{
    for (const int length : {10, 30'000, 1'000'000}) {
        for (const auto boundary : {QAccessible::WordBoundary, QAccessible::SentenceBoundary, QAccessible::LineBoundary})
            benchmark->Args({length, boundary});
    }
    benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_CharacterExtents)->Apply(Lengths);
BENCHMARK(BM_FirstExtents)->Apply(Lengths);
BENCHMARK(BM_RangeExtents)->Apply(Lengths);
BENCHMARK(BM_RangeExtentsHalf)->Apply(Lengths);
BENCHMARK(BM_RangeExtents100)->Apply(Lengths);
BENCHMARK(BM_OffsetAtPoint)->Apply(Lengths);
BENCHMARK(BM_TextAtOffset)->Apply(BoundaryLengths);
BENCHMARK(BM_TextBeforeOffset)->Apply(Lengths);
BENCHMARK(BM_Text)->Apply(Lengths);
BENCHMARK(BM_Caret)->Apply(Lengths);
BENCHMARK(BM_Selection)->Apply(Lengths);
BENCHMARK(BM_Attributes)->Apply(Lengths);
BENCHMARK(BM_InsertText)->Apply(Lengths);
BENCHMARK(BM_BareSetText)->Apply(Lengths);

} // namespace

int main(int argc, char* argv[])
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallAccessibility();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fields.clear();  // while the application still exists
    return 0;
}
