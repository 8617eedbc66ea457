// scripts/screenshots.sh, run against this build into a scratch directory,
// must still make the pictures the README shows: one per tool, of the size
// of the committed one, with the tool's strip and the chart beneath in it. A
// tool whose window grows, moves or no longer starts fails here instead of
// leaving the README's pictures silently out of date.

#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr QRgb kChartSeries = 0xff1b7a3a; // packaging/demochart's line colour

QSet<QRgb> coloursOf(const QImage &image)
{
    QSet<QRgb> colours;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            colours.insert(rgb.pixel(x, y));
    return colours;
}

} // namespace

class TestPackagingScreenshots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void screenshotMatchesTheReadme_data();
    void screenshotMatchesTheReadme();

private:
    QTemporaryDir m_out;
};

void TestPackagingScreenshots::initTestCase()
{
    QVERIFY(m_out.isValid());
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral(OVERLAY_SOURCE_DIR "/scripts/screenshots.sh"),
                 {QStringLiteral("--build"), QStringLiteral(OVERLAY_BINARY_DIR), m_out.path()});
    QVERIFY2(script.waitForFinished(180000), "screenshots.sh did not finish");
    const QByteArray log = script.readAll();
    QVERIFY2(script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0, log.constData());
}

void TestPackagingScreenshots::screenshotMatchesTheReadme_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QRgb>("stripYellow");
    QTest::newRow("guideline") << QStringLiteral("guideline") << QRgb(0xffffff00);
    QTest::newRow("rangeruler") << QStringLiteral("rangeruler") << QRgb(0xfffcfe04);
    QTest::newRow("rangeruler, de_DE") << QStringLiteral("rangeruler-de") << QRgb(0xfffcfe04);
    QTest::newRow("slopeline") << QStringLiteral("slopeline") << QRgb(0xfffcfe04);
}

void TestPackagingScreenshots::screenshotMatchesTheReadme()
{
    QFETCH(QString, tool);
    QFETCH(QRgb, stripYellow);

    const QImage committed(QStringLiteral(OVERLAY_SOURCE_DIR "/docs/screenshots/%1.png").arg(tool));
    QVERIFY2(!committed.isNull(), "docs/screenshots has no picture of this tool");
    const QImage made(m_out.filePath(tool + QStringLiteral(".png")));
    QVERIFY2(!made.isNull(), "screenshots.sh wrote no picture of this tool");

    QCOMPARE(made.size(), committed.size());
    const QSet<QRgb> colours = coloursOf(made);
    QVERIFY2(colours.contains(stripYellow), "the tool's striped strip is not in the picture");
    QVERIFY2(colours.contains(kChartSeries), "the chart beneath is not in the picture");
}

QTEST_GUILESS_MAIN(TestPackagingScreenshots)
#include "tst_packaging_screenshots.moc"
