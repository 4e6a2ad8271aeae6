// Speed of the number texts and of the interest table, each against the
// standard library doing the nearest comparable work on the same inputs.

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "interest/computetable.h"
#include "interest/rowlayout.h"
#include "numtext/numtext.h"

namespace {

const vesk::TFormatSettings kGerman{",", "."};

// What pupils type into the three fields.
constexpr std::array<std::string_view, 16> kPupilTexts{
    "1000", "4",   "3,5",    "12500,75", "0,5", "-5",   "1e3",  "250",
    "0,25", "100000", "2,75", "15",      "99,99", "1500,5", "7", "30000",
};

// The same numbers with "." as decimal point, the only one from_chars knows.
std::vector<std::string> WithDecimalPoint()
{
    std::vector<std::string> texts;
    for (std::string_view text : kPupilTexts) {
        std::string t(text);
        for (char& c : t)
            if (c == ',')
                c = '.';
        texts.push_back(std::move(t));
    }
    return texts;
}

// Values as the table writes them: interests, capitals, halves, negatives.
constexpr std::array<float, 16> kTableValues{
    40.0f,        1040.0f,     41.6f,         1081.6f,     43.264f,       1124.864f,
    1628.8946f,   0.125f,      -3.14159f,     99999.9921875f, 1234567.875f, 50.0f,
    12345678.0f,  -5.0f,       0.005f,        250000.0f,
};

void BM_StrToFloat(benchmark::State& state)
{
    for (auto _ : state) {
        for (std::string_view text : kPupilTexts) {
            double value = vesk::StrToFloat(text, kGerman);
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPupilTexts.size()));
}
BENCHMARK(BM_StrToFloat);

void BM_from_chars(benchmark::State& state)
{
    const std::vector<std::string> texts = WithDecimalPoint();
    for (auto _ : state) {
        for (const std::string& text : texts) {
            double value = 0.0;
            const char* first = text.data();
            if (!text.empty() && text.front() == '+')
                ++first; // from_chars takes no plus sign; none in the corpus
            auto [ptr, ec] = std::from_chars(first, text.data() + text.size(), value);
            if (ec != std::errc() || ptr != text.data() + text.size())
                std::abort();
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_from_chars);

void BM_FloatToStrF(benchmark::State& state)
{
    for (auto _ : state) {
        for (float value : kTableValues) {
            std::string text = vesk::FloatToStrF(value, vesk::TFloatFormat::ffNumber, 8, 2, kGerman);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kTableValues.size()));
}
BENCHMARK(BM_FloatToStrF);

// to_chars writes "-1234567.88"; the grouping pass makes it "-1.234.567,88".
std::string GroupedFixed2(float value)
{
    char digits[64];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
    if (ec != std::errc())
        std::abort();
    const char* first = digits;
    std::string text;
    text.reserve(static_cast<std::size_t>(end - digits) + 16);
    if (*first == '-')
        text += *first++;
    const char* const last = end;
    const char* point = last - 3; // two decimals after the point
    auto intDigits = point - first;
    for (const char* p = first; p != point; ++p) {
        text += *p;
        --intDigits;
        if (intDigits > 0 && intDigits % 3 == 0)
            text += '.';
    }
    text += ',';
    text.append(point + 1, last);
    return text;
}

void BM_to_chars(benchmark::State& state)
{
    for (auto _ : state) {
        for (float value : kTableValues) {
            std::string text = GroupedFixed2(value);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kTableValues.size()));
}
BENCHMARK(BM_to_chars);

struct Drawing {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::string text;
};

// The heaviest press that runs to the end: 255 rows, and from year 16 on
// every bar is cut at 255 marks. A higher rate fails in a late year because
// the bar value leaves the 64-bit range.
void BM_ComputeTable(benchmark::State& state)
{
    std::vector<vesk::TRow> rows(255);
    std::size_t count = 0;
    const vesk::RowSink record = [&](const vesk::TRow& row) { rows[count++] = row; };
    for (auto _ : state) {
        count = 0;
        vesk::ComputeTable("100", "17", "255", kGerman, record);
        benchmark::DoNotOptimize(rows.data());
    }
    if (count != 255)
        state.SkipWithError("the heaviest press gave an unexpected number of rows");
    state.counters["rows"] = static_cast<double>(count);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_ComputeTable)->Unit(benchmark::kMicrosecond);

// The same press laid out as drawings, every text formatted (63,263 in all),
// as a caller that needs every drawing gets them.
void BM_ComputeTableDrawings(benchmark::State& state)
{
    std::vector<Drawing> drawings(255 * (3 + 255));
    std::size_t count = 0;
    const vesk::DrawText record = [&](std::int32_t x, std::int32_t y, std::string_view text) {
        Drawing& d = drawings[count++];
        d.x = x;
        d.y = y;
        d.text.assign(text);
    };
    const vesk::TRowLayout designed;
    for (auto _ : state) {
        count = 0;
        vesk::ComputeTable("100", "17", "255", kGerman,
                           [&](const vesk::TRow& row) { designed.DrawRow(row, kGerman, record); });
        benchmark::DoNotOptimize(drawings.data());
    }
    if (count != 63263)
        state.SkipWithError("the heaviest press drew an unexpected number of texts");
    state.counters["drawings"] = static_cast<double>(count);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_ComputeTableDrawings)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
