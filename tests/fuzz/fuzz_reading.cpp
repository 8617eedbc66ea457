// The reading rules on arbitrary text: never a hang or a sanitizer report,
// and nothing that reads as infinity, NaN or a hex float is accepted.

#include "fuzzsupport.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const rangeruler::RegionalSettings &s = fuzz::pickLocale(data, size);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const rangeruler::ReadResult r = rangeruler::readValueText(text, s);
    if (!r.value)
        return 0;
    if (!std::isfinite(*r.value))
        fuzz::fail("a non-finite value was accepted", text);
    // What is accepted is a plain decimal: sign, digits, the decimal
    // separator, an exponent. No letters but the exponent's.
    for (const QChar c : r.normalized) {
        const bool plain = c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('e')
            || c == QLatin1Char('E') || c == s.decimalSeparator;
        if (!plain || (c.unicode() > 0x7f && c != s.decimalSeparator))
            fuzz::fail("accepted text that is no plain decimal", text);
    }
    // Reading is a function of the text.
    const rangeruler::ReadResult again = rangeruler::readValueText(text, s);
    if (!again.value || *again.value != *r.value)
        fuzz::fail("two readings differ", text);
    return 0;
}
