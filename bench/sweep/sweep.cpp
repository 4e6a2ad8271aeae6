// vesk-sweep: the number format and the year's step of the table checked
// against exact models, value by value, on every core.
//
//   vesk-sweep format [--stride N] [--edges] [--check-slice] [--from P] [--to P] [--all-separators]
//                     [--threads N]
//   vesk-sweep year [--samples N] [--seed S] [--threads N]
//
// "format" runs every finite single (4,278,190,080 values, both signs,
// subnormals and zeros) through FloatToStrF and through an exact formatter
// of its own, under "." / "," and "?" / "~" (--all-separators adds ","
// / "." and a multi-byte pair). --stride N takes every Nth bit pattern
// instead, --edges adds the patterns where the format's rules change;
// --from and --to (bit patterns, 0x... or decimal) limit a sweep of every
// pattern to that range, both ends included, so that it can be run in parts.
// --check-slice first checks that a slice of --stride and --edges is as wide
// as it means to be: the strided patterns set and clear every mantissa bit,
// and the slice holds every edge pattern; it fails without formatting.
// "year" runs single years of the table for capitals across every binade,
// the overflow borders included, a set of rates and principals, against an
// exact model of each single-precision step; --samples adds that many
// random capitals per rate and principal.
//
// Progress goes to stderr; the first differences and the counts to stdout.
// Exit status 0 when nothing differs, 1 on any difference, 2 on bad usage or
// when an exact model fails its own check.

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/sweep/exactformat.h"
#include "bench/sweep/exactstep.h"
#include "errors/exceptions.h"
#include "interest/checkedfloat.h"
#include "interest/computetable.h"
#include "numtext/numtext.h"

namespace {

using vesk::sweep::StepError;

struct Options {
    std::string mode;
    std::uint64_t stride = 0; // 0: every pattern
    std::uint64_t from = 0;
    std::uint64_t to = 0xffffffffu;
    bool edges = false;
    bool checkSlice = false;
    bool allSeparators = false;
    unsigned threads = 0;
    std::uint64_t samples = 0;
    std::uint64_t seed = 1;
    int show = 10;
};

float FromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }
bool IsFinitePattern(std::uint32_t bits) { return ((bits >> 23) & 0xffu) != 0xffu; }

std::string Thousands(std::uint64_t value)
{
    std::string digits = std::to_string(value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    return digits;
}

std::string Duration(double seconds)
{
    const auto total = static_cast<long>(seconds + 0.5);
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ldh%02ldm%02lds", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%ldm%02lds", total / 60, total % 60);
    return text;
}

// Work handed out in chunks of indices; a progress line on stderr now and
// then, rewritten in place on a terminal, one line a minute into a log.
class Progress {
public:
    Progress(const char* what, std::uint64_t total) : what_(what), total_(total) {}

    void Add(std::uint64_t done) { done_.fetch_add(done, std::memory_order_relaxed); }
    void Differ() { differences_.fetch_add(1, std::memory_order_relaxed); }
    std::uint64_t Differences() const { return differences_.load(); }

    void Watch(const std::atomic<bool>& finished)
    {
        const bool terminal = isatty(STDERR_FILENO) != 0;
        const auto every = std::chrono::seconds(terminal ? 1 : 60);
        auto last = start_;
        while (!finished.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const auto now = std::chrono::steady_clock::now();
            if (now - last < every)
                continue;
            last = now;
            Print(terminal ? "\r" : "", terminal ? "" : "\n");
        }
        Print(terminal ? "\r" : "", "\n");
    }

    double Seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    void Print(const char* front, const char* end)
    {
        const std::uint64_t done = done_.load();
        const double seconds = Seconds();
        const double share = total_ == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total_);
        const double left = share > 0 ? seconds / share - seconds : 0.0;
        std::fprintf(stderr, "%s%s: %5.1f %% (%s of %s), %s differ, %s, about %s left   %s", front,
                     what_, 100.0 * share, Thousands(done).c_str(), Thousands(total_).c_str(),
                     Thousands(differences_.load()).c_str(), Duration(seconds).c_str(),
                     Duration(left).c_str(), end);
        std::fflush(stderr);
    }

    const char* what_;
    std::uint64_t total_;
    std::atomic<std::uint64_t> done_{0};
    std::atomic<std::uint64_t> differences_{0};
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Runs work(begin, end) for chunks of [0, total) on `threads` threads, each
// with the program's floating-point rules in force.
template <typename Work>
void RunInParallel(unsigned threads, std::uint64_t total, std::uint64_t chunk, Progress& progress,
                   Work work)
{
    std::atomic<std::uint64_t> next{0};
    std::atomic<bool> finished{false};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            vesk::PutFloatingPointRulesInForce();
            for (;;) {
                const std::uint64_t begin = next.fetch_add(chunk);
                if (begin >= total)
                    break;
                const std::uint64_t end = std::min(total, begin + chunk);
                work(begin, end);
                progress.Add(end - begin);
            }
        });
    }
    std::thread watcher([&] { progress.Watch(finished); });
    for (std::thread& worker : workers)
        worker.join();
    finished = true;
    watcher.join();
}

// The first few differences, in the order found.
class Findings {
public:
    explicit Findings(int keep) : keep_(keep) {}
    void Add(std::string line)
    {
        const std::lock_guard lock(mutex_);
        if (static_cast<int>(lines_.size()) < keep_)
            lines_.push_back(std::move(line));
    }
    void Print() const
    {
        for (const std::string& line : lines_)
            std::printf("  %s\n", line.c_str());
    }

private:
    int keep_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// ---- The number format ----

struct SeparatorSet {
    const char* name;
    vesk::TFormatSettings settings;
};

std::vector<SeparatorSet> SeparatorSets(bool all)
{
    std::vector<SeparatorSet> sets = {
        {"'.' / ','", {".", ","}},
        {"'?' / '~'", {"?", "~"}},
    };
    if (all) {
        sets.push_back({"',' / '.'", {",", "."}});
        sets.push_back({"',' / U+202F", {",", "\u202f"}});
        sets.push_back({"'.' / none", {".", ""}});
    }
    return sets;
}

void AddNeighbours(std::vector<std::uint32_t>& out, float center, int reach)
{
    const auto bits = static_cast<std::int64_t>(Bits(std::abs(center)));
    for (std::int64_t step = -reach; step <= reach; ++step) {
        const std::int64_t pattern = bits + step;
        if (pattern < 0 || pattern > 0x7f7fffff)
            continue;
        out.push_back(static_cast<std::uint32_t>(pattern));
        out.push_back(static_cast<std::uint32_t>(pattern) | 0x80000000u);
    }
}

// The patterns where the format's rules change: zero, the ends of the
// subnormals and of the range, the powers of two and of ten, the halves of
// a cent, the carries of two decimals and of ten significant digits, the
// border of the exponent form. Each with a few neighbours and both signs.
std::vector<std::uint32_t> EdgePatterns()
{
    std::vector<std::uint32_t> out;
    for (std::uint32_t bits : {0u, 1u, 2u, 0x7ffffeu, 0x7fffffu, 0x800000u, 0x800001u, 0x7f7ffffeu,
                               0x7f7fffffu})
        AddNeighbours(out, FromBits(bits), 0);
    for (int k = -149; k <= 127; ++k)
        AddNeighbours(out, std::ldexp(1.0f, k), 2);
    char text[64];
    for (int k = -45; k <= 38; ++k) {
        std::snprintf(text, sizeof text, "1e%d", k);
        AddNeighbours(out, std::strtof(text, nullptr), (k == 10 || k == 36) ? 16 : 3);
    }
    // Two decimals carrying into a new integer digit: 9.995, 99.995, ...
    for (int d = 1; d <= 10; ++d) {
        std::snprintf(text, sizeof text, "%.*s.995", d, "9999999999");
        AddNeighbours(out, std::strtof(text, nullptr), 3);
    }
    // Ten significant digits carrying: 99999999995, 999999999950, ...
    for (int d = 11; d <= 38; ++d) {
        std::snprintf(text, sizeof text, "9999999999.5e%d", d - 10);
        AddNeighbours(out, std::strtof(text, nullptr), 3);
    }
    // Exact halves of a cent are the odd eighths: the first ones, and those
    // beside every power of two up to 2^20, the last binade with eighths.
    for (int odd = 1; odd < 200; odd += 2)
        AddNeighbours(out, static_cast<float>(odd) / 8.0f, 1);
    for (int k = 0; k <= 21; ++k) {
        const float power = std::ldexp(1.0f, k);
        for (int odd = 1; odd <= 7; odd += 2) {
            AddNeighbours(out, power - static_cast<float>(odd) / 8.0f, 1);
            if (k < 21)
                AddNeighbours(out, power + static_cast<float>(odd) / 8.0f, 1);
        }
    }
    // Near halves of a cent that are not exact: n.005, n.015, n.995.
    for (const char* whole : {"0", "1", "10", "100", "1000", "10000", "100000", "1000000"}) {
        for (const char* fraction : {".005", ".015", ".045", ".995"}) {
            std::snprintf(text, sizeof text, "%s%s", whole, fraction);
            AddNeighbours(out, std::strtof(text, nullptr), 2);
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Whether a slice is as wide as it means to be: among the finite strided
// patterns every mantissa bit is seen both set and clear (an even stride
// leaves the low bits clear for good), and the slice holds every edge
// pattern. The named edges are listed here on their own, so that they are
// checked even if the edge list loses them: both zeros, the smallest and
// largest subnormals, the smallest normal, 1.0, the largest finite and
// every power of two, each with both signs. Infinities and NaNs are no
// edge: the sweep formats finite values only. Prints what is missing;
// returns the number of faults.
int CheckSlice(const std::vector<std::uint32_t>& strided, std::vector<std::uint32_t> slice)
{
    int faults = 0;
    std::uint32_t seenSet = 0, seenClear = 0;
    for (const std::uint32_t bits : strided) {
        if (!IsFinitePattern(bits))
            continue;
        seenSet |= bits;
        seenClear |= ~bits;
    }
    for (int bit = 0; bit < 23; ++bit) {
        const std::uint32_t mask = 1u << bit;
        if ((seenSet & mask) == 0 || (seenClear & mask) == 0) {
            std::printf("slice: mantissa bit %d is never %s among the strided patterns\n", bit,
                        (seenSet & mask) == 0 ? "set" : "clear");
            ++faults;
        }
    }
    std::vector<std::uint32_t> named = {0u, 1u, 0x7fffffu, 0x800000u, 0x3f800000u, 0x7f7fffffu};
    for (std::uint32_t bits = 1; bits < 0x800000u; bits <<= 1)
        named.push_back(bits); // 2^-149 to 2^-127
    for (std::uint32_t exponent = 1; exponent < 0xffu; ++exponent)
        named.push_back(exponent << 23); // 2^-126 to 2^127
    const std::size_t positives = named.size();
    for (std::size_t i = 0; i < positives; ++i)
        named.push_back(named[i] | 0x80000000u);
    std::vector<std::uint32_t> edges = EdgePatterns();
    edges.insert(edges.end(), named.begin(), named.end());
    std::sort(slice.begin(), slice.end());
    int missing = 0;
    for (const std::uint32_t bits : edges) {
        if (std::binary_search(slice.begin(), slice.end(), bits))
            continue;
        if (missing++ < 10)
            std::printf("slice: edge pattern 0x%08" PRIx32 " is not in the slice\n", bits);
    }
    if (missing > 0)
        std::printf("slice: %d edge patterns missing\n", missing);
    faults += missing;
    if (faults == 0)
        std::printf("slice: every mantissa bit set and clear among %zu strided patterns, all %zu edge "
                    "patterns held\n", strided.size(), edges.size());
    return faults;
}

int SweepFormat(const Options& options)
{
    const std::vector<SeparatorSet> sets = SeparatorSets(options.allSeparators);
    std::vector<std::uint32_t> patterns;
    const bool everyPattern = options.stride == 0 && !options.edges;
    if (!everyPattern) {
        if (options.stride != 0) {
            for (std::uint64_t p = 0; p <= 0xffffffffu; p += options.stride)
                patterns.push_back(static_cast<std::uint32_t>(p));
        }
        const std::vector<std::uint32_t> strided = patterns;
        if (options.edges) {
            const std::vector<std::uint32_t> edges = EdgePatterns();
            patterns.insert(patterns.end(), edges.begin(), edges.end());
        }
        if (options.checkSlice && CheckSlice(strided, patterns) != 0)
            return 1;
    }
    const std::uint64_t first = everyPattern ? options.from : 0;
    const std::uint64_t total = everyPattern ? options.to - options.from + 1 : patterns.size();

    const unsigned threads = options.threads;
    char range[64];
    std::snprintf(range, sizeof range, "0x%08" PRIx64 " to 0x%08" PRIx64, options.from, options.to);
    std::printf("format: %s patterns%s%s, %zu separator sets, %u threads\n",
                everyPattern ? Thousands(total).c_str() : Thousands(patterns.size()).c_str(),
                everyPattern ? ", every one from " : "", everyPattern ? range : "", sets.size(),
                threads);
    std::fflush(stdout);

    Progress progress("format", total);
    Findings findings(options.show);
    std::atomic<std::uint64_t> checked{0};
    RunInParallel(threads, total, everyPattern ? (1u << 20) : 4096u, progress,
                  [&](std::uint64_t begin, std::uint64_t end) {
        vesk::sweep::FormattedText mine;
        std::uint64_t finite = 0;
        for (std::uint64_t i = begin; i < end; ++i) {
            const auto bits = everyPattern ? static_cast<std::uint32_t>(first + i) : patterns[i];
            if (!IsFinitePattern(bits))
                continue;
            ++finite;
            const float value = FromBits(bits);
            for (const SeparatorSet& set : sets) {
                const std::string program =
                    vesk::FloatToStrF(value, vesk::TFloatFormat::ffNumber, 8, 2, set.settings);
                vesk::sweep::FormatExactly(value, set.settings.DecimalSeparator,
                                           set.settings.ThousandSeparator, mine);
                if (program != mine.View()) {
                    progress.Differ();
                    char head[96];
                    std::snprintf(head, sizeof head, "0x%08" PRIx32 " under %s: ", bits, set.name);
                    findings.Add(std::string(head) + vesk::sweep::ExactDecimal(value) +
                                 " gives \"" + program + "\", exactly \"" +
                                 std::string(mine.View()) + "\"");
                }
            }
        }
        checked.fetch_add(finite, std::memory_order_relaxed);
    });

    const std::uint64_t differences = progress.Differences();
    std::printf("format: %s values checked (%s texts), %s differ, %.1f s on %u threads\n",
                Thousands(checked.load()).c_str(),
                Thousands(checked.load() * sets.size()).c_str(), Thousands(differences).c_str(),
                progress.Seconds(), threads);
    findings.Print();
    return differences == 0 ? 0 : 1;
}

// ---- The year's step ----

struct ProgramYear {
    StepError error = StepError::None;
    vesk::TRow row;
};

ProgramYear RunProgramYear(float capital, float rate, float principal)
{
    ProgramYear year;
    try {
        year.row = vesk::ComputeYear(1, capital, rate, principal);
    } catch (const vesk::EOverflow&) {
        year.error = StepError::Overflow;
    } catch (const vesk::EInvalidOp&) {
        year.error = StepError::InvalidOp;
    } catch (const vesk::EDivByZero&) {
        year.error = StepError::DivByZero;
    }
    return year;
}

std::string DescribeYear(StepError error, float interest, float capital, int marks)
{
    if (error != StepError::None)
        return vesk::sweep::StepErrorName(error);
    char text[96];
    std::snprintf(text, sizeof text, "%a / %a / %d marks", static_cast<double>(interest),
                  static_cast<double>(capital), marks);
    return text;
}

struct YearCase {
    float capital;
    float rate;
    float principal;
};

bool SameYear(const ProgramYear& program, const vesk::sweep::ExactYear& exact)
{
    if (program.error != exact.error)
        return false;
    if (exact.error != StepError::None)
        return true;
    return Bits(program.row.interest) == Bits(exact.interest) &&
           Bits(program.row.capital) == Bits(exact.capital) && program.row.marks == exact.marks;
}

const std::vector<float>& Rates()
{
    static const std::vector<float> rates = {
        0.0f, -0.0f, 0.5f, 1.0f, 2.5f, 3.5f, 4.0f, 5.0f, -5.0f, 7.25f, 10.0f, 12.34f, 17.0f,
        20.0f, 50.0f, 85.0f, 99.99f, 100.0f, -50.0f, -100.0f, -150.0f, -250.0f, 1000.0f, 1e-3f,
        2.98e-6f, 3e-6f, 1e-30f, 1e-38f, 1e-45f, 1e30f, 3.4028235e38f, -3.4028235e38f,
    };
    return rates;
}

// The principals: 0 stands for "the capital itself", the first year of a
// table; the others are fixed.
const std::vector<float>& Principals()
{
    static const std::vector<float> principals = {0.0f, 1000.0f, -100.0f, 1e-40f, 1e-45f, 3e38f};
    return principals;
}

// The first positive capital (as a bit pattern) at which `fails` holds, by
// bisection over the ordered patterns; 0x7f800000 when even the largest
// single passes.
template <typename Fails>
std::uint32_t FirstFailingCapital(Fails fails)
{
    std::uint32_t low = 0;           // passes
    std::uint32_t high = 0x7f800000; // fails (infinity, never tried)
    if (fails(FromBits(0)))
        return 0;
    while (high - low > 1) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (fails(FromBits(middle)))
            high = middle;
        else
            low = middle;
    }
    return high;
}

std::vector<YearCase> YearCases(const Options& options)
{
    std::vector<YearCase> cases;
    std::mt19937_64 random(options.seed);
    std::vector<std::uint32_t> capitals;
    // Every binade, both signs: its ends, its middle, and a few others.
    for (std::uint32_t biased = 0; biased <= 254; ++biased) {
        std::vector<std::uint32_t> fractions = {0u, 1u, 2u, 0x400000u, 0x7ffffeu, 0x7fffffu};
        for (int i = 0; i < 2; ++i)
            fractions.push_back(static_cast<std::uint32_t>(random() & 0x7fffffu));
        for (std::uint32_t fraction : fractions) {
            capitals.push_back((biased << 23) | fraction);
            capitals.push_back((biased << 23) | fraction | 0x80000000u);
        }
    }
    for (float rate : Rates()) {
        for (float principal : Principals()) {
            auto add = [&](std::uint32_t bits) {
                const float capital = FromBits(bits);
                cases.push_back({capital, rate, Bits(principal) == 0 ? capital : principal});
            };
            for (std::uint32_t bits : capitals)
                add(bits);
            // Where the year first fails, and where its product or sum first
            // overflows: a few patterns either side, both signs.
            const float fixedPrincipal = Bits(principal) == 0 ? 0.0f : principal;
            const auto anyError = [&](float capital) {
                const float ofYear = Bits(fixedPrincipal) == 0 ? capital : fixedPrincipal;
                return vesk::sweep::ExactYearStep(capital, rate, ofYear).error != StepError::None;
            };
            const auto overflow = [&](float capital) {
                const auto product = vesk::sweep::ExactMul(capital, rate);
                if (product.error != StepError::None)
                    return true;
                const auto interest = vesk::sweep::ExactDiv(product.value, 100.0f);
                return vesk::sweep::ExactAdd(capital, interest.value).error != StepError::None;
            };
            for (const std::uint32_t border : {FirstFailingCapital(anyError), FirstFailingCapital(overflow)}) {
                for (std::int64_t step = -8; step <= 8; ++step) {
                    const std::int64_t pattern = static_cast<std::int64_t>(border) + step;
                    if (pattern < 0 || pattern > 0x7f7fffff)
                        continue;
                    add(static_cast<std::uint32_t>(pattern));
                    add(static_cast<std::uint32_t>(pattern) | 0x80000000u);
                }
            }
            // Random finite capitals, uniform over the bit patterns.
            for (std::uint64_t i = 0; i < options.samples; ++i) {
                std::uint32_t bits = 0;
                do {
                    bits = static_cast<std::uint32_t>(random());
                } while (!IsFinitePattern(bits));
                add(bits);
            }
        }
    }
    return cases;
}

int SweepYear(const Options& options)
{
    const std::vector<YearCase> cases = YearCases(options);
    std::printf("year: %s years (capital, rate, principal), %u threads\n",
                Thousands(cases.size()).c_str(), options.threads);
    std::fflush(stdout);
    Progress progress("year", cases.size());
    Findings findings(options.show);
    std::atomic<std::uint64_t> failing{0};
    RunInParallel(options.threads, cases.size(), 1024, progress, [&](std::uint64_t begin, std::uint64_t end) {
        std::uint64_t errors = 0;
        for (std::uint64_t i = begin; i < end; ++i) {
            const YearCase& c = cases[i];
            const ProgramYear program = RunProgramYear(c.capital, c.rate, c.principal);
            const vesk::sweep::ExactYear exact = vesk::sweep::ExactYearStep(c.capital, c.rate, c.principal);
            if (exact.error != StepError::None)
                ++errors;
            if (!SameYear(program, exact)) {
                progress.Differ();
                char head[128];
                std::snprintf(head, sizeof head, "capital 0x%08" PRIx32 ", rate 0x%08" PRIx32
                              ", principal 0x%08" PRIx32 ": ",
                              Bits(c.capital), Bits(c.rate), Bits(c.principal));
                findings.Add(std::string(head) + "program " +
                             DescribeYear(program.error, program.row.interest, program.row.capital,
                                          program.row.marks) +
                             ", exactly " +
                             DescribeYear(exact.error, exact.interest, exact.capital, exact.marks));
            }
        }
        failing.fetch_add(errors, std::memory_order_relaxed);
    });
    const std::uint64_t differences = progress.Differences();
    std::printf("year: %s years checked (%s of them failing years), %s differ, %.1f s on %u threads\n",
                Thousands(cases.size()).c_str(), Thousands(failing.load()).c_str(),
                Thousands(differences).c_str(), progress.Seconds(), options.threads);
    findings.Print();
    return differences == 0 ? 0 : 1;
}

[[noreturn]] void Usage(const char* problem)
{
    std::fprintf(stderr,
                 "vesk-sweep: %s\n"
                 "usage: vesk-sweep format [--stride N] [--edges] [--check-slice] [--from P] [--to P]\n"
                 "                         [--all-separators] [--threads N] [--show N]\n"
                 "       vesk-sweep year [--samples N] [--seed S] [--threads N] [--show N]\n",
                 problem);
    std::exit(2);
}

std::uint64_t NumberArgument(int& i, int argc, char** argv)
{
    if (i + 1 >= argc)
        Usage("an option lacks its number");
    char* end = nullptr;
    const char* text = argv[++i];
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const unsigned long long value = std::strtoull(hex ? text + 2 : text, &end, hex ? 16 : 10);
    if (hex && end == text + 2)
        Usage("an option's number is not a whole number");
    if (end == text || *end != '\0')
        Usage("an option's number is not a whole number");
    return value;
}

Options ParseOptions(int argc, char** argv)
{
    if (argc < 2)
        Usage("which sweep: format or year?");
    Options options;
    options.mode = argv[1];
    if (options.mode != "format" && options.mode != "year")
        Usage("the sweep is format or year");
    for (int i = 2; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--stride")
            options.stride = NumberArgument(i, argc, argv);
        else if (option == "--from")
            options.from = NumberArgument(i, argc, argv);
        else if (option == "--to")
            options.to = NumberArgument(i, argc, argv);
        else if (option == "--edges")
            options.edges = true;
        else if (option == "--check-slice")
            options.checkSlice = true;
        else if (option == "--all-separators")
            options.allSeparators = true;
        else if (option == "--threads")
            options.threads = static_cast<unsigned>(NumberArgument(i, argc, argv));
        else if (option == "--samples")
            options.samples = NumberArgument(i, argc, argv);
        else if (option == "--seed")
            options.seed = NumberArgument(i, argc, argv);
        else if (option == "--show")
            options.show = static_cast<int>(NumberArgument(i, argc, argv));
        else
            Usage("unknown option");
    }
    if (options.from > options.to || options.to > 0xffffffffu)
        Usage("--from and --to are bit patterns from 0 to 0xffffffff, --from not above --to");
    if ((options.from != 0 || options.to != 0xffffffffu) && (options.stride != 0 || options.edges))
        Usage("--from and --to limit a sweep of every pattern, not --stride or --edges");
    if (options.checkSlice && (options.mode != "format" || (options.stride == 0 && !options.edges)))
        Usage("--check-slice checks a format sweep's slice of --stride and --edges");
    if (options.threads == 0)
        options.threads = std::max(1u, std::thread::hardware_concurrency());
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    // The exact models first prove themselves on hand-worked cases.
    const int modelFailures = vesk::sweep::SelfCheckFormatter() + vesk::sweep::SelfCheckStep();
    if (modelFailures != 0) {
        std::fprintf(stderr, "vesk-sweep: the exact models fail %d of their own checks\n", modelFailures);
        return 2;
    }
    return options.mode == "format" ? SweepFormat(options) : SweepYear(options);
}
