// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting for what the event loop was asked to do, rather than for a time.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QtTest>

#include <functional>
#include <memory>

// Runs the event loop until every call queued so far has run, then the
// calls those queued in turn, and so on, hops deep. A queued call (and a
// zero-delay single shot, which Qt queues the same way) runs after every
// one queued before it, so a marker queued now runs after them; each hop
// queues the next marker. True once the last marker has run, false when it
// had not within five seconds.
inline bool RunQueuedCalls(int hops)
{
    auto left = std::make_shared<int>(hops);
    auto post = std::make_shared<std::function<void()>>();
    *post = [left, post] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [left, post] {
                if (--*left > 0 && *post)
                    (*post)();
            },
            Qt::QueuedConnection);
    };
    (*post)();
    const bool done = QTest::qWaitFor([&left] { return *left <= 0; });
    *post = nullptr; // breaks the cycle between the marker and itself
    return done;
}
