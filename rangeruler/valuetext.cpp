/*
 * Turns typed text into long double values and values back into display or edit text, using the
 * separators and currency rules of the C locale. Reading takes two steps: normalizeValueText
 * strips grouping and unifies the decimal mark, then parseDecimal yields a number or nullopt. The
 * typing filters run the same two steps on the text an edit would produce. Both writers go through
 * roundToDecimals, so rounding happens on decimal digits. Callers pass the settings in; the only
 * lasting state is one "C" locale handle. setlocale must have run before readRegionalSettings for
 * regional values to appear.
 */
#include "valuetext.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <locale.h>
#include <string>

namespace rangeruler {

namespace {

// Typing and the editable text use two decimals, whatever D says.
constexpr int kEditDecimals = 2;

// Significant digits the display and editable texts carry: LDBL_DIG, the most
// that survive a round trip through the 80-bit type. Digits beyond it are
// binary noise (1e25 is stored as 10000000000000000905969664).
constexpr int kSignificantDigits = 18;

// Mantissa digits kept when parsing; the rest only decide the rounding, as a
// sticky digit. Enough for correct rounding in the whole extended range
// (its exact halfway points have fewer than 12000 significant digits) while
// keeping strtold's work bounded on megabytes of pasted digits.
constexpr std::size_t kMaxParseDigits = 20000;

// Exponent magnitude at which accumulation stops: far beyond the extended
// range (about 1e-4951 to 1.2e4932) even after the mantissa shifts it.
constexpr std::int64_t kExponentCap = 1'000'000'000'000LL;

// The "C" locale for strtold_l/snprintf: QApplication has run
// setlocale(LC_ALL, ""), which would otherwise make them use a regional comma.
locale_t cLocale()
{
    // Created on the first call and never freed, so the handle stays valid for each later scope
    // and strtold_l call.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

// uselocale switches the calling thread only, so other threads keep their locale. The destructor
// puts the previous locale back; a copy would restore it a second time and could undo a later
// switch.
class CLocaleScope
{
public:
    CLocaleScope()
        : m_previous(uselocale(cLocale()))
    { }
    ~CLocaleScope() { uselocale(m_previous); }
    CLocaleScope(const CLocaleScope &) = delete;
    CLocaleScope &operator=(const CLocaleScope &) = delete;

private:
    locale_t m_previous;
};

// A localeconv() string in the locale's codeset.
QString fromLocaleBytes(const char *bytes)
{
    if (bytes == nullptr || *bytes == '\0')
        return {};
    std::wstring wide;
    std::mbstate_t state{};
    const char *p = bytes;
    std::size_t left = std::strlen(bytes);
    while (left > 0) {
        wchar_t wc = 0;
        const std::size_t used = std::mbrtowc(&wc, p, left, &state);
        // One bad or truncated sequence discards what was decoded so far and converts the whole
        // string anew, so the result never mixes two decodings.
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2))
            return QString::fromLocal8Bit(bytes); // not in the codeset: best effort
        if (used == 0)
            break;
        wide.push_back(wc);
        p += used;
        left -= used;
    }
    return QString::fromStdWString(wide);
}

// A separator must be one UTF-16 unit; an empty or longer string gives a null QChar, which
// readRegionalSettings treats as "none".
QChar singleChar(const QString &s)
{
    return s.size() == 1 ? s.at(0) : QChar();
}

// QChar::isDigit would also accept the digits of other scripts, which the casts to char in
// parseDecimal cannot carry.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isExponentLetter(QChar c)
{
    return c == QLatin1Char('e') || c == QLatin1Char('E');
}

// A value rounded to a number of decimals on its decimal digits (ties away
// from zero): sign, integer digits (at least "0") and exactly `decimals`
// fraction digits.
struct RoundedDigits {
    bool negative = false;
    std::string intPart;
    std::string fracPart;
};

// For 1234.565 and 2 decimals the mantissa is "123456500000000000" and the exponent 3, so keep is
// 6: "123456" stays, the next digit 5 rounds it up to "123457", and the split gives "1234" and
// "57".
RoundedDigits roundToDecimals(long double value, int decimals)
{
    // "d.ddddddddddddddddde+X": the value to 18 significant digits.
    char buf[64];
    {
        CLocaleScope c;
        std::snprintf(buf, sizeof buf, "%.*Le", kSignificantDigits - 1, value);
    }
    const char *p = buf;
    RoundedDigits r;
    if (*p == '-') {
        r.negative = true;
        ++p;
    }
    std::string mantissa;
    for (; *p != 'e' && *p != '\0'; ++p) {
        if (*p >= '0' && *p <= '9')
            mantissa.push_back(*p);
    }
    const long exponent = *p == 'e' ? std::strtol(p + 1, nullptr, 10) : 0;

    // value = 0.mantissa * 10^(exponent + 1); keep the digits down to 10^-decimals.
    const long keep = exponent + 1 + decimals;
    std::string digits; // the rounded value times 10^decimals, as an integer
    // The 18 digits end before the last wanted decimal, so zeros fill the gap: 5e20 with 2
    // decimals has keep 23 and gains five.
    if (keep >= static_cast<long>(mantissa.size())) {
        digits = mantissa + std::string(static_cast<std::size_t>(keep) - mantissa.size(), '0');
    } else if (keep >= 0) {
        // With keep 0 no digit stays, yet rounding can still make one: 0.006 at 2 decimals has
        // exponent -3, its 6 rounds up to "1", and the padding below makes that "001", or 0.01. A
        // negative keep leaves digits empty, which ends as zero.
        digits = mantissa.substr(0, static_cast<std::size_t>(keep));
        if (mantissa[static_cast<std::size_t>(keep)] >= '5') {
            // The carry turns nines to zeros as it moves left: 9.996 at 2 decimals keeps "999",
            // becomes "000" and gains a leading 1, so it reads 10.00.
            auto it = digits.rbegin();
            for (; it != digits.rend() && *it == '9'; ++it)
                *it = '0';
            if (it == digits.rend())
                digits.insert(digits.begin(), '1');
            else
                ++*it;
        }
    }
    const auto fracDigits = static_cast<std::size_t>(decimals);
    if (digits.size() < fracDigits + 1)
        digits.insert(0, fracDigits + 1 - digits.size(), '0');
    r.intPart = digits.substr(0, digits.size() - fracDigits);
    r.fracPart = digits.substr(digits.size() - fracDigits);
    // When the integer part is all zeros the search returns npos, and the min then leaves one "0"
    // standing.
    const auto firstNonZero = r.intPart.find_first_not_of('0');
    r.intPart.erase(0, std::min(firstNonZero, r.intPart.size() - 1));
    if (digits.find_first_not_of('0') == std::string::npos)
        r.negative = false; // a value that rounds to zero shows no sign
    return r;
}

QString nonFiniteText(long double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

bool passesFilter(const QString &candidate, const RegionalSettings &s)
{
    // Normalizing first lets an empty box and a lone minus through, as "0" and "-0", so clearing
    // the text or starting a negative number is not blocked.
    const QString text = normalizeValueText(candidate, s);
    const QChar dec = s.decimalSeparator;
    for (const QChar c : text) {
        if (!isAsciiDigit(c) && c != QLatin1Char('+') && c != QLatin1Char('-') && !isExponentLetter(c) && c != dec)
            return false;
    }
    const qsizetype decPos = text.indexOf(dec);
    // Counting stops at an exponent letter: "1.25e3" has two fraction digits and passes, "1.255"
    // has three and is refused.
    if (decPos >= 0) {
        int fracDigits = 0;
        for (qsizetype i = decPos + 1; i < text.size() && !isExponentLetter(text.at(i)); ++i) {
            if (isAsciiDigit(text.at(i)))
                ++fracDigits;
        }
        if (fracDigits > kEditDecimals)
            return false;
    }
    return parseDecimal(text, dec).has_value();
}

// The selection ends may come in either order or lie outside the text; sorting and clamping keep
// from <= to. Equal ends insert without removing anything.
QString replaced(const QString &text, int selStart, int selEnd, const QString &inserted)
{
    const auto size = text.size();
    const qsizetype from = std::clamp<qsizetype>(std::min(selStart, selEnd), 0, size);
    const qsizetype to = std::clamp<qsizetype>(std::max(selStart, selEnd), 0, size);
    QString out;
    out.reserve(size - (to - from) + inserted.size());
    out.append(QStringView(text).left(from));
    out.append(inserted);
    out.append(QStringView(text).mid(to));
    return out;
}

} // namespace

RegionalSettings readRegionalSettings()
{
    const lconv *lc = std::localeconv();
    RegionalSettings s;
    s.currencySymbol = fromLocaleBytes(lc->currency_symbol);

    // CHAR_MAX marks a field the locale leaves unset.
    const bool before = lc->p_cs_precedes == CHAR_MAX || lc->p_cs_precedes != 0;
    // Only the value 1 counts as a space between symbol and amount. The format is then two bits: 1
    // puts the symbol behind the number and 2 adds a space, so 3 means number, space, symbol.
    const bool spaced = lc->p_sep_by_space == 1;
    s.currencyFormat = (before ? 0 : 1) + (spaced ? 2 : 0);
    s.currencyDecimals = lc->frac_digits == CHAR_MAX ? 2 : std::clamp<int>(lc->frac_digits, 0, 18);

    // Plain numbers' separators, not the monetary ones: they are what the
    // user types, and the display groups with the same characters.
    const QChar dec = singleChar(fromLocaleBytes(lc->decimal_point));
    s.decimalSeparator = dec.isNull() ? QLatin1Char('.') : dec;
    s.thousandsSeparator = singleChar(fromLocaleBytes(lc->thousands_sep));
    return s;
}

QString displayText(long double value, const RegionalSettings &s)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    const int decimals = std::max(0, s.currencyDecimals);
    const RoundedDigits r = roundToDecimals(value, decimals);

    QString number;
    const auto intLen = static_cast<qsizetype>(r.intPart.size());
    number.reserve(intLen + intLen / 3 + decimals + 2);
    for (qsizetype i = 0; i < intLen; ++i) {
        // Groups are counted from the right: 1234567 has 7 digits, so separators go in before i =
        // 1 and i = 4.
        if (i > 0 && (intLen - i) % 3 == 0 && !s.thousandsSeparator.isNull())
            number.append(s.thousandsSeparator);
        number.append(QLatin1Char(r.intPart[static_cast<std::size_t>(i)]));
    }
    if (decimals > 0) {
        number.append(s.decimalSeparator);
        number.append(QLatin1String(r.fracPart.data(), static_cast<qsizetype>(r.fracPart.size())));
    }

    QString shown;
    if (s.currencySymbol.isEmpty()) {
        shown = number;
    } else {
        switch (s.currencyFormat) {
        case 1:
            shown = number + s.currencySymbol;
            break;
        case 2:
            shown = s.currencySymbol + QLatin1Char(' ') + number;
            break;
        case 3:
            shown = number + QLatin1Char(' ') + s.currencySymbol;
            break;
        default:
            shown = s.currencySymbol + number;
            break;
        }
    }
    // The sign was kept apart from the digits so that it can stand before the symbol: -5 with "$",
    // format 0 and 2 decimals gives "-$5.00".
    return r.negative ? QLatin1Char('-') + shown : shown;
}

// Tries ever shorter forms: the full text, the number without its symbol, then the tail of the
// number behind kCutMark, with a minus kept in front.
QString fitDisplayText(long double value, const RegionalSettings &s, int room, const TextWidth &measure)
{
    QString full = displayText(value, s);
    if (measure(full) <= room)
        return full;
    RegionalSettings bare = s;
    bare.currencySymbol.clear();
    QString number = displayText(value, bare);
    if (measure(number) <= room)
        return number;

    const bool negative = number.startsWith(QLatin1Char('-'));
    QString mark = negative ? QStringLiteral("-") + kCutMark : QString(kCutMark);
    const QStringView rest = QStringView(number).mid(negative ? 1 : 0);
    // Starts at 1 because the mark must replace at least one character. The first fit is the
    // longest tail: with comma grouping, "1,234.50" tries "234.50", then "34.50".
    for (qsizetype from = 1; from < rest.size(); ++from) {
        // A group separator right behind the mark would only add noise.
        if (!s.thousandsSeparator.isNull() && rest[from] == s.thousandsSeparator)
            continue;
        QString shown = mark + rest.mid(from).toString();
        if (measure(shown) <= room)
            return shown;
    }
    // Returned even when it is wider than room, so callers cannot count on the result fitting.
    return mark;
}

// Zero gives empty text, which normalizeValueText turns back into "0". Trailing fraction zeros go,
// and the separator with them if none are left: 12.50 becomes "12.5" and 12.00 becomes "12". A
// tiny nonzero value such as 0.001 still gives "0".
QString editText(long double value, const RegionalSettings &s)
{
    if (value == 0)
        return {};
    if (!std::isfinite(value))
        return nonFiniteText(value);
    RoundedDigits r = roundToDecimals(value, kEditDecimals);
    const auto lastNonZero = r.fracPart.find_last_not_of('0');
    r.fracPart.erase(lastNonZero == std::string::npos ? 0 : lastNonZero + 1);

    QString out;
    if (r.negative)
        out.append(QLatin1Char('-'));
    out.append(QLatin1String(r.intPart.data(), static_cast<qsizetype>(r.intPart.size())));
    if (!r.fracPart.empty()) {
        out.append(s.decimalSeparator);
        out.append(QLatin1String(r.fracPart.data(), static_cast<qsizetype>(r.fracPart.size())));
    }
    return out;
}

// Grouping must go before the decimal marks are unified. With "." grouping and "," decimal,
// "1.234,5" becomes "1234,5"; where neither character groups, both turn into the decimal
// separator.
QString normalizeValueText(const QString &text, const RegionalSettings &s)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    QString t = text.left(end);

    const QChar thousands = s.thousandsSeparator;
    const QChar dec = s.decimalSeparator;
    // If both separators were the same character, removing it would take the decimal mark too, and
    // "1.5" would read as 15.
    if (!thousands.isNull() && thousands != dec)
        t.remove(thousands);
    if (thousands != QLatin1Char('.'))
        t.replace(QLatin1Char('.'), dec);
    if (thousands != QLatin1Char(','))
        t.replace(QLatin1Char(','), dec);

    // parseDecimal demands at least one mantissa digit, so these two texts are given a zero.
    if (t.isEmpty())
        return QStringLiteral("0");
    if (t == QLatin1String("-"))
        return QStringLiteral("-0");
    return t;
}

// The whole text must match: optional sign, digits with an optional separator, optional exponent.
// "12.5e3" collects "125" with scale -1, and the exponent makes the scale 2, so the value is
// 125e2. Values beyond the long double range give nullopt; values far too small give a zero that
// keeps its sign.
std::optional<long double> parseDecimal(QStringView text, QChar decimalSeparator)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }

    // value = digits * 10^scale, digits without leading zeros.
    std::string digits;
    std::int64_t scale = 0;
    bool sticky = false; // a nonzero digit was dropped beyond kMaxParseDigits
    qsizetype mantissaDigits = 0;
    for (; i < n && isAsciiDigit(text[i]); ++i, ++mantissaDigits) {
        const char c = static_cast<char>(text[i].unicode());
        if (digits.empty() && c == '0')
            continue;
        if (digits.size() < kMaxParseDigits) {
            digits.push_back(c);
        } else {
            // A dropped integer digit still multiplies the value by ten, hence the scale step; a
            // dropped fraction digit below needs none.
            sticky = sticky || c != '0';
            ++scale;
        }
    }
    if (i < n && text[i] == decimalSeparator) {
        for (++i; i < n && isAsciiDigit(text[i]); ++i, ++mantissaDigits) {
            const char c = static_cast<char>(text[i].unicode());
            // A zero ahead of the first significant digit is not stored but still shifts the
            // value: "0.05" ends as "5" with scale -2.
            if (digits.empty() && c == '0') {
                --scale;
            } else if (digits.size() < kMaxParseDigits) {
                digits.push_back(c);
                --scale;
            } else {
                sticky = sticky || c != '0';
            }
        }
    }
    // Skipped zeros count here too, so "0", "5." and ".5" pass, while a lone sign or separator
    // does not.
    if (mantissaDigits == 0)
        return std::nullopt;

    if (i < n && isExponentLetter(text[i])) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
            expNegative = text[i] == QLatin1Char('-');
            ++i;
        }
        std::int64_t exponent = 0;
        qsizetype expDigits = 0;
        for (; i < n && isAsciiDigit(text[i]); ++i, ++expDigits) {
            // Growth stops once the cap is reached, which keeps the exponent below 10^13 and clear
            // of int64 overflow. The remaining digits are still consumed, so a long exponent is
            // not mistaken for trailing junk.
            if (exponent < kExponentCap)
                exponent = exponent * 10 + (text[i].unicode() - '0');
        }
        if (expDigits == 0)
            return std::nullopt;
        scale += expNegative ? -exponent : exponent;
    }
    if (i != n)
        return std::nullopt;

    if (digits.empty())
        return negative ? -0.0L : 0.0L;
    // A nonzero tail puts the value just beyond the kept digits. Without the extra 1, a kept part
    // exactly halfway between two long doubles would round to even instead of away from zero.
    if (sticky) {
        digits.push_back('1');
        --scale;
    }
    // The value lies in [10^(len-1+scale), 10^(len+scale)).
    const auto len = static_cast<std::int64_t>(digits.size());
    // These coarse bounds settle extreme exponents without calling strtold_l. Values near the
    // limit go on: 5e4932 passes here, and the isinf test below rejects it.
    if (len - 1 + scale > 4933)
        return std::nullopt; // beyond LDBL_MAX (about 1.19e4932)
    if (len + scale < -4960)
        return negative ? -0.0L : 0.0L; // below half the smallest denormal

    std::string c = negative ? "-" : "";
    c += digits;
    c += 'e';
    c += std::to_string(scale);
    char *end = nullptr;
    const long double v = strtold_l(c.c_str(), &end, cLocale());
    if (end != c.c_str() + c.size() || std::isinf(v))
        return std::nullopt;
    return v;
}

// The normalized text is filled in even when the value is nullopt, so that invalidValueMessage can
// quote it.
ReadResult readValueText(const QString &text, const RegionalSettings &s)
{
    ReadResult r;
    r.normalized = normalizeValueText(text, s);
    r.value = parseDecimal(r.normalized, s.decimalSeparator);
    return r;
}

QString invalidValueMessage(const QString &normalized)
{
    return QLatin1Char('\'') + normalized + QStringLiteral("' is not a valid floating point value");
}

// Either key gives the decimal separator, even where "." groups. Text passed straight to
// filterInsertedText is not mapped, so there its "." counts as grouping.
QChar mapTypedChar(QChar typed, const RegionalSettings &s)
{
    if (typed == QLatin1Char(',') || typed == QLatin1Char('.'))
        return s.decimalSeparator;
    return typed;
}

std::optional<QString> filterTypedChar(const QString &text, int selStart, int selEnd, QChar typed,
                                       const RegionalSettings &s)
{
    return filterInsertedText(text, selStart, selEnd, QString(mapTypedChar(typed, s)), s);
}

// nullopt means the edit is refused. Otherwise the edited text comes back as it stands, not
// normalized, so grouping characters and trailing spaces stay in it.
std::optional<QString> filterInsertedText(const QString &text, int selStart, int selEnd, const QString &inserted,
                                          const RegionalSettings &s)
{
    QString candidate = replaced(text, selStart, selEnd, inserted);
    if (!passesFilter(candidate, s))
        return std::nullopt;
    return candidate;
}

} // namespace rangeruler
