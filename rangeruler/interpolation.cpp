#include "interpolation.h"

#include <cmath>
#include <limits>

namespace rangeruler {

// The interpolation and its overflow limits are worked out in the x87
// 80-bit format: a 64-bit mantissa. A platform whose long double is plain
// double (or 128-bit) would round differently.
static_assert(std::numeric_limits<long double>::digits == 64, "long double must have a 64-bit mantissa");

namespace {

// Conversion to the nearest double; false when it rounds beyond DBL_MAX.
bool toDouble(long double x, double &out)
{
    out = static_cast<double>(x);
    return !(std::isinf(out) && !std::isinf(x));
}

} // namespace

MiddleResult computeMiddle(const ValueReader &upper, const ValueReader &lower, int t, int m)
{
    MiddleResult result;
    if (!(upper() > 0))
        return result;
    if (!(lower() > 0))
        return result;
    const long double upperAgain = upper();
    const long double lowerAgain = lower();
    if (!(upperAgain > lowerAgain))
        return result;
    if (m <= 0)
        return result;

    double l = 0;
    double u = 0;
    if (!toDouble(lower(), l) || !toDouble(upper(), u)) {
        result.kind = MiddleResult::Kind::Overflow;
        return result;
    }

    // Every intermediate is a long double: the x87 unit rounds each one to a
    // 64-bit mantissa, and the order of the steps below is the defined one.
    const long double f = static_cast<long double>(t) / static_cast<long double>(m);
    const long double remaining = 1.0L - f;
    const long double span = static_cast<long double>(u) - static_cast<long double>(l);
    const long double product = remaining * span;
    result.kind = MiddleResult::Kind::Value;
    result.value = product + static_cast<long double>(l);
    return result;
}

MiddleResult computeMiddle(long double upper, long double lower, int t, int m)
{
    return computeMiddle([upper] { return upper; }, [lower] { return lower; }, t, m);
}

QString overflowMessage()
{
    return QStringLiteral("Floating point overflow");
}

} // namespace rangeruler
