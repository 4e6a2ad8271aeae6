// Runs the real vesk-table executable and checks what it prints, where, and
// its exit status.

#ifdef _WIN32
#include <windows.h>

#include "numtext/utf16.h"
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/core/required.h"

namespace {

// What one run left behind. The status is -1 when Spawn got no exit status, and out stays empty
// when the caller named the output file.
struct Result {
    std::string out;
    std::string err;
    int status = -1;
};

// Binary mode keeps line ends as the tool wrote them, so a carriage return before a newline would
// fail the comparison on Windows too. A file that cannot be opened reads as an empty text.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

#ifdef _WIN32
// wchar_t has 16 bits on Windows, so the UTF-16 units copy over one to one. The three-byte form of
// a lone surrogate passes too, which lets a test put one on the command line.
std::wstring Wide(const std::string& text)
{
    const std::u16string wide = vesk::Utf8ToUtf16(text);
    return std::wstring(wide.begin(), wide.end());
}

// One argument as the C runtime's command-line parser reads it back.
std::wstring Quoted(const std::wstring& argument)
{
    // An argument without blanks or quotes goes through as it is, backslashes included, since they
    // are special only in front of a quote. An empty one needs its quotes, or the tool would see
    // one argument fewer.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote the pending backslashes are doubled and one more escapes the quote;
        // before another character they stay as counted. So one backslash and a quote turn into
        // three backslashes and a quote.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // The closing quote follows, so backslashes at the end are doubled too: a single one would
    // escape that quote and pull the next argument into this one.
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

std::string TempPath(const char* stem)
{
    static int counter = 0;
    return std::string(::testing::TempDir()) + "vesk-table-" + stem + "-"
         + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
}

// The TRUE makes the handle inheritable, which the child needs to write through it. CREATE_ALWAYS
// creates the file, as TempPath above gives just a name.
HANDLE OpenForChild(const std::string& path)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs vesk-table with the arguments in an environment of exactly the given
// variables (and those Windows itself needs to start a process), its output
// going to the two files. Gives its exit status, -1 when it did not run.
int Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
          const std::string& outPath, const std::string& errPath)
{
    // CreateProcessW gets no separate program name and takes the first word of this line, so a
    // path with blanks must be quoted. It may write into the buffer, hence the mutable string.
    std::wstring commandLine = Quoted(Wide(VESK_TABLE_PATH));
    for (const std::string& a : args)
        commandLine += L" " + Quoted(Wide(a));
    // Each variable ends with a NUL and one further NUL ends the block. Its characters are wide,
    // which is why CREATE_UNICODE_ENVIRONMENT is passed below.
    std::wstring block;
    for (const char* keep : {"SystemRoot", "WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES"}) {
        if (const char* value = std::getenv(keep))
            block += Wide(std::string(keep) + "=" + value) + L'\0';
    }
    // The locale variables are left out: a process that Wine starts keeps
    // the user's settings of the test run, and one started under other
    // variables would rewrite them in the prefix's registry for every other.
    for (const std::string& e : env) {
        if (!e.starts_with("LC_") && !e.starts_with("LANG="))
            block += Wide(e) + L'\0';
    }
    block += L'\0';

    int result = -1;
    const HANDLE out = OpenForChild(outPath);
    const HANDLE err = OpenForChild(errPath);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(), nullptr,
                       &startup, &process)) {
        // Without the wait the exit code could be read while the tool still runs, which gives
        // STILL_ACTIVE, and the output files could be incomplete.
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD status = 0;
        if (GetExitCodeProcess(process.hProcess, &status))
            result = static_cast<int>(status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // These must be closed before RunTable removes the files: they were opened without
    // FILE_SHARE_DELETE, so removal would fail while they are open.
    CloseHandle(out);
    CloseHandle(err);
    return result;
}
#else
// mkstemp replaces the six X in place and creates the file. Just the name is kept, but the file
// has to exist already, because Spawn opens it without O_CREAT.
std::string TempPath(const char* stem)
{
    std::string path = std::string(::testing::TempDir()) + "vesk-table-" + stem + "-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd >= 0)
        close(fd);
    return path;
}

// Runs vesk-table with the arguments in an environment of exactly the given
// variables, its output going to the two files. Gives its exit status, -1
// when it did not run or did not exit.
int Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
          const std::string& outPath, const std::string& errPath)
{
    // argv points into these strings, so the vector must be complete before the first pointer is
    // taken; a later reallocation would leave them dangling. The null pointer marks the end of the
    // list for posix_spawn.
    std::vector<std::string> argStrings{VESK_TABLE_PATH};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = env;
    std::vector<char*> envp;
    for (std::string& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both are opened in the child, as its descriptors 1 and 2. Nothing is created here, so the
    // mode of 0 is unused, and a device such as /dev/full works as well as a file.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_TRUNC, 0);
    int result = -1;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        // A tool killed by a signal has no exit status; the result then stays -1 and matches none
        // of the statuses the tests expect.
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            result = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

#endif

// Runs vesk-table as Spawn does, standard output going to `outPath` (a fresh
// file by default, read and removed afterwards).
Result RunTable(const std::vector<std::string>& args, const std::vector<std::string>& env,
                std::string outPath = {})
{
    // A path given by the caller is neither read nor removed. Reading /dev/full, which one test
    // passes, would yield zero bytes without end.
    const bool ownOut = outPath.empty();
    if (ownOut)
        outPath = TempPath("out");
    const std::string errPath = TempPath("err");
    Result result;
    result.status = Spawn(args, env, outPath, errPath);
    if (ownOut) {
        result.out = ReadFile(outPath);
        std::remove(outPath.c_str());
    }
    result.err = ReadFile(errPath);
    std::remove(errPath.c_str());
    return result;
}

// LC_ALL outranks LANG and the other LC_ variables. On Windows Spawn drops these entries, so there
// the lists do not choose a locale and the user's settings apply.
const std::vector<std::string> kCLocale{"LC_ALL=C"};
const std::vector<std::string> kGermanLocale{"LC_ALL=de_DE.UTF-8"};
#ifndef _WIN32
const std::vector<std::string> kFrenchLocale{"LC_ALL=fr_FR.UTF-8"};
const std::vector<std::string> kNoLocale{};
#endif

constexpr const char* kUsageLine =
    "usage: vesk-table [--drawings] [--decimal-separator=C] [--thousand-separator=C] [--] "
    "PRINCIPAL RATE TERM\n";

std::string Marks(int count) { return std::string(static_cast<std::size_t>(count), '#'); }

// One line of the default output: year, interest, capital, marks.
std::string Line(int year, const std::string& interest, const std::string& capital, int marks)
{
    // The tab before the marks is written even for a bar of none, so a line keeps its four
    // columns.
    return std::to_string(year) + "\t" + interest + "\t" + capital + "\t" + Marks(marks) + "\n";
}

// 1000 at 4 percent: 40 makes 1040, then 41.60 makes 1081.60, then 43.264 makes 1124.864, shown as
// 1.124,86. The marks fit 20 times capital over principal, cut to a whole number: 20.8 gives 20,
// 21.632 gives 21, 22.497 gives 22.
const std::string kWorkedGerman = Line(1, "40,00", "1.040,00", 20)
                                + Line(2, "41,60", "1.081,60", 21)
                                + Line(3, "43,26", "1.124,86", 22);

TEST(VeskTable, DrawingsOfTheWorkedExample)
{
    const Result r = RunTable({"--drawings", "--decimal-separator=,", "--thousand-separator=.", "--",
                               "1000", "4", "3"},
                              kCLocale);
    std::string expected;
    const struct { const char* interest; const char* capital; int marks; } rows[] = {
        {"40,00", "1.040,00", 20}, {"41,60", "1.081,60", 21}, {"43,26", "1.124,86", 22}};
    for (int year = 1; year <= 3; ++year) {
        // Rows lie 20 units apart from 170 on and marks 10 apart from 210 on, so mark 22 of year 3
        // is at 420, 210.
        const std::string y = std::to_string(20 * year + 150);
        expected += "50\t" + y + "\t" + std::to_string(year) + "\n";
        expected += "100\t" + y + "\t" + rows[year - 1].interest + "\n";
        expected += "150\t" + y + "\t" + rows[year - 1].capital + "\n";
        for (int mark = 1; mark <= rows[year - 1].marks; ++mark)
            expected += std::to_string(200 + 10 * mark) + "\t" + y + "\t#\n";
    }
    EXPECT_EQ(r.out, expected);
    EXPECT_TRUE(r.out.starts_with("50\t170\t1\n100\t170\t40,00\n150\t170\t1.040,00\n210\t170\t#\n"));
    EXPECT_TRUE(r.out.ends_with("410\t210\t#\n420\t210\t#\n"));
    // Three text lines for each of three years plus 20 + 21 + 22 marks make 72.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 72);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

struct TableCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string out;
};

TEST(VeskTable, PrintsOneLinePerYear)
{
    // Separators set by option apply to the input as well as the output: with a semicolon as
    // decimal separator, 2;5 is read as 2.5 percent and gives 25;00. When both are a comma, 1,5 is
    // still read as 1.5. A rate of -5 is not taken for an option, and the capital falls from 100
    // to 95, 90.25 and 85.7375. A rate of -100 leaves no capital and so no marks.
    const TableCase cases[] = {
        {"WorkedExampleWithOptions", {"--decimal-separator=,", "--thousand-separator=.", "1000", "4", "3"},
         kCLocale, kWorkedGerman},
        {"GermanLocale", {"1000", "4", "3"}, kGermanLocale, kWorkedGerman},
        {"GermanLocaleReadsItsDecimalComma", {"1000", "2,5", "1"}, kGermanLocale,
         Line(1, "25,00", "1.025,00", 20)},
#ifndef _WIN32
        // glibc's locales, chosen by the environment. (On Windows the user's
        // settings hold for every process Wine starts; the locale tests in
        // CMakeLists.txt start the tool in each environment themselves.)
        // C groups nothing
        {"CLocale", {"1000", "4", "1"}, kCLocale, Line(1, "40.00", "1040.00", 20)},
        {"NoLocaleVariablesIsC", {"1000", "4", "1"}, kNoLocale, Line(1, "40.00", "1040.00", 20)},
        {"LangAloneIsRead", {"1000", "4", "1"}, {"LANG=de_DE.UTF-8"}, Line(1, "40,00", "1.040,00", 20)},
        {"LcAllBeforeLang", {"1000", "4", "1"}, {"LC_ALL=C", "LANG=de_DE.UTF-8"},
         Line(1, "40.00", "1040.00", 20)},
        {"FrenchLocaleGroupsWithNarrowSpace", {"1000", "4", "1"}, kFrenchLocale,
         Line(1, "40,00", "1\u202f040,00", 20)},
#endif
        {"OptionOverridesOneSeparator", {"--thousand-separator=", "1000", "4", "1"}, kGermanLocale,
         Line(1, "40,00", "1040,00", 20)},
        {"OddSeparators", {"--decimal-separator=;", "--thousand-separator=~", "1000", "2;5", "1"}, kCLocale,
         Line(1, "25;00", "1~025;00", 20)},
        {"EqualSeparators", {"--decimal-separator=,", "--thousand-separator=,", "1000", "1,5", "1"}, kCLocale,
         Line(1, "15,00", "1,015,00", 20)},
        {"MultiByteSeparators", {"--decimal-separator=\u00b7", "--thousand-separator=\u2019", "1000", "2\u00b75", "1"},
         kCLocale, Line(1, "25\u00b700", "1\u2019025\u00b700", 20)},
        {"NegativeRateIsPositional", {"100", "-5", "3"}, kGermanLocale,
         Line(1, "-5,00", "95,00", 19) + Line(2, "-4,75", "90,25", 18) + Line(3, "-4,51", "85,74", 17)},
        {"NegativeValuesAfterDashDash", {"--", "-100", "5", "1"}, kGermanLocale, Line(1, "-5,00", "-105,00", 21)},
#ifdef _WIN32
        // The decimal separator is the German user's.
        {"OptionsAfterPositionals", {"1000", "4", "1", "--thousand-separator=_"}, kCLocale,
         Line(1, "40,00", "1_040,00", 20)},
#else
        {"OptionsAfterPositionals", {"1000", "4", "1", "--thousand-separator=_"}, kCLocale,
         Line(1, "40.00", "1_040.00", 20)},
#endif
        {"RowWithoutMarksKeepsFourColumns", {"100", "-100", "2"}, kGermanLocale,
         "1\t-100,00\t0,00\t\n2\t0,00\t0,00\t\n"},
        {"TermZeroPrintsNothing", {"0", "0", "0"}, kGermanLocale, ""},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = RunTable(c.args, c.env);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

struct ErrorCase {
    const char* name;
    std::vector<std::string> args;
    int lines; // rows printed before the error
    // Empty for cases without rows; ends_with then holds for any output, and it is the count of 0
    // lines that shows no row was printed.
    std::string lastLine;
    std::string err;
};

TEST(VeskTable, ErrorLineAfterTheRowsPrinted)
{
    // Principal 1 at 100 percent doubles yearly, so year 58 has 2^58; 20 times that fits a signed
    // 64-bit integer, 20 times 2^59 does not. 3e38 at 1 percent reaches about 3.38e38 in year 12
    // and would pass the float limit of about 3.40e38 in year 13. 1e39 is reported ahead of the
    // bad rate next to it, so the order of the checks matters.
    const ErrorCase cases[] = {
        {"BadRate", {"1000", "12a", "3"}, 0, "", "EConvertError: \"12a\" is an invalid float\n"},
        {"EmptyPrincipal", {"", "4", "3"}, 0, "", "EConvertError: \"\" is an invalid float\n"},
        {"BadTerm", {"1000", "4", "3,5"}, 0, "", "EConvertError: \"3,5\" is an invalid integer\n"},
        {"TermOutOfRange", {"1000", "4", "300"}, 0, "",
         "EConvertError: \"300\" is not a term from 0 to 255 years\n"},
        {"NegativeTerm", {"1000", "4", "-1"}, 0, "",
         "EConvertError: \"-1\" is not a term from 0 to 255 years\n"},
        {"ZeroPrincipal", {"0", "4", "3"}, 0, "", "EInvalidOp: Invalid floating point operation\n"},
        {"PrincipalOverflowsFirst", {"1e39", "12a", "3"}, 0, "", "EOverflow: Floating point overflow\n"},
        {"HelpAfterDashDashIsAValue", {"--", "--help", "4", "3"}, 0, "",
         "EConvertError: \"--help\" is an invalid float\n"},
        {"BarBeyond64Bits", {"1", "100", "60"}, 58,
         "58\t144.115.188.100.000.000,00\t288.230.376.200.000.000,00\t" + Marks(255) + "\n",
         "EInvalidOp: Invalid floating point operation\n"},
        {"CapitalOverflows", {"3e38", "1", "20"}, 12,
         "12\t3,347004817E+36\t3,380474888E+38\t" + Marks(22) + "\n", "EOverflow: Floating point overflow\n"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = RunTable(c.args, kGermanLocale);
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), c.lines);
        EXPECT_TRUE(r.out.ends_with(c.lastLine)) << r.out.substr(r.out.size() > 400 ? r.out.size() - 400 : 0);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, 1);
    }
}

// A message quotes the argument; whatever the argument holds, the error is
// one line and no control character reaches the terminal raw.
TEST(VeskTable, ControlCharactersInAMessageAreEscaped)
{
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"ForgedSecondLine", {"12a\" is fine\nEOverflow: fake", "4", "3"},
         "EConvertError: \"12a\" is fine\\nEOverflow: fake\" is an invalid float\n"},
        {"CarriageReturn", {"1000", "4\rOK", "3"}, "EConvertError: \"4\\rOK\" is an invalid float\n"},
        {"EscapeSequence", {"1000", "4", "\x1b[2J3"},
         "EConvertError: \"\\x1b[2J3\" is an invalid integer\n"},
        {"TabBellAndDelete", {"\t1\a\x7f", "4", "3"},
         "EConvertError: \"\\t1\\x07\\x7f\" is an invalid float\n"},
#ifdef _WIN32
        // CSI as a C1 control (U+009B), and a lone surrogate: what a UTF-16
        // command line carries that is not a character.
        {"C1ControlAndLoneSurrogate", {"1\xc2\x9b" "2J\xed\xa0\x80", "4", "3"},
         "EConvertError: \"1\\u009b2J\\xed\\xa0\\x80\" is an invalid float\n"},
#else
        // CSI as a C1 control (U+009B), and a byte that is not UTF-8.
        {"C1ControlAndBrokenUtf8", {"1\xc2\x9b" "2J\xff", "4", "3"},
         "EConvertError: \"1\\u009b2J\\xff\" is an invalid float\n"},
#endif
        {"BackslashIsDoubled", {"1\\n", "4", "3"}, "EConvertError: \"1\\\\n\" is an invalid float\n"},
        {"OrdinaryUtf8StaysAsItIs", {"1000", "4\u00a0\u20ac \u00e4", "3"},
         "EConvertError: \"4\u00a0\u20ac \u00e4\" is an invalid float\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = RunTable(c.args, kGermanLocale);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 1);
    }

    // The same in a usage error, which quotes an unknown option.
    const Result r = RunTable({"--drawings\nEOverflow: x", "1000", "4", "3"}, kGermanLocale);
    EXPECT_TRUE(r.err.starts_with("vesk-table: unknown option --drawings\\nEOverflow: x\n")) << r.err;
    EXPECT_EQ(r.status, 2);
}

TEST(VeskTable, VersionGoesToStandardOutput)
{
    const Result r = RunTable({"--version"}, kGermanLocale);
    EXPECT_EQ(r.out, "vesk-table " VESK_VERSION "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(VeskTable, BadUsageExitsWithTwo)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    // A value has to follow its option after an equals sign, not as the next argument. The decimal
    // separator may not be empty, while an empty thousand separator turns grouping off. On Windows
    // a single stray byte would reach the tool as U+FFFD, a proper character, so a lone surrogate
    // takes its place there.
    const Case cases[] = {
        {"NoArguments", {}},
        {"TwoArguments", {"1000", "4"}},
        {"FourArguments", {"1000", "4", "3", "1"}},
        {"UnknownOption", {"--drawing", "1000", "4", "3"}},
        {"OptionWithoutValue", {"--decimal-separator", "1000", "4", "3"}},
        {"EmptyDecimalSeparator", {"--decimal-separator=", "1000", "4", "3"}},
        {"TwoCharacterDecimalSeparator", {"--decimal-separator=,,", "1000", "4", "3"}},
        {"TwoCharacterThousandSeparator", {"--thousand-separator=ab", "1000", "4", "3"}},
        {"BrokenUtf8Separator", {"--decimal-separator=\xe2\x80", "1000", "4", "3"}},
#ifdef _WIN32
        // A command line is UTF-16: a lone surrogate is what it can carry
        // that is no character.
        {"LoneSurrogate", {"--thousand-separator=\xed\xa0\x80", "1000", "4", "3"}},
#else
        {"LoneContinuationByte", {"--thousand-separator=\x80", "1000", "4", "3"}},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = RunTable(c.args, kGermanLocale);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("vesk-table: ")) << r.err;
        EXPECT_NE(r.err.find(kUsageLine), std::string::npos)
            << r.err;
        EXPECT_EQ(r.status, 2);
    }
}

TEST(VeskTable, HelpGoesToStandardOutput)
{
    // The second call lacks two values, which alone would be bad usage; help is given all the
    // same.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"1000", "--help"}}) {
        const Result r = RunTable(args, kGermanLocale);
        EXPECT_TRUE(r.out.starts_with(kUsageLine)) << r.out;
        EXPECT_NE(r.out.find("--thousand-separator=C"), std::string::npos);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

#ifndef _WIN32
// A table that cannot be written is not a success.
TEST(VeskTable, FullDiskIsAnError)
{
    if (access("/dev/full", W_OK) != 0)
        VESK_GTEST_SKIP_UNLESS_REQUIRED("no /dev/full");
    // Writes to /dev/full fail for lack of space. A table this short can sit in a buffer until the
    // end, so the failure may appear as late as the final flush.
    const Result r = RunTable({"1000", "4", "3"}, kGermanLocale, "/dev/full");
    EXPECT_TRUE(r.err.starts_with("vesk-table: cannot write the table")) << r.err;
    EXPECT_EQ(r.status, 1);
}

#endif

} // namespace
