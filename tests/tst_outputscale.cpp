// An output's scale: read from its sizes, its blocks of whole pixels, and
// which scale the tools work to where the compositor or Qt takes no
// fractions.

#include "outputscale.h"

#include <QTest>

using overlay::OutputFacts;
using overlay::OutputScale;

class TestOutputScale : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromSizes_data();
    void fromSizes();
    void blocks_data();
    void blocks();
    void workingScales_data();
    void workingScales();
};

void TestOutputScale::fromSizes_data()
{
    QTest::addColumn<QSize>("device");
    QTest::addColumn<QSize>("logical");
    QTest::addColumn<int>("per120"); // 0: none
    // The compositor rounds the logical size to whole pixels; the scale is
    // still the one it was set to.
    QTest::newRow("100 %") << QSize(1024, 768) << QSize(1024, 768) << 120;
    QTest::newRow("125 %") << QSize(1280, 800) << QSize(1024, 640) << 150;
    QTest::newRow("150 %, logical width rounded") << QSize(1024, 768) << QSize(683, 512) << 180;
    QTest::newRow("175 %, logical width rounded") << QSize(1200, 900) << QSize(686, 514) << 210;
    QTest::newRow("200 %") << QSize(2048, 1536) << QSize(1024, 768) << 240;
    QTest::newRow("portrait, 150 %") << QSize(768, 1024) << QSize(512, 683) << 180;
    // Below 100 % is not a scale a compositor gives clients.
    QTest::newRow("logical larger than the mode") << QSize(800, 600) << QSize(1600, 1200) << 120;
    QTest::newRow("no mode") << QSize() << QSize(1024, 768) << 0;
    QTest::newRow("no logical size") << QSize(1024, 768) << QSize(0, 0) << 0;
}

void TestOutputScale::fromSizes()
{
    QFETCH(QSize, device);
    QFETCH(QSize, logical);
    QFETCH(int, per120);
    const auto s = OutputScale::fromSizes(device, logical);
    QCOMPARE(s.has_value(), per120 != 0);
    if (s)
        QCOMPARE(s->per120(), per120);
}

void TestOutputScale::blocks_data()
{
    QTest::addColumn<int>("per120");
    QTest::addColumn<int>("blockDevice");
    QTest::addColumn<int>("blockLogical");
    QTest::addColumn<int>("length");    // device pixels
    QTest::addColumn<int>("roundedUp"); // to whole blocks
    QTest::newRow("100 %") << 120 << 1 << 1 << 667 << 667;
    QTest::newRow("125 %") << 150 << 5 << 4 << 667 << 670;
    QTest::newRow("150 %") << 180 << 3 << 2 << 1334 << 1335;
    QTest::newRow("150 %, whole already") << 180 << 3 << 2 << 1335 << 1335;
    QTest::newRow("175 %") << 210 << 7 << 4 << 154 << 154;
    QTest::newRow("175 %, one over") << 210 << 7 << 4 << 155 << 161;
    QTest::newRow("200 %") << 240 << 2 << 1 << 1333 << 1334;
    QTest::newRow("225 %") << 270 << 9 << 4 << 10 << 18;
    QTest::newRow("300 %") << 360 << 3 << 1 << 154 << 156;
}

void TestOutputScale::blocks()
{
    QFETCH(int, per120);
    QFETCH(int, blockDevice);
    QFETCH(int, blockLogical);
    QFETCH(int, length);
    QFETCH(int, roundedUp);
    const OutputScale s = OutputScale::fromPer120(per120);
    QCOMPARE(s.blockDevice(), blockDevice);
    QCOMPARE(s.blockLogical(), blockLogical);
    QCOMPARE(s.roundUpToBlocks(length), roundedUp);
    // A length in whole blocks is whole logical pixels.
    const int logicalPixels = roundedUp / blockDevice * blockLogical;
    QCOMPARE(s.toLogical(roundedUp), double(logicalPixels));
}

void TestOutputScale::workingScales_data()
{
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("qtTakes");
    QTest::addColumn<QList<int>>("per120");
    // A laptop at 150 % (wl_output says 2) and a monitor at 100 %.
    QTest::newRow("fractions offered and taken") << true << true << QList<int>{180, 120};
    // Qt 6.4 draws at the output's whole scale: that is what to undo.
    QTest::newRow("Qt takes none") << true << false << QList<int>{240, 120};
    QTest::newRow("compositor offers none") << false << true << QList<int>{240, 120};
    QTest::newRow("neither") << false << false << QList<int>{240, 120};
}

void TestOutputScale::workingScales()
{
    QFETCH(bool, offered);
    QFETCH(bool, qtTakes);
    QFETCH(QList<int>, per120);
    const std::vector<OutputFacts> outputs{{2, OutputScale::fromPer120(180)}, {1, OutputScale::whole(1)}};
    const auto scales = overlay::workingOutputScales(outputs, offered, qtTakes);
    QList<int> got;
    for (const OutputScale s : scales)
        got << s.per120();
    QCOMPARE(got, per120);
    // Without a logical size the whole scale stands, fractions or not.
    const auto unsized = overlay::workingOutputScales({{2, std::nullopt}}, offered, qtTakes);
    QCOMPARE(unsized.front().per120(), 240);
}

QTEST_APPLESS_MAIN(TestOutputScale)
#include "tst_outputscale.moc"
