/*
 * Checks how an error becomes the text put before the user: the message is closed with a period
 * and set above the two fixed lines for OK and Cancel. The last test covers the source of such
 * messages, the exception kinds with their names and default wording. Expected texts are written
 * out in full, so any change of wording in the dialog fails here.
 */
#include <string>

#include <gtest/gtest.h>

#include "errors/errortext.h"
#include "errors/exceptions.h"

namespace {

TEST(ErrorText, MessageGetsOnePeriod)
{
    struct Case {
        const char* name;
        const char* message;
        const char* shown;
    };
    // Only the last character decides: "Odd. " ends in a blank and gains a second period, while
    // "Wait.." keeps its two. An empty message stays empty instead of becoming a lone period.
    const Case cases[] = {
        {"Arithmetic", "Floating point overflow", "Floating point overflow."},
        {"Conversion", "\"12a\" is an invalid float", "\"12a\" is an invalid float."},
        {"EndsInQuote", "\"12a.\"", "\"12a.\"."},
        {"AlreadyEndsInPeriod", "Already said.", "Already said."},
        {"EndsInTwoPeriods", "Wait..", "Wait.."},
        {"PeriodThenBlank", "Odd. ", "Odd. ."},
        {"SinglePeriod", ".", "."},
        {"Empty", "", ""},
        {"NonAscii", "\"1\u202f000\" is an invalid float", "\"1\u202f000\" is an invalid float."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vesk::MessageWithPeriod(c.message), c.shown);
    }
}

TEST(ErrorText, DialogTextHasFourLines)
{
    struct Case {
        const char* name;
        std::string message;
        std::string text;
    };
    // An empty message still takes up its line, so that text starts with two line breaks and keeps
    // its four lines.
    const Case cases[] = {
        {"InvalidOp", vesk::EInvalidOp().Message(),
         "Invalid floating point operation.\n"
         "\n"
         "Press OK to ignore and risk data corruption.\n"
         "Press Cancel to kill the program."},
        {"Term", "\"300\" is not a term from 0 to 255 years",
         "\"300\" is not a term from 0 to 255 years.\n"
         "\n"
         "Press OK to ignore and risk data corruption.\n"
         "Press Cancel to kill the program."},
        {"NoSecondPeriod", "Done.",
         "Done.\n"
         "\n"
         "Press OK to ignore and risk data corruption.\n"
         "Press Cancel to kill the program."},
        {"EmptyMessage", "",
         "\n"
         "\n"
         "Press OK to ignore and risk data corruption.\n"
         "Press Cancel to kill the program."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vesk::ErrorDialogText(c.message), c.text);
    }
}

TEST(ErrorText, KindsCarryTheirNamesAndMessages)
{
    struct Case {
        const char* name;
        // A reference keeps the derived type; a member held by value would be sliced to
        // vesk::Exception. The objects it names must outlive the table.
        const vesk::Exception& error;
        const char* kind;
        const char* message;
    };
    const vesk::EConvertError convert("\"12a\" is an invalid float");
    const vesk::EInvalidOp invalid;
    const vesk::EOverflow overflow;
    const vesk::EDivByZero divByZero;
    const vesk::EAbort abort;
    const Case cases[] = {
        {"Convert", convert, "EConvertError", "\"12a\" is an invalid float"},
        {"InvalidOp", invalid, "EInvalidOp", "Invalid floating point operation"},
        {"Overflow", overflow, "EOverflow", "Floating point overflow"},
        {"DivByZero", divByZero, "EDivByZero", "Division by zero"},
        {"Abort", abort, "EAbort", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT_STREQ compares characters, where EXPECT_EQ on two C strings would compare
        // addresses.
        EXPECT_STREQ(c.error.KindName(), c.kind);
        EXPECT_EQ(c.error.Message(), c.message);
        EXPECT_STREQ(c.error.what(), c.message);
    }
}

} // namespace
