/*
 * Checks the two-way conversion between numbers and the text of a currency box: formatting for
 * display and for editing, fitting into a narrow box, reading text back, and filtering typed or
 * pasted input. Most tests pair a table of rows with a slot that runs once for each row and calls
 * a rangeruler function with explicit regional settings, so the result does not hang on the
 * machine's locale. The locale tests change the process locale instead, and a cleanup step puts it
 * back. Readings are compared for exact equality in long double, so a result that is merely close
 * fails.
 */
#include "CurrencyEdit.h"
#include "bitmapface.h"
#include "valuetext.h"

#include <QFont>
#include <QTest>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <string>

using rangeruler::RegionalSettings;

// QTest::addColumn and QFETCH identify a column's type through Qt's meta-type system, which does
// not know these two types by itself. The macro has to stand at global scope, outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(rangeruler::RegionalSettings)
Q_DECLARE_METATYPE(long double)

namespace {

// The braces follow the member order: symbol, format code, decimals, decimal separator, thousands
// separator. As the display rows show, format 0 puts the symbol directly before the number, 1
// directly after it, 2 before it with a space and 3 after it with a space.
RegionalSettings enUs()
{
    return {QStringLiteral("$"), 0, 2, QLatin1Char('.'), QLatin1Char(',')};
}

RegionalSettings deDe()
{
    return {QString(QChar(0x20AC)), 3, 2, QLatin1Char(','), QLatin1Char('.')};
}

RegionalSettings cLocale()
{
    // The null QChar as thousands separator means no grouping. readValueText then also takes a
    // comma as the decimal separator, which the "C:" rows rely on.
    return {QString(), 0, 2, QLatin1Char('.'), QChar()};
}

// ar_KW: a symbol of Arabic letters before the number, three decimals.
RegionalSettings arKw()
{
    return {QStringLiteral("\u062F.\u0643."), 2, 3, QLatin1Char('.'), QLatin1Char(',')};
}

// Lets a table carry a short name instead of a whole settings value. Any name not listed falls
// through to enUs, so a misspelt name in a row does not fail here but quietly tests the US
// settings.
RegionalSettings settingsNamed(const QString &name)
{
    if (name == QLatin1String("ar_KW"))
        return arKw();
    if (name == QLatin1String("de"))
        return deDe();
    if (name == QLatin1String("C"))
        return cLocale();
    return enUs();
}

// "1" followed by `groups` groups of ",000".
QString groupedPowerOfThousand(const QString &lead, int groups)
{
    // The lead holds the digits before the first comma, symbol included. "$100" with 6 groups is
    // 100 times 10^18, the text of 1e20; "$1,500" with 99 groups is 1500 times 10^297, the text of
    // 1.5e300.
    QString s = lead;
    for (int i = 0; i < groups; ++i)
        s += QStringLiteral(",000");
    return s;
}

} // namespace

// Qt Test runs the private slots in the order declared and finds a table by name: x_data() fills
// the rows, then x() runs once for each. Rename both together, or the test runs without rows and
// QFETCH has nothing to fetch.
class TestValueText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void displayText_data();
    void displayText();
    void fitDisplayText_data();
    void fitDisplayText();
    void editText_data();
    void editText();
    void regionalSettingsFromLocale_data();
    void regionalSettingsFromLocale();
    void formattingIgnoresTheProcessLocale();

    void readValue_data();
    void readValue();
    void readValueRoundsCorrectly();
    void invalidValueMessage();

    void typedKey_data();
    void typedKey();
    void pastedText_data();
    void pastedText();
    void megabyteTexts();
};

void TestValueText::cleanup()
{
    // Qt Test calls cleanup() after each test function and each row. setlocale acts on the whole
    // process, so without this reset a German locale set by one row would still be in force in the
    // tests after it.
    std::setlocale(LC_ALL, "C.UTF-8");
}

void TestValueText::displayText_data()
{
    QTest::addColumn<RegionalSettings>("settings");
    QTest::addColumn<long double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("symbol before, grouped") << enUs() << 1234.5L << QStringLiteral("$1,234.50");
    QTest::newRow("zero is never blank") << enUs() << 0.0L << QStringLiteral("$0.00");
    QTest::newRow("negative: minus before symbol") << enUs() << -1234.5L << QStringLiteral("-$1,234.50");
    QTest::newRow("rounds to D") << enUs() << 123.456L << QStringLiteral("$123.46");
    // 0.125 is exact in binary, so this is a true tie. Away from zero gives 0.13, where rounding
    // half to even would give 0.12.
    QTest::newRow("decimal tie away from zero") << enUs() << 0.125L << QStringLiteral("$0.13");
    // 999.995 has no exact binary form, so rounding the stored value could fall on either side.
    // Rounding the decimal digits sees a tie, and the carry runs through every nine and opens a
    // new group: 1,000.00.
    QTest::newRow("tie on the decimal digits, not the binary value")
        << enUs() << 999.995L << QStringLiteral("$1,000.00");
    // The sign has to be settled after rounding: -0.001 becomes 0.00 at two decimals, and a minus
    // taken from the raw value would show "-$0.00".
    QTest::newRow("rounds to zero without sign") << enUs() << -0.001L << QStringLiteral("$0.00");
    QTest::newRow("negative zero") << enUs() << -0.0L << QStringLiteral("$0.00");
    QTest::newRow("exactly three digits") << enUs() << 999.0L << QStringLiteral("$999.00");
    QTest::newRow("1e20") << enUs() << 1e20L
                          << groupedPowerOfThousand(QStringLiteral("$100"), 6) + QStringLiteral(".00");
    QTest::newRow("1.5e300") << enUs() << 1.5e300L
                             << groupedPowerOfThousand(QStringLiteral("$1,500"), 99) + QStringLiteral(".00");
    // Digits past the 18th are rounded off and filled with zeros: 123456789012345678|901 goes up
    // to ...679 followed by 000.
    QTest::newRow("18 significant digits")
        << enUs() << 123456789012345678901.0L << QStringLiteral("$123,456,789,012,345,679,000.00");

    QTest::newRow("de: symbol after with space")
        << deDe() << 1234.5L << QString(QStringLiteral("1.234,50 ") + QChar(0x20AC));
    QTest::newRow("de: negative") << deDe() << -1234567.891L
                                  << QString(QStringLiteral("-1.234.567,89 ") + QChar(0x20AC));

    QTest::newRow("C: no symbol, no grouping") << cLocale() << 1234567.891L << QStringLiteral("1234567.89");

    // Each variant below starts from a fresh enUs() and changes one field, so a failing row points
    // at that field.
    RegionalSettings after = enUs();
    after.currencyFormat = 1;
    QTest::newRow("format 1") << after << 5.0L << QStringLiteral("5.00$");
    RegionalSettings spacedBefore = enUs();
    spacedBefore.currencyFormat = 2;
    QTest::newRow("format 2") << spacedBefore << -5.0L << QStringLiteral("-$ 5.00");
    RegionalSettings noDecimals = enUs();
    noDecimals.currencyDecimals = 0;
    // With no decimals the separator goes too, and 2.5 is again a tie going away from zero: $3,
    // not the $2 of half to even.
    QTest::newRow("D = 0: no separator") << noDecimals << 2.5L << QStringLiteral("$3");
    RegionalSettings threeDecimals = enUs();
    threeDecimals.currencyDecimals = 3;
    QTest::newRow("D = 3 pads") << threeDecimals << 1234.5L << QStringLiteral("$1,234.500");
}

void TestValueText::displayText()
{
    QFETCH(RegionalSettings, settings);
    QFETCH(long double, value);
    QFETCH(QString, expected);
    QCOMPARE(rangeruler::displayText(value, settings), expected);
}

void TestValueText::fitDisplayText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<long double>("value");
    QTest::addColumn<QString>("visible");

    const QString euro(QChar(0x20AC));
    // Whole, symbol and all.
    QTest::newRow("de 180") << "de" << 180.0L << QStringLiteral("180,00 ") + euro;
    QTest::newRow("de -3") << "de" << -3.0L << QStringLiteral("-3,00 ") + euro;
    QTest::newRow("de README Middle") << "de" << 165.2L << QStringLiteral("165,20 ") + euro;
    QTest::newRow("en 999.99") << "en" << 999.99L << QStringLiteral("$999.99");
    QTest::newRow("en README Middle") << "en" << 165.2L << QStringLiteral("$165.20");
    QTest::newRow("C 1234.5") << "C" << 1234.5L << QStringLiteral("1234.50");
    QTest::newRow("C README Middle") << "C" << 165.2L << QStringLiteral("165.20");
    QTest::newRow("C -3") << "C" << -3.0L << QStringLiteral("-3.00");
    // The symbol goes first, with its space.
    QTest::newRow("de 1234.5") << "de" << 1234.5L << QStringLiteral("1.234,50");
    QTest::newRow("en 1234.5") << "en" << 1234.5L << QStringLiteral("1,234.50");
    // Without its symbol the text is "-1,234.50", one minus wider than the row above, and that no
    // longer fits. The characters "1,2" then give way to the mark, while the minus stays in front
    // of it.
    QTest::newRow("en -1234.5, cut") << "en" << -1234.5L << QStringLiteral("-\u202634.50");
    QTest::newRow("ar_KW 12.5, three decimals") << "ar_KW" << 12.5L << QStringLiteral("12.500");
    // Then the front of the number, behind a cut mark; the minus stays.
    QTest::newRow("C long") << "C" << 123456789.5L << QStringLiteral("\u2026789.50");
    QTest::newRow("C long negative") << "C" << -1234567.89L << QStringLiteral("-\u202667.89");
    QTest::newRow("de long negative") << "de" << -1234567.89L << QStringLiteral("-\u202667,89");
    QTest::newRow("en long negative, group cut") << "en" << -1234567.89L << QStringLiteral("-\u202667.89");
    QTest::newRow("ar_KW long, three decimals") << "ar_KW" << 1234567.125L << QStringLiteral("\u202667.125");
    // The full number ends in ",000.00". The cut drops that comma as well, so the mark stands
    // before a digit and not before a group separator.
    QTest::newRow("en 1e20") << "en" << 1e20L << QStringLiteral("\u2026000.00");
}

void TestValueText::fitDisplayText()
{
    QFETCH(QString, locale);
    QFETCH(long double, value);
    QFETCH(QString, visible);

    // The value boxes' own face and room; glyphs it lacks (the Arabic
    // letters) come from a system face, as in the box.
    const QFont fallback(QStringLiteral("MS Sans Serif"));
    // The same callback is handed to fitDisplayText and used for the checks below, so both judge
    // width by one measure.
    const auto measure = [&](QStringView t) {
        return overlay::bitmapface::mixedTextWidth(t, overlay::bitmapface::Face::Value, fallback);
    };
    // The expected texts in the table depend on this room and on the value face. A change to
    // either, or to the 42, can move the cut points and calls for new expectations.
    const int room = rangeruler::CurrencyEdit::textRoom(42);
    const RegionalSettings s = settingsNamed(locale);
    const QString shown = rangeruler::fitDisplayText(value, s, room, measure);
    QCOMPARE(shown, visible);
    // Checked apart from the expected text, so a row whose expectation is itself too wide cannot
    // pass.
    QVERIFY2(measure(shown) <= room, qPrintable(QString::number(measure(shown))));

    // Whatever shows is the display text, the same number without its
    // symbol, or openly cut: a minus and then the mark in front.
    RegionalSettings bare = s;
    bare.currencySymbol.clear();
    const QString full = rangeruler::displayText(value, s);
    const QString number = rangeruler::displayText(value, bare);
    // This holds because no negative row rounds to zero. A row such as -0.001 would show no minus,
    // as displayText drops it, and the next check would fail.
    const bool negative = value < 0;
    QCOMPARE(shown.startsWith(QLatin1Char('-')), negative);
    if (shown != full && shown != number) {
        QCOMPARE(shown.at(negative ? 1 : 0), rangeruler::kCutMark);
        QVERIFY(number.endsWith(shown.mid(negative ? 2 : 1)));
        // Nothing left out that would have fitted: one more character would not.
        const QString longer = number.right(shown.size() - (negative ? 1 : 0));
        // The longer text must overflow, with one exception: if the extra character is the group
        // separator, it was left out on purpose and may well have fitted.
        QVERIFY(measure((negative ? QStringLiteral("-") : QString()) + rangeruler::kCutMark + longer) > room
                || longer.front() == s.thousandsSeparator);
    }
}

void TestValueText::editText_data()
{
    QTest::addColumn<RegionalSettings>("settings");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // Only a value that is exactly zero gives an empty edit text. The "rounds to zero" row shows
    // the difference: 0.001 is not zero, so it is written as "0".
    QTest::newRow("zero is empty") << enUs() << 0.0 << QString();
    QTest::newRow("negative zero is empty") << enUs() << -0.0 << QString();
    QTest::newRow("no grouping, no padding") << enUs() << 1234.5 << QStringLiteral("1234.5");
    QTest::newRow("at most two decimals") << enUs() << 1234.567 << QStringLiteral("1234.57");
    QTest::newRow("whole number") << enUs() << 12.0 << QStringLiteral("12");
    QTest::newRow("negative") << enUs() << -0.5 << QStringLiteral("-0.5");
    QTest::newRow("rounds to zero") << enUs() << 0.001 << QStringLiteral("0");
    QTest::newRow("regional separator") << deDe() << 1234.5 << QStringLiteral("1234,5");
    // The edit text carries neither grouping nor an exponent, so a large value is written out in
    // full.
    QTest::newRow("big") << enUs() << 1e20 << QStringLiteral("100000000000000000000");
}

void TestValueText::editText()
{
    QFETCH(RegionalSettings, settings);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(rangeruler::editText(value, settings), expected);
}

void TestValueText::regionalSettingsFromLocale_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<RegionalSettings>("expected");
    QTest::addColumn<QString>("shown");

    QTest::newRow("en_US") << QByteArray("en_US.UTF-8") << enUs() << QStringLiteral("-$1,234.50");
    QTest::newRow("de_DE") << QByteArray("de_DE.UTF-8") << deDe()
                           << QString(QStringLiteral("-1.234,50 ") + QChar(0x20AC));
    QTest::newRow("C") << QByteArray("C") << cLocale() << QStringLiteral("-1234.50");
}

void TestValueText::regionalSettingsFromLocale()
{
    QFETCH(QByteArray, locale);
    QFETCH(RegionalSettings, expected);
    QFETCH(QString, shown);
    // setlocale returns null and changes nothing when the system lacks the locale. The row is then
    // skipped, since reading the settings would describe whatever locale was still in force.
    if (std::setlocale(LC_ALL, locale.constData()) == nullptr)
        QSKIP("locale not generated on this system");

    const RegionalSettings s = rangeruler::readRegionalSettings();
    // Compared field by field so that a failure names the setting that differs.
    QCOMPARE(s.currencySymbol, expected.currencySymbol);
    QCOMPARE(s.currencyFormat, expected.currencyFormat);
    QCOMPARE(s.currencyDecimals, expected.currencyDecimals);
    QCOMPARE(s.decimalSeparator, expected.decimalSeparator);
    QCOMPARE(s.thousandsSeparator, expected.thousandsSeparator);
    QCOMPARE(rangeruler::displayText(-1234.5, s), shown);
}

void TestValueText::formattingIgnoresTheProcessLocale()
{
    // As after QApplication's setlocale(LC_ALL, ""): printf would write a
    // comma and strtod would stop at a dot.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        QSKIP("de_DE.UTF-8 not generated on this system");
    // The process locale is German here while the settings passed in are American. A comma in the
    // output or a reading that stops at "1" would show that the C library's locale had leaked into
    // the conversion.
    QCOMPARE(rangeruler::displayText(1234.5, enUs()), QStringLiteral("$1,234.50"));
    QCOMPARE(rangeruler::editText(0.25, enUs()), QStringLiteral("0.25"));
    const auto v = rangeruler::parseDecimal(u"1.5e2", QLatin1Char('.'));
    QVERIFY(v.has_value());
    QVERIFY(*v == 150.0L);
}

void TestValueText::readValue_data()
{
    // The normalized column is checked on every row, also where parsing fails; the value column
    // counts only where parses is true and is just a filler otherwise.
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("normalized");

    const QString en = QStringLiteral("en");
    QTest::newRow("plain") << en << QStringLiteral("1234.5") << true << 1234.5 << QStringLiteral("1234.5");
    QTest::newRow("grouping removed") << en << QStringLiteral("1,234.5") << true << 1234.5 << QStringLiteral("1234.5");
    QTest::newRow("trailing spaces") << en << QStringLiteral("12.5   ") << true << 12.5 << QStringLiteral("12.5");
    QTest::newRow("leading space refused") << en << QStringLiteral(" 12") << false << 0.0 << QStringLiteral(" 12");
    QTest::newRow("empty reads 0") << en << QString() << true << 0.0 << QStringLiteral("0");
    QTest::newRow("spaces only read 0") << en << QStringLiteral("   ") << true << 0.0 << QStringLiteral("0");
    // A lone minus counts as a number, negative zero. This is what lets a user type "-" as the
    // first key of a negative value, as the typedKey rows expect.
    QTest::newRow("lone minus reads -0") << en << QStringLiteral("-") << true << -0.0 << QStringLiteral("-0");
    QTest::newRow("plus sign") << en << QStringLiteral("+5") << true << 5.0 << QStringLiteral("+5");
    QTest::newRow("negative") << en << QStringLiteral("-2.5") << true << -2.5 << QStringLiteral("-2.5");
    QTest::newRow("exponent") << en << QStringLiteral("1e3") << true << 1000.0 << QStringLiteral("1e3");
    QTest::newRow("signed exponent") << en << QStringLiteral("2.5E-1") << true << 0.25 << QStringLiteral("2.5E-1");
    QTest::newRow("no integer digits") << en << QStringLiteral(".5") << true << 0.5 << QStringLiteral(".5");
    QTest::newRow("no fraction digits") << en << QStringLiteral("5.") << true << 5.0 << QStringLiteral("5.");
    QTest::newRow("more decimals than typed")
        << en << QStringLiteral("0.125") << true << 0.125 << QStringLiteral("0.125");
    // 1e400 overflows a double but not an extended long double. HUGE_VAL cannot be the expected
    // number here; it is a marker that readValue() turns into a range check.
    QTest::newRow("beyond a double, within extended")
        << en << QStringLiteral("1e400") << true << HUGE_VAL << QStringLiteral("1e400");
    // The two ends of the range differ: a value too small reads as 0, while one too large, as in
    // "beyond extended" below, is refused.
    QTest::newRow("underflow reads 0") << en << QStringLiteral("1e-5000") << true << 0.0 << QStringLiteral("1e-5000");

    QTest::newRow("separator alone") << en << QStringLiteral(".") << false << 0.0 << QStringLiteral(".");
    QTest::newRow("minus separator") << en << QStringLiteral("-.") << false << 0.0 << QStringLiteral("-.");
    QTest::newRow("lone plus") << en << QStringLiteral("+") << false << 0.0 << QStringLiteral("+");
    QTest::newRow("exponent without digits") << en << QStringLiteral("1e") << false << 0.0 << QStringLiteral("1e");
    QTest::newRow("exponent sign only") << en << QStringLiteral("1e+") << false << 0.0 << QStringLiteral("1e+");
    QTest::newRow("exponent alone") << en << QStringLiteral("e5") << false << 0.0 << QStringLiteral("e5");
    QTest::newRow("inf") << en << QStringLiteral("inf") << false << 0.0 << QStringLiteral("inf");
    QTest::newRow("nan") << en << QStringLiteral("nan") << false << 0.0 << QStringLiteral("nan");
    QTest::newRow("hex float") << en << QStringLiteral("0x1p3") << false << 0.0 << QStringLiteral("0x1p3");
    QTest::newRow("beyond extended") << en << QStringLiteral("1e5000") << false << 0.0 << QStringLiteral("1e5000");
    QTest::newRow("two separators") << en << QStringLiteral("1.2.3") << false << 0.0 << QStringLiteral("1.2.3");
    QTest::newRow("two signs") << en << QStringLiteral("--1") << false << 0.0 << QStringLiteral("--1");
    QTest::newRow("inner space") << en << QStringLiteral("1 2") << false << 0.0 << QStringLiteral("1 2");
    QTest::newRow("non-ASCII digit") << en << QString(QChar(0x0661)) << false << 0.0 << QString(QChar(0x0661));

    const QString de = QStringLiteral("de");
    QTest::newRow("de: grouped") << de << QStringLiteral("1.234,5") << true << 1234.5 << QStringLiteral("1234,5");
    // The dot is the German group separator and is removed wherever it stands, without a check
    // that groups have three digits: "1.5" becomes "15".
    QTest::newRow("de: dot is grouping") << de << QStringLiteral("1.5") << true << 15.0 << QStringLiteral("15");
    QTest::newRow("de: error text keeps comma")
        << de << QStringLiteral("1,5e") << false << 0.0 << QStringLiteral("1,5e");

    const QString c = QStringLiteral("C");
    QTest::newRow("C: comma taken as separator") << c << QStringLiteral("1,5") << true << 1.5 << QStringLiteral("1.5");
    QTest::newRow("C: dot") << c << QStringLiteral("1.5") << true << 1.5 << QStringLiteral("1.5");
    // Each comma is turned into a dot before parsing, so the normalized text is "1.234.5", and its
    // two separators then make the parse fail.
    QTest::newRow("C: two commas") << c << QStringLiteral("1,234,5") << false << 0.0 << QStringLiteral("1.234.5");
}

void TestValueText::readValue()
{
    QFETCH(QString, settings);
    QFETCH(QString, text);
    QFETCH(bool, parses);
    QFETCH(double, value);
    QFETCH(QString, normalized);

    const rangeruler::ReadResult r = rangeruler::readValueText(text, settingsNamed(settings));
    // Compared before the early return below, because the normalized text has to be right for
    // refused input too.
    QCOMPARE(r.normalized, normalized);
    QCOMPARE(r.value.has_value(), parses);
    if (!parses)
        return;
    // An infinite expectation means "finite, but larger than any double", which the double column
    // cannot express as a number.
    if (std::isinf(value)) {
        QVERIFY(std::isfinite(*r.value));
        QVERIFY(*r.value > static_cast<long double>(DBL_MAX));
    } else {
        QVERIFY2(*r.value == static_cast<long double>(value), qPrintable(QString::number(double(*r.value))));
        // Negative zero equals zero under ==, so the comparison above cannot tell "-" read as -0
        // from a plain 0. The sign bit can.
        QCOMPARE(std::signbit(*r.value), std::signbit(value));
    }
}

void TestValueText::readValueRoundsCorrectly()
{
    const QChar dot = QLatin1Char('.');
    // Not a double: the reading keeps extended precision.
    QVERIFY(rangeruler::parseDecimal(u"0.1", dot) == 0.1L);
    // A parser that went through double would return exactly the cast value on the right, so the
    // inequality proves the extra digits survive. The test needs a long double wider than double.
    QVERIFY(rangeruler::parseDecimal(u"1.2", dot) != static_cast<long double>(1.2));

    // The top of the range must still be reachable: this text rounds to the largest finite long
    // double, while 1.19e4932 just above it is refused. The smallest denormal marks the other end.
    QVERIFY(rangeruler::parseDecimal(u"1.18973149535723176502e4932", dot) == LDBL_MAX);
    QVERIFY(!rangeruler::parseDecimal(u"1.19e4932", dot).has_value());
    QVERIFY(rangeruler::parseDecimal(u"3.6452e-4951", dot) == LDBL_TRUE_MIN);

    // 1 + 2^-64 lies halfway between two long doubles and goes to the even
    // one, 1; any nonzero digit after it, however far out, tips it up.
    const QString half = QStringLiteral("1.0000000000000000000542101086242752217003726400434970855712890625");
    QVERIFY(rangeruler::parseDecimal(half, dot) == 1.0L);
    const long double above = 1.0L + LDBL_EPSILON;
    QVERIFY(rangeruler::parseDecimal(half + QStringLiteral("1"), dot) == above);
    // The deciding digit comes after 30000 zeros, so a reader that stops at a fixed number of
    // digits would see a tie and return 1. The next line has the zeros without the digit, which
    // really is a tie.
    QVERIFY(rangeruler::parseDecimal(half + QString(30000, QLatin1Char('0')) + QStringLiteral("1"), dot) == above);
    QVERIFY(rangeruler::parseDecimal(half + QString(30000, QLatin1Char('0')), dot) == 1.0L);
}

void TestValueText::invalidValueMessage()
{
    QCOMPARE(rangeruler::invalidValueMessage(QStringLiteral("1e")),
             QStringLiteral("'1e' is not a valid floating point value"));
}

void TestValueText::typedKey_data()
{
    // The selection runs from selStart up to but not including selEnd, and equal values mean a
    // plain caret. The result column is compared only where the key is accepted.
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selEnd");
    QTest::addColumn<QChar>("key");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("result");

    const QString en = QStringLiteral("en");
    const auto k = [](char c) { return QChar(QLatin1Char(c)); };
    QTest::newRow("digit into empty") << en << QString() << 0 << 0 << k('1') << true << QStringLiteral("1");
    QTest::newRow("separator") << en << QStringLiteral("12") << 2 << 2 << k('.') << true << QStringLiteral("12.");
    // A typed comma becomes the decimal separator even though it is the American group separator,
    // so typing cannot enter grouping. Pasting can: see the "grouped value" row in
    // pastedText_data.
    QTest::newRow("comma typed as separator")
        << en << QStringLiteral("12") << 2 << 2 << k(',') << true << QStringLiteral("12.");
    QTest::newRow("second decimal") << en << QStringLiteral("12.3") << 4 << 4 << k('4') << true
                                    << QStringLiteral("12.34");
    // The limit of two decimals belongs to the input filter alone; readValueText accepts "0.125".
    QTest::newRow("third decimal refused") << en << QStringLiteral("12.34") << 5 << 5 << k('5') << false << QString();
    QTest::newRow("integer digit with two decimals")
        << en << QStringLiteral("12.34") << 1 << 1 << k('5') << true << QStringLiteral("152.34");
    QTest::newRow("second separator refused") << en << QStringLiteral("12.") << 3 << 3 << k('.') << false << QString();
    // A key is judged by the whole text it would produce. "1e" does not parse, so e is refused at
    // the end, yet between the digits of "15" it gives "1e5" and is taken.
    QTest::newRow("e after digit refused: 1e does not parse")
        << en << QStringLiteral("1") << 1 << 1 << k('e') << false << QString();
    QTest::newRow("e between digits") << en << QStringLiteral("15") << 1 << 1 << k('e') << true
                                      << QStringLiteral("1e5");
    // Decimals are counted from the separator up to the e. "1.25e3" is full at caret 4, but a
    // digit at caret 6 extends the exponent and is accepted.
    QTest::newRow("decimals counted up to the exponent")
        << en << QStringLiteral("1.2e3") << 3 << 3 << k('5') << true << QStringLiteral("1.25e3");
    QTest::newRow("third decimal before exponent refused")
        << en << QStringLiteral("1.25e3") << 4 << 4 << k('5') << false << QString();
    QTest::newRow("exponent digits not counted")
        << en << QStringLiteral("1.25e3") << 6 << 6 << k('4') << true << QStringLiteral("1.25e34");
    // The two signs differ because of how they read alone: "-" reads as -0 and is accepted, "+"
    // does not parse and is refused until a digit follows it.
    QTest::newRow("minus into empty reads -0") << en << QString() << 0 << 0 << k('-') << true << QStringLiteral("-");
    QTest::newRow("plus into empty refused") << en << QString() << 0 << 0 << k('+') << false << QString();
    QTest::newRow("leading plus") << en << QStringLiteral("5") << 0 << 0 << k('+') << true << QStringLiteral("+5");
    QTest::newRow("trailing minus refused") << en << QStringLiteral("5") << 1 << 1 << k('-') << false << QString();
    QTest::newRow("letter refused") << en << QStringLiteral("1") << 1 << 1 << k('a') << false << QString();
    QTest::newRow("inner space refused") << en << QStringLiteral("12") << 1 << 1 << k(' ') << false << QString();
    QTest::newRow("trailing space reads away")
        << en << QStringLiteral("12") << 2 << 2 << k(' ') << true << QStringLiteral("12 ");
    QTest::newRow("replaces the selection")
        << en << QStringLiteral("12.34") << 3 << 5 << k('9') << true << QStringLiteral("12.9");
    // The start may lie after the end. Here 2 and 0 still select both digits, so the key replaces
    // "99" altogether.
    QTest::newRow("selection set backwards")
        << en << QStringLiteral("99") << 2 << 0 << k('5') << true << QStringLiteral("5");

    const QString de = QStringLiteral("de");
    QTest::newRow("de: dot typed as comma")
        << de << QStringLiteral("12") << 2 << 2 << k('.') << true << QStringLiteral("12,");
    QTest::newRow("de: third decimal refused")
        << de << QStringLiteral("1,25") << 4 << 4 << k('0') << false << QString();
    QTest::newRow("C: comma typed as dot")
        << QStringLiteral("C") << QStringLiteral("1") << 1 << 1 << k(',') << true << QStringLiteral("1.");
}

void TestValueText::typedKey()
{
    QFETCH(QString, settings);
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selEnd);
    QFETCH(QChar, key);
    QFETCH(bool, accepted);
    QFETCH(QString, result);

    const auto r = rangeruler::filterTypedChar(text, selStart, selEnd, key, settingsNamed(settings));
    QCOMPARE(r.has_value(), accepted);
    if (accepted)
        QCOMPARE(*r, result);
}

void TestValueText::pastedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("accepted");

    // Pasted grouping is accepted and kept as it stands, since the slot compares against the plain
    // joined text. The commas go only when the value is read.
    QTest::newRow("grouped value") << QString() << 0 << QStringLiteral("1,234.56") << true;
    QTest::newRow("three decimals") << QString() << 0 << QStringLiteral("1,234.567") << false;
    QTest::newRow("exponent") << QString() << 0 << QStringLiteral("1.5e300") << true;
    QTest::newRow("words") << QString() << 0 << QStringLiteral("abc") << false;
    QTest::newRow("leading space") << QString() << 0 << QStringLiteral(" 12") << false;
    QTest::newRow("line break") << QString() << 0 << QStringLiteral("12\n") << false;
    QTest::newRow("completes an exponent") << QStringLiteral("1e") << 2 << QStringLiteral("5") << true;
    // The pasted "e" is no number by itself, but at caret 1 of "12" it is accepted and gives
    // "1e2". Compare "words", where "abc" is refused.
    QTest::newRow("makes the text unreadable") << QStringLiteral("12") << 1 << QStringLiteral("e") << true;
    QTest::newRow("inf") << QString() << 0 << QStringLiteral("inf") << false;
}

void TestValueText::pastedText()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, pasted);
    QFETCH(bool, accepted);

    // Passing the caret as both start and end makes the selection empty, so nothing is replaced.
    const auto r = rangeruler::filterInsertedText(text, caret, caret, pasted, enUs());
    QCOMPARE(r.has_value(), accepted);
    if (accepted)
        QCOMPARE(*r, text.left(caret) + pasted + text.mid(caret));
}

void TestValueText::megabyteTexts()
{
    // About a million characters: enough to make work that grows with the square of the length
    // show up as a hang, and to overrun a fixed buffer.
    constexpr qsizetype kMega = 1 << 20;
    const RegionalSettings s = enUs();

    // A megabyte of digits is far beyond the extended range.
    const QString huge = QStringLiteral("1") + QString(kMega, QLatin1Char('0'));
    QVERIFY(!rangeruler::readValueText(huge, s).value.has_value());
    QVERIFY(!rangeruler::filterInsertedText(QString(), 0, 0, huge, s).has_value());

    // Leading zeros and a long fraction of nines still read correctly.
    const QString padded = QString(kMega, QLatin1Char('0')) + QStringLiteral("12.5");
    QVERIFY(rangeruler::readValueText(padded, s).value == 12.5L);
    QCOMPARE(rangeruler::filterInsertedText(QString(), 0, 0, padded, s), std::optional<QString>(padded));
    // The value lies below 1 by far less than half the spacing of long doubles there, so correct
    // rounding gives exactly 1.
    const QString nines = QStringLiteral("0.") + QString(kMega, QLatin1Char('9'));
    QVERIFY(rangeruler::readValueText(nines, s).value == 1.0L);

    // Grouping removed from a megabyte of "1,000,000,...".
    QString grouped = QStringLiteral("1");
    // Each pass adds four characters, so kMega / 4 passes make a megabyte. Three of the four
    // survive normalizing, which gives 1 + 3 * 262144 = 786433 digits, too large a number to read.
    for (qsizetype i = 0; i < kMega / 4; ++i)
        grouped += QStringLiteral(",000");
    const auto r = rangeruler::readValueText(grouped, s);
    QVERIFY(!r.value.has_value());
    QCOMPARE(r.normalized.size(), 1 + 3 * (kMega / 4));

    // A megabyte of exponent digits and of garbage.
    QVERIFY(rangeruler::readValueText(QStringLiteral("1e-") + QString(kMega, QLatin1Char('9')), s).value == 0.0L);
    QVERIFY(!rangeruler::readValueText(QString(kMega, QLatin1Char('-')), s).value.has_value());
}

// Supplies main(). The generated moc file is included after it because a class with Q_OBJECT that
// is defined in a .cpp file needs its meta-object code in the same translation unit.
QTEST_MAIN(TestValueText)
#include "tst_valuetext.moc"
