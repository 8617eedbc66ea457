#pragma once

// The Middle value of the range ruler: linear interpolation between the Upper
// and Lower values at the middle line's row, in 80-bit extended arithmetic.

#include <QString>

#include <functional>

namespace rangeruler {

struct MiddleResult {
    enum class Kind {
        Stopped,  // inputs not valid: leave the Middle box as it is, no message
        Overflow, // a value does not fit a double: report overflowMessage()
        Value,    // show `value` in the Middle box
    };
    Kind kind = Kind::Stopped;
    long double value = 0;
};

// The boxes are read through these, in the order the computation needs them;
// every read parses the box afresh.
using ValueReader = std::function<long double()>;

// Upper must exceed Lower and both must exceed 0 (strict, on the extended
// values); then both go through doubles, f = T / M, and
// Middle = L + (1 - f) * (U - L), each step rounded to extended precision.
// T is the middle line's row and M the ruler height, both in device rows
// (189 to 500, k times that at the UI scale k); M <= 0 stops.
MiddleResult computeMiddle(const ValueReader &upper, const ValueReader &lower, int t, int m);
MiddleResult computeMiddle(long double upper, long double lower, int t, int m);

QString overflowMessage();

} // namespace rangeruler
