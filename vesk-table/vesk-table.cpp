// vesk-table: the compound-interest table of VESK on the command line, for
// scripts, printing and checking results. It computes exactly what the
// window draws, under the same regional separators.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors/exceptions.h"
#include "interest/checkedfloat.h"
#include "interest/computetable.h"
#include "interest/rowlayout.h"
#include "interest/tabletext.h"
#include "numtext/formatsettings.h"
#include "numtext/numtext.h"
#include "regional/regional.h"
#include "vesk-table/console.h"
#include "vesk-table/visibletext.h"

namespace {

constexpr std::string_view kUsage =
    "usage: vesk-table [--drawings] [--decimal-separator=C] [--thousand-separator=C] [--]"
    " PRINCIPAL RATE TERM\n";

constexpr std::string_view kHelp =
    "\n"
    "Prints the compound-interest table of VESK: one line per year with the year,\n"
    "the interest, the capital and the bar of \"#\" marks, separated by tabs.\n"
    "RATE is the annual interest rate in percent, TERM the number of years (0 to 255).\n"
    "Numbers are read and written with the separators of the user's locale.\n"
    "\n"
    "options:\n"
    "  --drawings                every drawing of the window instead, one per line:\n"
    "                            X, a tab, Y, a tab, the text\n"
    "  --decimal-separator=C     decimal separator C (one character) instead of the locale's\n"
    "  --thousand-separator=C    thousands separator C (one character, or nothing for\n"
    "                            no grouping) instead of the locale's\n"
    "  --help                    show this text and exit\n"
    "  --version                 show the version and exit\n"
    "  --                        end of options; a negative rate such as -5 needs none\n"
    "\n"
    "exit status: 0 when the table is complete, 1 on an error in the input or the\n"
    "arithmetic (the rows before it stay printed), 2 on bad usage.\n"
    "Control characters of an argument are written escaped in a message (\\n, \\x1b, ...).\n";

constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

using vesk_table::Write;

bool IsOneCharacter(std::string_view text)
{
    const std::size_t length = vesk::FirstCharacterLength(text);
    return length != 0 && length == text.size();
}

struct Arguments {
    bool help = false;
    bool version = false;
    bool drawings = false;
    std::optional<std::string> decimalSeparator;
    std::optional<std::string> thousandSeparator;
    std::vector<std::string_view> positional;
};

// Only the options below are options, and only up to "--"; every other
// argument is positional, so a negative number such as -5 is a value. An
// argument that starts with "--" before the end of the options is never a
// number, so an unknown one is a mistake and not a value.
std::optional<Arguments> ParseArguments(const std::vector<std::string>& argv, std::string& problem)
{
    Arguments arguments;
    bool optionsEnded = false;
    for (std::size_t index = 1; index < argv.size(); ++index) {
        const std::string_view argument = argv[index];
        if (optionsEnded || !argument.starts_with("--")) {
            arguments.positional.push_back(argument);
            continue;
        }
        constexpr std::string_view kDecimal = "--decimal-separator=";
        constexpr std::string_view kThousand = "--thousand-separator=";
        if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            arguments.help = true;
        } else if (argument == "--version") {
            arguments.version = true;
        } else if (argument == "--drawings") {
            arguments.drawings = true;
        } else if (argument.starts_with(kDecimal)) {
            const std::string_view value = argument.substr(kDecimal.size());
            if (!IsOneCharacter(value)) {
                problem = "the decimal separator must be one character";
                return std::nullopt;
            }
            arguments.decimalSeparator = std::string(value);
        } else if (argument.starts_with(kThousand)) {
            const std::string_view value = argument.substr(kThousand.size());
            if (!value.empty() && !IsOneCharacter(value)) {
                problem = "the thousands separator must be one character or nothing";
                return std::nullopt;
            }
            arguments.thousandSeparator = std::string(value);
        } else {
            problem = "unknown option " + std::string(argument);
            return std::nullopt;
        }
    }
    if (!arguments.help && !arguments.version && arguments.positional.size() != 3) {
        problem = "expected PRINCIPAL, RATE and TERM, got "
                + std::to_string(arguments.positional.size()) + " argument(s)";
        return std::nullopt;
    }
    return arguments;
}

// Collects the output lines of one table in a buffer and hands them to
// standard output in large pieces.
class TableWriter {
public:
    TableWriter(bool drawings, const vesk::TFormatSettings& settings)
        : drawings_(drawings), settings_(settings)
    {
    }

    void Row(const vesk::TRow& row)
    {
        if (drawings_) {
            // Without a font nothing is measured: the designed positions.
            designed_.DrawRow(row, settings_, [this](std::int32_t x, std::int32_t y, std::string_view text) {
                line_ += vesk::IntToStr(x);
                line_ += '\t';
                line_ += vesk::IntToStr(y);
                line_ += '\t';
                line_ += text;
                line_ += '\n';
            });
        } else {
            // The row's cells, separated by tabs.
            for (const std::string& cell : vesk::RowCells(row, settings_)) {
                line_ += cell;
                line_ += '\t';
            }
            line_.back() = '\n';
        }
        if (line_.size() >= kFlushSize)
            Flush();
    }

    // Everything written so far goes out; called at the end and on an error.
    void Flush()
    {
        Write(stdout, line_);
        line_.clear();
    }

private:
    static constexpr std::size_t kFlushSize = 1 << 16;
    bool drawings_;
    const vesk::TFormatSettings& settings_;
    const vesk::TRowLayout designed_;
    std::string line_;
};

// Standard output must have taken every line; a full disk or a closed pipe
// is an error, not a complete table.
bool OutputWritten()
{
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

int ReportWriteError()
{
    const int error = errno;
    Write(stderr, "vesk-table: cannot write the table: ");
    Write(stderr, error != 0 ? std::strerror(error) : "output error");
    Write(stderr, "\n");
    return kExitError;
}

} // namespace

int main(int argc, char** argv)
{
    vesk_table::PrepareStandardStreams();
    const std::vector<std::string> argumentTexts = vesk_table::Utf8Arguments(argc, argv);
    std::string problem;
    const std::optional<Arguments> arguments = ParseArguments(argumentTexts, problem);
    if (!arguments) {
        Write(stderr, "vesk-table: ");
        Write(stderr, VisibleText(problem));
        Write(stderr, "\n");
        Write(stderr, kUsage);
        Write(stderr, "Try 'vesk-table --help' for more information.\n");
        return kExitUsage;
    }
    if (arguments->help) {
        Write(stdout, kUsage);
        Write(stdout, kHelp);
        return OutputWritten() ? 0 : ReportWriteError();
    }
    if (arguments->version) {
        Write(stdout, "vesk-table " VESK_VERSION "\n");
        return OutputWritten() ? 0 : ReportWriteError();
    }

    // The same start as the window's: the floating-point rules, then the
    // separators of the user's locale unless an option gives one.
    vesk::PutFloatingPointRulesInForce();
    vesk::TFormatSettings settings = vesk::ReadRegionalFormatSettings();
    if (arguments->decimalSeparator)
        settings.DecimalSeparator = *arguments->decimalSeparator;
    if (arguments->thousandSeparator)
        settings.ThousandSeparator = *arguments->thousandSeparator;

    TableWriter writer(arguments->drawings, settings);
    try {
        vesk::ComputeTable(arguments->positional[0], arguments->positional[1],
                           arguments->positional[2], settings,
                           [&writer](const vesk::TRow& row) { writer.Row(row); });
    } catch (const vesk::Exception& error) {
        // The rows before the error stay printed, ahead of the error line.
        writer.Flush();
        if (!OutputWritten())
            return ReportWriteError();
        Write(stderr, error.KindName());
        Write(stderr, ": ");
        // The message quotes the argument: one error, one line.
        Write(stderr, VisibleText(error.Message()));
        Write(stderr, "\n");
        return kExitError;
    }
    writer.Flush();
    return OutputWritten() ? 0 : ReportWriteError();
}
