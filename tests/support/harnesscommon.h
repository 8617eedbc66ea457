#pragma once

// What every harness shares, whatever server or compositor it runs: how its
// start() tells a session that cannot run on this machine from one that
// failed, and how a test waits for the state it expects.

#include <QTest>

#include <utility>

namespace e2e {

// A harness's start() returns an empty text on success, a text starting with
// kSkipPrefix when something it needs is not installed here, otherwise what
// went wrong.
inline constexpr const char *kSkipPrefix = "skip: ";

// How long a test waits for the server to show the state it expects. Only a
// fault should ever use it up; a loaded machine (sanitizers, tests run in
// parallel) can take seconds to repaint.
inline constexpr int kStateTimeoutMs = 15000;

template <typename Condition>
bool waitForState(Condition &&holds, int ms = kStateTimeoutMs)
{
    return QTest::qWaitFor(std::forward<Condition>(holds), ms);
}

// Whether `holds` stays true for `ms` milliseconds: for checking that an
// action had no effect, where there is no later state to wait for. Load can
// only make such a check weaker, never fail it.
template <typename Condition>
bool holdsFor(Condition &&holds, int ms = 200)
{
    return !QTest::qWaitFor([&] { return !holds(); }, ms);
}

} // namespace e2e

// Starts a harness session inside a test function: skips when something it
// needs is not installed, fails on any other error.
#define START_SESSION(s, ...)                                                                                          \
    do {                                                                                                               \
        const QString startError = (s).start(__VA_ARGS__);                                                             \
        if (startError.startsWith(QLatin1String(e2e::kSkipPrefix)))                                                    \
            QSKIP(qPrintable(startError));                                                                             \
        QVERIFY2(startError.isEmpty(), qPrintable(startError));                                                        \
    } while (false)
