#pragma once

// Whether a test that lacks something it needs (a tool, a font, a device)
// may report itself as skipped. On a developer's partial machine it may. Run
// by the test command, it fails instead, naming what is missing:
// tools/test.sh exports VESK_TESTS_REQUIRE_ALL=1 for every test it runs (the
// end-to-end scripts read the same variable in tests/e2e/harness.sh).
//
//   if (xvfb.isEmpty())
//       VESK_QSKIP_UNLESS_REQUIRED("Xvfb is not installed (package xvfb)");
//   if (access("/dev/full", W_OK) != 0)
//       VESK_GTEST_SKIP_UNLESS_REQUIRED("no /dev/full");

#include <cstdlib>
#include <cstring>

namespace vesk::test {

inline bool EverythingRequired()
{
    const char* value = std::getenv("VESK_TESTS_REQUIRE_ALL");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

}  // namespace vesk::test

// Qt Test: skips, or fails under the test command. WHY is a C string.
#define VESK_QSKIP_UNLESS_REQUIRED(why)                                                                   \
    do {                                                                                                  \
        if (vesk::test::EverythingRequired())                                                             \
            QFAIL(qPrintable(QString::fromUtf8(why) + QStringLiteral(": the test command needs it")));   \
        QSKIP(why);                                                                                       \
    } while (false)

// GoogleTest: the same.
#define VESK_GTEST_SKIP_UNLESS_REQUIRED(why)                                   \
    do {                                                                       \
        if (vesk::test::EverythingRequired())                                  \
            GTEST_FAIL() << (why) << ": the test command needs it";            \
        GTEST_SKIP() << (why);                                                 \
    } while (false)
