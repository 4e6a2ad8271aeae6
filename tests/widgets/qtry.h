#pragma once

#include <QTest>
#include <QtGlobal>

// Qt 6.8's QTRY_ macros turn their timeout into milliseconds and store the
// count, a long, in an int (QTRY_IMPL in qtestcase.h, seen in 6.8.2; 6.4.2
// stores an int). That happens in the test's own code, so -Wconversion
// reports it at every use. Here the same macros wait as long as Qt's, with
// that one warning silenced around them; the test's own conversions are
// still checked. A QTRY_..._WITH_TIMEOUT goes inside VESK_QTRY_QUIET.
#define VESK_QTRY_QUIET(...) \
    QT_WARNING_PUSH QT_WARNING_DISABLE_GCC("-Wconversion") __VA_ARGS__; QT_WARNING_POP
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) VESK_QTRY_QUIET(QTRY_VERIFY_WITH_TIMEOUT(expr, 5s))
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, message) VESK_QTRY_QUIET(QTRY_VERIFY2_WITH_TIMEOUT(expr, message, 5s))
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) VESK_QTRY_QUIET(QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 5s))
#endif
