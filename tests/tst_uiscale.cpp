// The tools' whole-number UI scale: the rule from a desktop DPI and a user's
// factor, the user's Qt scale settings as Qt reads them (kept by start-up
// before it switches Qt's own scaling off), and the k x k block pictures.
#include "platformchoice.h"
#include "uiscale.h"

#include <QImage>
#include <QTest>

class TestUiScale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scaleFor_data();
    void scaleFor();
    void screenFactor_data();
    void screenFactor();
    void screenScale_data();
    void screenScale();
    void qtWorksInDevicePixels_data();
    void qtWorksInDevicePixels();
    void qtFactorsByScreenName();
    void requestKeptBeforeQtScalingIsOff_data();
    void requestKeptBeforeQtScalingIsOff();
    void blocks_data();
    void blocks();
};

void TestUiScale::scaleFor_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("scale");
    // Desktop settings as they come: 100 %, 125 %, 150 %, 175 %, 200 %, 300 %.
    QTest::newRow("96") << 96.0 << 1.0 << 1;
    QTest::newRow("120 rounds down") << 120.0 << 1.0 << 1;
    QTest::newRow("143 just under 150 %") << 143.0 << 1.0 << 1;
    QTest::newRow("144 rounds up") << 144.0 << 1.0 << 2;
    QTest::newRow("168") << 168.0 << 1.0 << 2;
    QTest::newRow("192") << 192.0 << 1.0 << 2;
    QTest::newRow("288") << 288.0 << 1.0 << 3;
    // Below 96 never shrinks the layout.
    QTest::newRow("72") << 72.0 << 1.0 << 1;
    // A user's factor multiplies, as QT_SCALE_FACTOR does in Qt.
    QTest::newRow("192, factor 0.5 pins 1") << 192.0 << 0.5 << 1;
    QTest::newRow("144, factor 0.5") << 144.0 << 0.5 << 1;
    QTest::newRow("96, factor 2") << 96.0 << 2.0 << 2;
    QTest::newRow("96, factor 1.5") << 96.0 << 1.5 << 2;
    QTest::newRow("192, factor 1.5") << 192.0 << 1.5 << 3;
    // Nonsense gives the unscaled layout, a huge request the largest scale.
    QTest::newRow("no DPI") << 0.0 << 1.0 << 1;
    QTest::newRow("negative factor") << 192.0 << -1.0 << 2;
    QTest::newRow("huge") << 96.0 << 100.0 << overlay::kMaxUiScale;
}

void TestUiScale::scaleFor()
{
    QFETCH(double, dpi);
    QFETCH(double, factor);
    QFETCH(int, scale);
    QCOMPARE(overlay::scaleFor(dpi, factor), scale);
}

void TestUiScale::screenFactor_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("factor"); // 0: none
    QTest::newRow("one for all") << QStringLiteral("2") << QStringLiteral("HDMI-1") << 0 << 2.0;
    QTest::newRow("by index, first") << QStringLiteral("2;1") << QStringLiteral("HDMI-1") << 0 << 2.0;
    QTest::newRow("by index, second") << QStringLiteral("2;1.5") << QStringLiteral("DP-1") << 1 << 1.5;
    QTest::newRow("by name") << QStringLiteral("DP-1=1;HDMI-1=2") << QStringLiteral("HDMI-1") << 0 << 2.0;
    QTest::newRow("name not listed") << QStringLiteral("DP-1=2") << QStringLiteral("HDMI-1") << 0 << 0.0;
    QTest::newRow("index not listed") << QStringLiteral("2") << QStringLiteral("DP-1") << 1 << 0.0;
    QTest::newRow("not a number") << QStringLiteral("big") << QStringLiteral("HDMI-1") << 0 << 0.0;
    QTest::newRow("empty") << QString() << QStringLiteral("HDMI-1") << 0 << 0.0;
}

void TestUiScale::screenFactor()
{
    QFETCH(QString, value);
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(double, factor);
    const std::optional<double> found = overlay::screenFactorFor(value, name, index);
    QCOMPARE(found.value_or(0.0), factor);
}

void TestUiScale::screenScale_data()
{
    QTest::addColumn<bool>("x11");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("outputScale");
    QTest::addColumn<QString>("screenFactors");
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("followDesktop");
    QTest::addColumn<int>("scale");
    const QString none;
    // At 96 DPI a screen factor gives the same whether it takes the DPI's
    // place or multiplies it; above, only taking its place is what Qt does.
    QTest::newRow("X11 96 DPI, screen factor 2") << true << 96.0 << 1.0 << QStringLiteral("2") << 1.0 << true << 2;
    QTest::newRow("X11 192 DPI") << true << 192.0 << 1.0 << none << 1.0 << true << 2;
    QTest::newRow("X11 192 DPI, screen factor 1") << true << 192.0 << 1.0 << QStringLiteral("1") << 1.0 << true << 1;
    QTest::newRow("X11 192 DPI, screen factor 1.5")
        << true << 192.0 << 1.0 << QStringLiteral("1.5") << 1.0 << true << 2;
    QTest::newRow("X11 144 DPI, screen factor 1") << true << 144.0 << 1.0 << QStringLiteral("1") << 1.0 << true << 1;
    QTest::newRow("X11 144 DPI, screen factor 2") << true << 144.0 << 1.0 << QStringLiteral("2") << 1.0 << true << 2;
    QTest::newRow("X11 192 DPI, screen factor 1 by name")
        << true << 192.0 << 1.0 << QStringLiteral("DP-1=3;HDMI-1=1") << 1.0 << true << 1;
    QTest::newRow("X11 192 DPI, a factor for another screen only")
        << true << 192.0 << 1.0 << QStringLiteral("DP-1=3") << 1.0 << true << 2;
    // QT_SCALE_FACTOR multiplies whatever gives the screen's share.
    QTest::newRow("X11 192 DPI, QT_SCALE_FACTOR 1.5") << true << 192.0 << 1.0 << none << 1.5 << true << 3;
    QTest::newRow("X11 192 DPI, screen factor 1, QT_SCALE_FACTOR 2")
        << true << 192.0 << 1.0 << QStringLiteral("1") << 2.0 << true << 2;
    // QT_ENABLE_HIGHDPI_SCALING=0 leaves the DPI out, not the user's factors.
    QTest::newRow("X11 192 DPI left out") << true << 192.0 << 1.0 << none << 1.0 << false << 1;
    QTest::newRow("X11 192 DPI left out, screen factor 2")
        << true << 192.0 << 1.0 << QStringLiteral("2") << 1.0 << false << 2;
    // On Wayland the DPI says nothing; the output's scale does, and a
    // screen factor comes on top of it.
    QTest::newRow("Wayland 200 %") << false << 96.0 << 2.0 << none << 1.0 << true << 2;
    QTest::newRow("Wayland 200 %, DPI ignored") << false << 192.0 << 2.0 << none << 1.0 << true << 2;
    QTest::newRow("Wayland 200 %, screen factor 1.5")
        << false << 96.0 << 2.0 << QStringLiteral("1.5") << 1.0 << true << 3;
    // A fractional output: the controls at the whole scale nearest, halves
    // up.
    QTest::newRow("Wayland 125 %") << false << 96.0 << 1.25 << none << 1.0 << true << 1;
    QTest::newRow("Wayland 150 %") << false << 96.0 << 1.5 << none << 1.0 << true << 2;
    QTest::newRow("Wayland 175 %") << false << 96.0 << 1.75 << none << 1.0 << true << 2;
    QTest::newRow("Wayland 200 % left out") << false << 96.0 << 2.0 << none << 1.0 << false << 1;
}

void TestUiScale::screenScale()
{
    QFETCH(bool, x11);
    QFETCH(double, dpi);
    QFETCH(double, outputScale);
    QFETCH(QString, screenFactors);
    QFETCH(double, factor);
    QFETCH(bool, followDesktop);
    QFETCH(int, scale);
    const overlay::ScaleRequest request{factor, screenFactors, followDesktop};
    QCOMPARE(overlay::scaleForScreen(request, {x11, dpi, outputScale, QStringLiteral("HDMI-1"), 0}), scale);
}

// Qt's factor for each Wayland output makes one Qt pixel one device pixel:
// the output's scale times the factor Qt reads back is exactly 1.
void TestUiScale::qtWorksInDevicePixels_data()
{
    QTest::addColumn<QList<int>>("per120"); // each output's scale in 120ths
    QTest::addColumn<QByteArray>("variable");

    QTest::newRow("no outputs") << QList<int>{} << QByteArray();
    QTest::newRow("100 %") << QList<int>{120} << QByteArray();
    QTest::newRow("two at 100 %") << QList<int>{120, 120} << QByteArray();
    QTest::newRow("200 %") << QList<int>{240} << QByteArray("QT_SCALE_FACTOR");
    QTest::newRow("300 %") << QList<int>{360} << QByteArray("QT_SCALE_FACTOR");
    QTest::newRow("125 %") << QList<int>{150} << QByteArray("QT_SCALE_FACTOR");
    QTest::newRow("150 %") << QList<int>{180} << QByteArray("QT_SCALE_FACTOR");
    QTest::newRow("175 %") << QList<int>{210} << QByteArray("QT_SCALE_FACTOR");
    QTest::newRow("two at 200 %") << QList<int>{240, 240} << QByteArray("QT_SCALE_FACTOR");
    QTest::newRow("laptop 200 %, monitor 100 %") << QList<int>{240, 120} << QByteArray("QT_SCREEN_SCALE_FACTORS");
    QTest::newRow("laptop 150 %, monitor 100 %") << QList<int>{180, 120} << QByteArray("QT_SCREEN_SCALE_FACTORS");
    QTest::newRow("100 %, 300 %") << QList<int>{120, 360} << QByteArray("QT_SCREEN_SCALE_FACTORS");
}

void TestUiScale::qtWorksInDevicePixels()
{
    QFETCH(QList<int>, per120);
    QFETCH(QByteArray, variable);
    std::vector<overlay::OutputScale> scales;
    for (const int p : per120)
        scales.push_back(overlay::OutputScale::fromPer120(p));
    const overlay::QtFactors factors = overlay::qtFactorsForOutputScales(scales);
    QCOMPARE(QByteArray(factors.variable), variable);
    const QList<QByteArray> values = factors.value.isEmpty() ? QList<QByteArray>{} : factors.value.split(';');
    const qsizetype expected = variable.isEmpty() ? 0 : variable == "QT_SCALE_FACTOR" ? 1 : per120.size();
    QCOMPARE(values.size(), expected);
    for (qsizetype i = 0; i < values.size(); ++i) {
        bool ok = false;
        const double factor = values.at(i).toDouble(&ok);
        QVERIFY(ok);
        // Exactly, as Qt multiplies them: a device pixel ratio of 0.9999
        // would blur every line.
        QVERIFY2(scales.at(static_cast<size_t>(i)).value() * factor == 1.0, values.at(i).constData());
    }
}

// By name where the outputs differ, as Qt matches QT_SCREEN_SCALE_FACTORS
// entries with a name to its screens' names; one factor where they agree.
void TestUiScale::qtFactorsByScreenName()
{
    using overlay::NamedOutputScale;
    using overlay::OutputScale;
    const auto same = overlay::qtFactorsForNamedScales({{QStringLiteral("eDP-1"), OutputScale::fromPer120(180)},
                                                        {QStringLiteral("DP-1"), OutputScale::fromPer120(180)}});
    QCOMPARE(QByteArray(same.variable), QByteArray("QT_SCALE_FACTOR"));
    QCOMPARE(same.value.toDouble() * 1.5, 1.0);
    const auto differ = overlay::qtFactorsForNamedScales(
        {{QStringLiteral("eDP-1"), OutputScale::fromPer120(180)}, {QStringLiteral("HDMI-A-1"), OutputScale::whole(1)}});
    QCOMPARE(QByteArray(differ.variable), QByteArray("QT_SCREEN_SCALE_FACTORS"));
    QCOMPARE(differ.value, QByteArray("eDP-1=0.66666666666666663;HDMI-A-1=1"));
    // And the factor read back per screen is the one for its name.
    QCOMPARE(overlay::screenFactorFor(QString::fromLatin1(differ.value), QStringLiteral("HDMI-A-1"), 0), 1.0);
    const auto none = overlay::qtFactorsForNamedScales({{QStringLiteral("eDP-1"), OutputScale::whole(1)}});
    QCOMPARE(none.variable, nullptr);
}

void TestUiScale::requestKeptBeforeQtScalingIsOff_data()
{
    QTest::addColumn<QByteArray>("scaleFactor");
    QTest::addColumn<QByteArray>("screenFactors");
    QTest::addColumn<QByteArray>("enable");
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("followDesktop");
    QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << 1.0 << true;
    QTest::newRow("factor") << QByteArray("0.5") << QByteArray() << QByteArray() << 0.5 << true;
    QTest::newRow("screen factors") << QByteArray() << QByteArray("HDMI-1=2") << QByteArray() << 1.0 << true;
    QTest::newRow("DPI left out") << QByteArray() << QByteArray() << QByteArray("0") << 1.0 << false;
    QTest::newRow("DPI followed") << QByteArray("2") << QByteArray() << QByteArray("1") << 2.0 << true;
    QTest::newRow("factor not a number") << QByteArray("x") << QByteArray() << QByteArray() << 1.0 << true;
}

void TestUiScale::requestKeptBeforeQtScalingIsOff()
{
    QFETCH(QByteArray, scaleFactor);
    QFETCH(QByteArray, screenFactors);
    QFETCH(QByteArray, enable);
    QFETCH(double, factor);
    QFETCH(bool, followDesktop);
    const auto set = [](const char *name, const QByteArray &value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("QT_SCALE_FACTOR", scaleFactor);
    set("QT_SCREEN_SCALE_FACTORS", screenFactors);
    set("QT_ENABLE_HIGHDPI_SCALING", enable);
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    overlay::prepareEnvironment();
    qputenv("QT_QPA_PLATFORM", platform);

    // Qt never sees them: it would scale the outline rectangle by rectangle.
    QCOMPARE(qgetenv("QT_ENABLE_HIGHDPI_SCALING"), QByteArray("0"));
    QVERIFY(!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"));
    QVERIFY(!qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS"));
    const overlay::ScaleRequest kept = overlay::keptScaleRequest();
    QCOMPARE(kept.factor, factor);
    QCOMPARE(kept.screenFactors, QString::fromLatin1(screenFactors));
    QCOMPARE(kept.followDesktop, followDesktop);
}

void TestUiScale::blocks_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("2, opaque") << 2 << QImage::Format_RGB32;
    QTest::newRow("3, see-through") << 3 << QImage::Format_ARGB32_Premultiplied;
}

void TestUiScale::blocks()
{
    QFETCH(int, k);
    QFETCH(QImage::Format, format);
    // Every pixel different from its neighbours, half of them see-through
    // where the format has alpha.
    QImage picture(5, 3, format);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qPremultiply(qRgba(40 * x, 80 * y, 7 * (x + y), (x + y) % 2 ? 255 : 0)));
    const QImage big = overlay::blockScaled(picture, k);
    QCOMPARE(big.size(), picture.size() * k);
    QCOMPARE(big.format(), picture.format());
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            QCOMPARE(big.pixel(x, y), picture.pixel(x / k, y / k));
    QCOMPARE(overlay::blockScaled(picture, 1), picture);
}

QTEST_MAIN(TestUiScale)
#include "tst_uiscale.moc"
