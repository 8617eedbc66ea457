// Display and editable text of any finite value: display never fails, and
// editable text read back gives the value rounded to 2 decimals.

#include "fuzzsupport.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Below this the value rounded to 2 decimals has at most 18 significant
// digits, all of which the editable text carries.
constexpr long double kExactBelow = 1e16L;

// The exact decimal expansion of v with `decimals` digits after the point, as
// glibc prints it (exact, ties to even), with the C library's decimal point
// of the current locale.
std::string printed(long double v, int decimals)
{
    const int n = std::snprintf(nullptr, 0, "%.*Lf", decimals, v);
    std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
    std::snprintf(buffer.data(), buffer.size(), "%.*Lf", decimals, v);
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

long double valueFrom(const std::uint8_t *data, std::size_t size)
{
    std::int64_t mantissa = 0;
    std::memcpy(&mantissa, data, std::min<std::size_t>(size, sizeof mantissa));
    const std::uint8_t mode = size > 8 ? data[8] : 0;
    const int exponent = size > 10 ? (data[9] | data[10] << 8) % 32000 - 16000 : 0;
    switch (mode % 3) {
    case 0: // money-like: whole cents and a little more
        return static_cast<long double>(mantissa) / 1000;
    case 1: // any scale the extended format holds
        return std::ldexp(static_cast<long double>(mantissa), exponent);
    default: // a double, as the values come from the interpolation
        double d = 0;
        std::memcpy(&d, data, std::min<std::size_t>(size, sizeof d));
        return d;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const rangeruler::RegionalSettings &s = fuzz::pickLocale(data, size);
    const long double v = valueFrom(data, size);
    if (!std::isfinite(v))
        return 0;
    const QString shown = rangeruler::displayText(v, s);
    if (shown.isEmpty())
        fuzz::fail("empty display text", QString::number(static_cast<double>(v)));

    const QString edit = rangeruler::editText(v, s);
    const rangeruler::ReadResult back = rangeruler::readValueText(edit, s);
    if (!back.value)
        fuzz::fail("editable text does not read back", edit);
    // The value rounded to 2 decimals, read the same way from the exact
    // decimal digits.
    std::string rounded = printed(v, 2);
    rounded[rounded.find_first_not_of("-0123456789")] = static_cast<char>(s.decimalSeparator.unicode());
    const rangeruler::ReadResult expected = rangeruler::readValueText(QString::fromLatin1(rounded), s);
    if (!expected.value)
        fuzz::fail("rounded value does not read", QString::fromLatin1(rounded));
    if (std::fabs(v) >= kExactBelow) {
        // Beyond that the text keeps 18 significant digits, the most a
        // decimal survives the 80-bit type with: close, not exact.
        if (std::fabs(*back.value - *expected.value) > std::fabs(v) * 1e-17L)
            fuzz::fail("editable text of a large value is off by more than its last digit",
                       edit + QStringLiteral(" vs ") + QString::fromLatin1(rounded));
    } else if (*back.value != *expected.value) {
        // The other neighbour is right only for a tie, or for a value so near
        // one that the 18 significant digits it is carried with make it one;
        // the rule for ties is free.
        const long double halfway = (*back.value + *expected.value) / 2;
        const bool neighbours = std::fabs(*back.value - *expected.value) <= 0.01L + std::fabs(v) * 1e-18L;
        const bool nearTie = std::fabs(v - halfway) <= std::fabs(v) * 1e-17L;
        if (!neighbours || !nearTie)
            fuzz::fail("editable text is not the value rounded to 2 decimals",
                       edit + QStringLiteral(" vs ") + QString::fromLatin1(rounded));
    }
    // Edited again, the value read back stays what it is.
    const rangeruler::ReadResult twice = rangeruler::readValueText(rangeruler::editText(*back.value, s), s);
    if (!twice.value || *twice.value != *back.value)
        fuzz::fail("editable text does not settle", edit);
    return 0;
}
