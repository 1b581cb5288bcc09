// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting for a condition while events are processed, as QtTest's QTRY_
// macros do (five seconds unless told), through QTest::qWaitFor: the
// check is made once more at the end, so that a failure reports the values.
// Qt 6.8.2's QTRY_ macros keep their timeout in an int taken from a
// std::chrono count (a long) inside the macro, which GCC's -Wconversion
// reports at each use, in the test's own file; Qt 6.4.2's take an int.
// These read the same on both.
#pragma once

#include <QtTest>

#define TRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                            \
    do {                                                                                  \
        (void)QTest::qWaitFor([&]() -> bool { return static_cast<bool>(expr); }, timeout); \
        QVERIFY(expr);                                                                    \
    } while (false)
#define TRY_VERIFY(expr) TRY_VERIFY_WITH_TIMEOUT(expr, 5000)

#define TRY_COMPARE_WITH_TIMEOUT(expr, expected, timeout)                                         \
    do {                                                                                          \
        (void)QTest::qWaitFor([&]() -> bool { return static_cast<bool>((expr) == (expected)); }, \
                              timeout);                                                           \
        QCOMPARE(expr, expected);                                                                 \
    } while (false)
#define TRY_COMPARE(expr, expected) TRY_COMPARE_WITH_TIMEOUT(expr, expected, 5000)

// QtTest's own are not used, so that a use fails to compile on every
// release, not only where it warns. Every test includes this header first
// (tests/CMakeLists.txt).
#undef QTRY_VERIFY
#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_VERIFY2
#undef QTRY_VERIFY2_WITH_TIMEOUT
#undef QTRY_COMPARE
#undef QTRY_COMPARE_WITH_TIMEOUT
#pragma GCC poison QTRY_VERIFY QTRY_VERIFY_WITH_TIMEOUT QTRY_VERIFY2 QTRY_VERIFY2_WITH_TIMEOUT
#pragma GCC poison QTRY_COMPARE QTRY_COMPARE_WITH_TIMEOUT
