#pragma once

// Text of the numeric value boxes: how a value is shown, how typed text is read
// back and which keystrokes a box takes. Pure functions of plain values; the
// regional settings come in as a parameter so that tests can pin them.

#include <QChar>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace rangeruler {

struct RegionalSettings {
    QString currencySymbol;   // empty: no symbol
    int currencyFormat = 0;   // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int currencyDecimals = 2; // D: digits after the decimal separator on display
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandsSeparator; // null: no grouping
};

// The user's settings as the C library's current locale gives them
// (localeconv()), with fallbacks where the locale sets nothing (C/POSIX).
RegionalSettings readRegionalSettings();

// The display format: grouped integer part, exactly currencyDecimals
// decimals, the symbol placed by currencyFormat, a leading minus.
QString displayText(long double value, const RegionalSettings &s);

// Width in pixels of a text as a box draws it.
using TextWidth = std::function<int(QStringView)>;

// Stands where the front of a value had to be left out.
inline constexpr QChar kCutMark(0x2026); // "…"

// What a box with room for `room` pixels of text shows of a value: the
// display text when it fits; else the number without the currency symbol
// (and its space); else the number's last characters behind a cut mark,
// the minus kept in front of the mark, so that what shows never reads as a
// different number.
QString fitDisplayText(long double value, const RegionalSettings &s, int room, const TextWidth &measure);

// The text a box holds while it is edited: no grouping, no symbol, at most two
// decimals with trailing zeros dropped, empty for 0.
QString editText(long double value, const RegionalSettings &s);

// Reading steps 1 to 4: trailing spaces dropped, thousands separators deleted,
// "." and "," mapped to the decimal separator, "" -> "0" and "-" -> "-0".
QString normalizeValueText(const QString &text, const RegionalSettings &s);

// Reading step 5 on normalised text: optional sign, digits, decimal
// separator, digits, optional exponent; at least one mantissa digit. Values
// beyond the extended range do not parse. Linear in the length of the text.
std::optional<long double> parseDecimal(QStringView text, QChar decimalSeparator);

struct ReadResult {
    std::optional<long double> value; // empty: the text does not parse
    QString normalized;               // the text after steps 1 to 4
};

ReadResult readValueText(const QString &text, const RegionalSettings &s);

// The error shown when a box is left holding text that does not parse.
QString invalidValueMessage(const QString &normalized);

// Key filter. Each returns the text the box would then hold, or nothing when
// the input is refused. [selStart, selEnd) is the selection; with no selection
// both are the caret position.
std::optional<QString> filterTypedChar(const QString &text, int selStart, int selEnd, QChar typed,
                                       const RegionalSettings &s);
// A pasted text is taken as a whole, as it stands (no separator mapping).
std::optional<QString> filterInsertedText(const QString &text, int selStart, int selEnd, const QString &inserted,
                                          const RegionalSettings &s);

// Typed "," and "." stand for the regional decimal separator.
QChar mapTypedChar(QChar typed, const RegionalSettings &s);

} // namespace rangeruler
