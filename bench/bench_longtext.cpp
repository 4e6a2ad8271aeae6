// What a screen reader asks about a field's text, at 10, 30,000 and
// 1,000,000 characters, in eight texts (the second argument):
//
//   0  "1" and then zeros, as a paste fills a field
//   1  Hebrew words and numbers: a paragraph that runs right to left
//   2  the same after "Zins ": a paragraph that runs left to right with one
//      long right-to-left run
//   3  a German page after a Hebrew word: a paragraph that runs right to
//      left with one long left-to-right run
//   4  "Zins " and Hebrew letters without a space
//   5  "Zins " and Hebrew words with an emoji (beyond the BMP) in them
//   6  German and Hebrew words with tabs between them
//   7  Hebrew words, numbers and tabs inside one right-to-left embedding
//
// Each call is made the way Qt's AT-SPI bridge makes it on the field's
// accessible interface; the peer of each call is the same call on the field
// of 10 characters of the same text. Offscreen: QT_QPA_PLATFORM=offscreen.
//
//   BM_CharacterExtents   GetCharacterExtents at the middle, after a first
//                         call at the start
//   BM_FirstExtents       the same, the first call after the text was set
//                         anew (wall time; the setting timed beside it, in
//                         the counters setText_ms and per_setText): where
//                         the text is laid out for a screen reader
//   BM_FirstRange         GetRangeExtents over the whole text, the first call
//                         after the text was set anew, timed the same way
//   BM_RangeExtents       GetRangeExtents over the whole text, as the
//                         program's bus filter answers it, after a first
//                         call at the start (so in every later call below)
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
#include <chrono>
#include <limits>
#include <map>
#include <memory>

#include "accessible/accessibility.h"
#include "accessible/editaccessible.h"
#include "app/controls.h"

namespace {

enum TKind {
    kDigits = 0,
    kRightToLeft = 1,
    kRunAfterWord = 2,
    kLatinAfterHebrew = 3,
    kRunWithoutSpaces = 4,
    kRunBeyondTheBmp = 5,
    kTabsAndRuns = 6,
    kEmbedded = 7,
};
constexpr int kKinds = 8;

QString LongText(int length, int kind = kDigits)
{
    if (kind == kDigits)
        return QStringLiteral("1") + QString(length - 1, u'0');
    QString start;
    QString words;
    QString end;
    switch (kind) {
    case kLatinAfterHebrew:
        // A Hebrew word, then a German page: a paragraph that runs right to
        // left with one long left-to-right run.
        start = QStringLiteral("\u05E9\u05DC\u05D5\u05DD ");
        words = QStringLiteral("Zins 12 Jahre ");
        break;
    case kRunWithoutSpaces:
        start = QStringLiteral("Zins ");
        words = QStringLiteral("\u05D0\u05D1\u05D2\u05D3");
        break;
    case kRunBeyondTheBmp:
        start = QStringLiteral("Zins ");
        words = QStringLiteral("\u05D0\U0001F600 \u05D1\u05D2 ");
        break;
    case kTabsAndRuns:
        words = QStringLiteral("Zins \u05E9\u05DC\t\u05D5 12 ");
        break;
    case kEmbedded:
        // Hebrew words and tabs inside one right-to-left embedding.
        start = QStringLiteral("\u202B");
        words = QStringLiteral("ab \u05D0\t12 ");
        end = QStringLiteral("\u202C");
        break;
    default:
        // "The interest 1000 for the year 2 " in Hebrew, over and over;
        // after "Zins " a paragraph that runs left to right with one
        // right-to-left run.
        words = QStringLiteral("\u05D4\u05E8\u05D9\u05D1\u05D9\u05EA 1000 \u05DC\u05E9\u05E0\u05D4 2 ");
        if (kind == kRunAfterWord)
            start = QStringLiteral("Zins ");
        break;
    }
    QString text = (start + words.repeated(length / words.size() + 1)).left(length - end.size()) + end;
    if (text.at(text.size() - 1).isHighSurrogate())
        text[text.size() - 1] = u' ';
    return text;
}

// A window with one field of the program, the text in it and the caret at
// its start, as after a paste and Home.
class TField {
public:
    TField(int length, int kind) : kind_(kind)
    {
        auto* layout = new QVBoxLayout(&window_);
        edit_ = new TEdit(&window_);
        layout->addWidget(edit_);
        window_.resize(200, 40);
        window_.show();
        QApplication::processEvents();
        edit_->setText(LongText(length, kind));
        edit_->setCursorPosition(0);
        QApplication::processEvents();
        accessible_ = QAccessible::queryAccessibleInterface(edit_);
    }

    int kind() const { return kind_; }

    TEdit* edit() const { return edit_; }
    QAccessibleInterface* accessible() const { return accessible_; }
    QAccessibleTextInterface* text() const { return accessible_->textInterface(); }
    int length() const { return text()->characterCount(); }

private:
    int kind_;
    QWidget window_;
    TEdit* edit_ = nullptr;
    QAccessibleInterface* accessible_ = nullptr;
};

// One field per length and text, made once: setting a long text is what the
// editing benchmarks measure, not the others.
std::map<std::pair<int, int>, std::unique_ptr<TField>> fields;

TField& Field(const benchmark::State& state)
{
    const auto key = std::pair{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    auto& field = fields[key];
    if (!field)
        field = std::make_unique<TField>(key.first, key.second);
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
    TField& field = Field(state);
    field.text()->characterRect(0);  // the text laid out, where that is kept
    for (auto _ : state)
        benchmark::DoNotOptimize(field.text()->characterRect(field.length() / 2));
}

// Times `call` alone, each time right after the field got a new text of the
// same length (two texts in turn, so that nothing kept from the last call
// can answer). The field's own setText of that text is timed beside it
// (counter setText_ms), and the call's time against it (per_setText).
template <typename Call>
void TimeFirstCall(benchmark::State& state, Call call)
{
    using Clock = std::chrono::steady_clock;
    TField& field = Field(state);
    const QString text = LongText(field.length(), field.kind());
    const QString texts[] = {text, QStringLiteral("2") + text.mid(1)};
    int turn = 0;
    Clock::duration setting{};
    Clock::duration calling{};
    for (auto _ : state) {
        const auto start = Clock::now();
        field.edit()->setText(texts[turn ^= 1]);
        field.edit()->setCursorPosition(0);
        const auto set = Clock::now();
        benchmark::DoNotOptimize(call(field));
        const auto done = Clock::now();
        setting += set - start;
        calling += done - set;
        state.SetIterationTime(std::chrono::duration<double>(done - set).count());
    }
    const double settingMs = std::chrono::duration<double, std::milli>(setting).count();
    state.counters["setText_ms"] = benchmark::Counter(settingMs, benchmark::Counter::kAvgIterations);
    state.counters["per_setText"] = std::chrono::duration<double, std::milli>(calling).count() / settingMs;
}

void BM_FirstExtents(benchmark::State& state)
{
    TimeFirstCall(state, [](TField& field) {
        return field.text()->characterRect(field.length() / 2);
    });
}

void BM_FirstRange(benchmark::State& state)
{
    TimeFirstCall(state, [](TField& field) {
        return RangeExtents(field.accessible(), 0, field.length());
    });
}

void BM_RangeExtents(benchmark::State& state)
{
    TField& field = Field(state);
    field.text()->characterRect(0);  // the text laid out, where that is kept
    for (auto _ : state)
        benchmark::DoNotOptimize(RangeExtents(field.accessible(), 0, field.length()));
}

void BM_RangeExtentsHalf(benchmark::State& state)
{
    TField& field = Field(state);
    field.text()->characterRect(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(RangeExtents(field.accessible(), field.length() / 2, field.length()));
}

void BM_RangeExtents100(benchmark::State& state)
{
    TField& field = Field(state);
    const int start = std::max(field.length() / 2 - 50, 0);
    const int count = std::min(100, field.length());
    for (auto _ : state)
        benchmark::DoNotOptimize(BridgeWalk(field.text(), start, count));
}

void BM_OffsetAtPoint(benchmark::State& state)
{
    TField& field = Field(state);
    field.text()->characterRect(0);
    const QPoint centre = field.edit()->mapToGlobal(field.edit()->rect().center());
    for (auto _ : state)
        benchmark::DoNotOptimize(field.text()->offsetAtPoint(centre));
}

void BM_TextAtOffset(benchmark::State& state)
{
    TField& field = Field(state);
    const auto boundary = static_cast<QAccessible::TextBoundaryType>(state.range(2));
    int start = 0;
    int end = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(field.text()->textAtOffset(field.length() / 2, boundary, &start, &end));
}

void BM_TextBeforeOffset(benchmark::State& state)
{
    TField& field = Field(state);
    int start = 0;
    int end = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            field.text()->textBeforeOffset(field.length() / 2, QAccessible::WordBoundary, &start, &end));
    }
}

void BM_Text(benchmark::State& state)
{
    TField& field = Field(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(field.text()->text(0, field.length()));
}

void BM_Caret(benchmark::State& state)
{
    TField& field = Field(state);
    for (auto _ : state) {
        field.text()->setCursorPosition(field.length() / 2);
        benchmark::DoNotOptimize(field.text()->cursorPosition());
        field.text()->setCursorPosition(0);
    }
}

void BM_Selection(benchmark::State& state)
{
    TField& field = Field(state);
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
    TField& field = Field(state);
    int start = 0;
    int end = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(field.text()->attributes(field.length() / 2, &start, &end));
}

void BM_InsertText(benchmark::State& state)
{
    TField& field = Field(state);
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
    const QString text = LongText(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QString changed = text;
    changed.insert(changed.size() / 2, u'5');
    for (auto _ : state) {
        edit->setText(changed);
        edit->setText(text);
    }
}

// Each length of each text, a text's lengths one after the other.
void Lengths(benchmark::internal::Benchmark* benchmark)
{
    for (int kind = 0; kind < kKinds; ++kind) {
        for (const int length : {10, 30'000, 1'000'000})
            benchmark->Args({length, kind});
    }
    benchmark->ArgNames({"length", "text"})->Unit(benchmark::kMillisecond);
}

void BoundaryLengths(benchmark::internal::Benchmark* benchmark)
{
    for (int kind = 0; kind < kKinds; ++kind) {
        for (const int length : {10, 30'000, 1'000'000}) {
            for (const auto boundary :
                 {QAccessible::WordBoundary, QAccessible::SentenceBoundary, QAccessible::LineBoundary})
                benchmark->Args({length, kind, boundary});
        }
    }
    benchmark->ArgNames({"length", "text", "boundary"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_CharacterExtents)->Apply(Lengths);
BENCHMARK(BM_FirstExtents)->Apply(Lengths)->UseManualTime();
BENCHMARK(BM_FirstRange)->Apply(Lengths)->UseManualTime();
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
