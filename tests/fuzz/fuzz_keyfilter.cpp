// The key filter, key by key, from an empty box: whatever it lets through
// parses, and a refused key leaves the text as it was.

#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const rangeruler::RegionalSettings &s = fuzz::pickLocale(data, size);
    QString text;
    // Each key is three bytes: where the selection starts and ends (the
    // caret when equal), then the character typed, from a small alphabet of
    // the interesting characters or any Latin-1 one.
    static const char16_t kKeys[] = u"0123456789.,-+eE xXpPinfaI\u20ac$";
    constexpr std::size_t kAlphabet = sizeof kKeys / sizeof kKeys[0] - 1;
    for (std::size_t i = 0; i + 3 <= size; i += 3) {
        const int length = static_cast<int>(text.size());
        int a = data[i] % (length + 1);
        int b = data[i + 1] % (length + 1);
        if (a > b)
            std::swap(a, b);
        const std::uint8_t k = data[i + 2];
        const QChar typed = k < 128 ? QChar(kKeys[k % kAlphabet]) : QChar(static_cast<char16_t>(k));
        const std::optional<QString> next = rangeruler::filterTypedChar(text, a, b, typed, s);
        if (!next)
            continue;
        if (!rangeruler::readValueText(*next, s).value)
            fuzz::fail("a key let through text that does not parse", *next);
        text = *next;
    }
    return 0;
}
