/*
 * These tests check computeMiddle(), which finds the value at row t of p between an upper and a
 * lower value, and sorts its outcomes into a value, a stop for invalid inputs, or an overflow.
 * Results are compared to the last bit of long double, so the expected numbers hold only where
 * that type has a 64-bit mantissa. The function is called with plain numbers and also with
 * callables, and the latter show how often and in what order the inputs are read.
 */
#include "interpolation.h"
#include "valuetext.h"

#include <QTest>

#include <cfloat>
#include <cmath>
#include <cstdio>

using rangeruler::computeMiddle;
using rangeruler::MiddleResult;

// Lets addColumn() and QFETCH carry long double values; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(long double)

namespace {

// An empty symbol and a null grouping character leave bare digits with a point and two decimals.
QString shownWithTwoDecimals(long double v)
{
    return rangeruler::displayText(v, {QString(), 0, 2, QLatin1Char('.'), QChar()});
}

// Every bit of the 64-bit mantissa. QString::asprintf has no long double
// conversion and would cut the value to a double.
QString hex(long double v)
{
    // A 64-bit mantissa prints in little more than 20 characters, and snprintf() is held to the
    // buffer's size.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%La", v);
    return QString::fromLatin1(buf);
}

} // namespace

class TestInterpolation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workedExamples_data();
    void workedExamples();
    void invalidInputsStop_data();
    void invalidInputsStop();
    void overflow_data();
    void overflow();
    void boxesReadInOrder_data();
    void boxesReadInOrder();
};

void TestInterpolation::workedExamples_data()
{
    QTest::addColumn<long double>("upper");
    QTest::addColumn<long double>("lower");
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("t");
    QTest::addColumn<long double>("expected");
    QTest::addColumn<QString>("shown");

    // Expected values were worked out with exact rationals, rounding every
    // step to a 64-bit mantissa; most differ from an all-double evaluation.
    QTest::newRow("189/0 top line") << 120.0L << 100.0L << 189 << 0 << 120.0L << QStringLiteral("120.00");
    // 120 - 20 * 50 / 189 is about 114.709, shown as 114.71.
    QTest::newRow("189/50") << 120.0L << 100.0L << 189 << 50 << 0xe56b015ac056b016p-57L << QStringLiteral("114.71");
    QTest::newRow("189/94") << 120.0L << 100.0L << 189 << 94 << 0xdc1b1706c5c1b170p-57L << QStringLiteral("110.05");
    QTest::newRow("189/95") << 120.0L << 100.0L << 189 << 95 << 0xdbe4e8f93a3e4e90p-57L << QStringLiteral("109.95");
    QTest::newRow("189/188 bottom line") << 120.0L << 100.0L << 189 << 188 << 0xc8362e0d8b8362e1p-57L
                                         << QStringLiteral("100.11");
    // At t = p the whole difference is taken off, which leaves the lower value exactly.
    QTest::newRow("189/189 below") << 120.0L << 100.0L << 189 << 189 << 100.0L << QStringLiteral("100.00");
    QTest::newRow("300/250") << 120.0L << 100.0L << 300 << 250 << 0xceaaaaaaaaaaaaabp-57L << QStringLiteral("103.33");
    QTest::newRow("500/100") << 120.0L << 100.0L << 500 << 100 << 116.0L << QStringLiteral("116.00");

    // The inputs go through doubles: 1.15 comes back as the double nearest it.
    QTest::newRow("1.25/1.15 300/150") << 1.25L << 1.15L << 300 << 150 << static_cast<long double>(1.2)
                                       << QStringLiteral("1.20");
    QTest::newRow("T = M gives the Lower double")
        << 1.25L << 1.15L << 300 << 300 << static_cast<long double>(1.15) << QStringLiteral("1.15");
    QTest::newRow("T = 0 gives the Upper double") << 1.25L << 1.15L << 300 << 0 << 1.25L << QStringLiteral("1.25");
    // Extended steps keep digits that doubles lose: the 18 digits shown
    // differ (a double evaluation gives 99470899470899462144).
    QTest::newRow("1e20/1 189/1") << 1e20L << 1.0L << 189 << 1 << 99470899470899470904.0L
                                  << QStringLiteral("99470899470899470900.00");
    // The checks compare extended values: these differ, though both become
    // the double 1.
    QTest::newRow("equal as doubles only")
        << 1.0L + LDBL_EPSILON << 1.0L << 189 << 50 << 1.0L << QStringLiteral("1.00");
}

void TestInterpolation::workedExamples()
{
    QFETCH(long double, upper);
    QFETCH(long double, lower);
    QFETCH(int, p);
    QFETCH(int, t);
    QFETCH(long double, expected);
    QFETCH(QString, shown);

    // The arguments are t before p, the reverse of the column order.
    const MiddleResult r = computeMiddle(upper, lower, t, p);
    QCOMPARE(r.kind, MiddleResult::Kind::Value);
    // Comparing the hexadecimal texts demands equality in every bit, and a failure prints both
    // values in full.
    QCOMPARE(hex(r.value), hex(expected));
    QCOMPARE(shownWithTwoDecimals(r.value), shown);
}

void TestInterpolation::invalidInputsStop_data()
{
    QTest::addColumn<long double>("upper");
    QTest::addColumn<long double>("lower");

    QTest::newRow("reversed") << 100.0L << 120.0L;
    QTest::newRow("equal") << 120.0L << 120.0L;
    QTest::newRow("upper zero") << 0.0L << -5.0L;
    QTest::newRow("lower zero") << 120.0L << 0.0L;
    // Negative zero compares equal to zero, so it is not positive either.
    QTest::newRow("lower negative zero") << 120.0L << -0.0L;
    QTest::newRow("lower negative") << 120.0L << -5.0L;
    // These are in the right order, -100 above -120, and are stopped by their sign alone.
    QTest::newRow("both negative") << -100.0L << -120.0L;
}

void TestInterpolation::invalidInputsStop()
{
    QFETCH(long double, upper);
    QFETCH(long double, lower);

    // The inputs are checked whatever the row: even at t = 0, where the answer would just be the
    // upper value, an invalid pair stops.
    for (int t : {0, 94, 189})
        QCOMPARE(computeMiddle(upper, lower, t, 189).kind, MiddleResult::Kind::Stopped);
}

void TestInterpolation::overflow_data()
{
    QTest::addColumn<long double>("upper");
    QTest::addColumn<long double>("lower");
    QTest::addColumn<bool>("overflows");

    const long double max = DBL_MAX;
    const long double halfUlp = std::ldexp(1.0L, 970); // DBL_MAX's ulp is 2^971
    QTest::newRow("upper 1e400") << 1e400L << 100.0L << true;
    // The pair is positive and in order, so it passes the checks and is reported as an overflow,
    // not as a stop.
    QTest::newRow("both beyond") << 1e401L << 1e400L << true;
    // Adds 2^969, a quarter of the ulp. The sum is exact in long double, and the nearest double is
    // still DBL_MAX.
    QTest::newRow("rounds down to DBL_MAX") << max + halfUlp / 2 << 100.0L << false;
    // A tie goes to the even neighbour. DBL_MAX has an odd last mantissa bit, so the tie goes up,
    // out of the range of double.
    QTest::newRow("halfway rounds up to infinity") << max + halfUlp << 100.0L << true;
}

void TestInterpolation::overflow()
{
    QFETCH(long double, upper);
    QFETCH(long double, lower);
    QFETCH(bool, overflows);

    // At t = 0 the result is the upper value as a double, which leaves its conversion as the thing
    // tested.
    const MiddleResult r = computeMiddle(upper, lower, 0, 189);
    QCOMPARE(r.kind, overflows ? MiddleResult::Kind::Overflow : MiddleResult::Kind::Value);
    if (!overflows)
        QVERIFY(r.value == static_cast<long double>(DBL_MAX));
    QCOMPARE(rangeruler::overflowMessage(), QStringLiteral("Floating point overflow"));
}

void TestInterpolation::boxesReadInOrder_data()
{
    QTest::addColumn<long double>("upper");
    QTest::addColumn<long double>("lower");
    QTest::addColumn<QString>("reads");

    // The shorter rows explain this one: U and L are each read for their sign, both again for
    // their order, and the last L and U are read only once all checks have passed.
    QTest::newRow("valid") << 120.0L << 100.0L << QStringLiteral("ULULLU");
    QTest::newRow("upper not positive") << 0.0L << 100.0L << QStringLiteral("U");
    QTest::newRow("lower not positive") << 120.0L << 0.0L << QStringLiteral("UL");
    QTest::newRow("not ordered") << 100.0L << 120.0L << QStringLiteral("ULUL");
}

void TestInterpolation::boxesReadInOrder()
{
    QFETCH(long double, upper);
    QFETCH(long double, lower);
    QFETCH(QString, reads);

    // Each read parses a box afresh (and may reset its stored value), so the
    // order and number of reads are part of the behaviour.
    QString log;
    // Each callable logs its letter before returning its number, so the log records the reads
    // themselves.
    computeMiddle(
        [&] {
            log += QLatin1Char('U');
            return upper;
        },
        [&] {
            log += QLatin1Char('L');
            return lower;
        },
        94, 189);
    QCOMPARE(log, reads);
}

// Nothing here needs an event loop or a window, so no application object is created.
QTEST_APPLESS_MAIN(TestInterpolation)
#include "tst_interpolation.moc"
