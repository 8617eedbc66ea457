// The tools' whole-number UI scale: the rule from a desktop DPI and a user's
// factor, the user's Qt scale settings as Qt reads them (kept by start-up
// before it switches Qt's own scaling off), and the k x k block pictures.
#include "CurrencyEdit.h"
#include "controls.h"
#include "layoutstyle.h"
#include "platformchoice.h"
#include "uiscale.h"

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <cstdlib>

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
    void requestKeptBeforeQtScalingIsOff_data();
    void requestKeptBeforeQtScalingIsOff();
    void blocks_data();
    void blocks();
    void scrollBarPartsAtScale();
    void coveredControlsKeepTheirPictureAtScale();
    void controlsAreTheirOneXPictureInBlocks_data();
    void controlsAreTheirOneXPictureInBlocks();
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
    QTest::addColumn<int>("outputScale");
    QTest::addColumn<QString>("screenFactors");
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("followDesktop");
    QTest::addColumn<int>("scale");
    const QString none;
    // At 96 DPI a screen factor gives the same whether it takes the DPI's
    // place or multiplies it; above, only taking its place is what Qt does.
    QTest::newRow("X11 96 DPI, screen factor 2") << true << 96.0 << 1 << QStringLiteral("2") << 1.0 << true << 2;
    QTest::newRow("X11 192 DPI") << true << 192.0 << 1 << none << 1.0 << true << 2;
    QTest::newRow("X11 192 DPI, screen factor 1") << true << 192.0 << 1 << QStringLiteral("1") << 1.0 << true << 1;
    QTest::newRow("X11 192 DPI, screen factor 1.5") << true << 192.0 << 1 << QStringLiteral("1.5") << 1.0 << true << 2;
    QTest::newRow("X11 144 DPI, screen factor 1") << true << 144.0 << 1 << QStringLiteral("1") << 1.0 << true << 1;
    QTest::newRow("X11 144 DPI, screen factor 2") << true << 144.0 << 1 << QStringLiteral("2") << 1.0 << true << 2;
    QTest::newRow("X11 192 DPI, screen factor 1 by name")
        << true << 192.0 << 1 << QStringLiteral("DP-1=3;HDMI-1=1") << 1.0 << true << 1;
    QTest::newRow("X11 192 DPI, a factor for another screen only")
        << true << 192.0 << 1 << QStringLiteral("DP-1=3") << 1.0 << true << 2;
    // QT_SCALE_FACTOR multiplies whatever gives the screen's share.
    QTest::newRow("X11 192 DPI, QT_SCALE_FACTOR 1.5") << true << 192.0 << 1 << none << 1.5 << true << 3;
    QTest::newRow("X11 192 DPI, screen factor 1, QT_SCALE_FACTOR 2")
        << true << 192.0 << 1 << QStringLiteral("1") << 2.0 << true << 2;
    // QT_ENABLE_HIGHDPI_SCALING=0 leaves the DPI out, not the user's factors.
    QTest::newRow("X11 192 DPI left out") << true << 192.0 << 1 << none << 1.0 << false << 1;
    QTest::newRow("X11 192 DPI left out, screen factor 2")
        << true << 192.0 << 1 << QStringLiteral("2") << 1.0 << false << 2;
    // On Wayland the DPI says nothing; the output's scale does, and a
    // screen factor comes on top of it.
    QTest::newRow("Wayland 200 %") << false << 96.0 << 2 << none << 1.0 << true << 2;
    QTest::newRow("Wayland 200 %, DPI ignored") << false << 192.0 << 2 << none << 1.0 << true << 2;
    QTest::newRow("Wayland 200 %, screen factor 1.5")
        << false << 96.0 << 2 << QStringLiteral("1.5") << 1.0 << true << 3;
    QTest::newRow("Wayland 200 % left out") << false << 96.0 << 2 << none << 1.0 << false << 1;
}

void TestUiScale::screenScale()
{
    QFETCH(bool, x11);
    QFETCH(double, dpi);
    QFETCH(int, outputScale);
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
    QTest::addColumn<std::vector<int>>("scales");
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QList<int>>("inverted"); // what each factor read back inverts

    QTest::newRow("no outputs") << std::vector<int>{} << QByteArray() << QList<int>{};
    QTest::newRow("100 %") << std::vector<int>{1} << QByteArray() << QList<int>{};
    QTest::newRow("two at 100 %") << std::vector<int>{1, 1} << QByteArray() << QList<int>{};
    QTest::newRow("200 %") << std::vector<int>{2} << QByteArray("QT_SCALE_FACTOR") << QList<int>{2};
    QTest::newRow("300 %") << std::vector<int>{3} << QByteArray("QT_SCALE_FACTOR") << QList<int>{3};
    QTest::newRow("two at 200 %") << std::vector<int>{2, 2} << QByteArray("QT_SCALE_FACTOR") << QList<int>{2};
    QTest::newRow("laptop 200 %, monitor 100 %")
        << std::vector<int>{2, 1} << QByteArray("QT_SCREEN_SCALE_FACTORS") << QList<int>{2, 1};
    QTest::newRow("100 %, 300 %") << std::vector<int>{1, 3} << QByteArray("QT_SCREEN_SCALE_FACTORS")
                                  << QList<int>{1, 3};
}

void TestUiScale::qtWorksInDevicePixels()
{
    QFETCH(std::vector<int>, scales);
    QFETCH(QByteArray, variable);
    QFETCH(QList<int>, inverted);
    const overlay::QtFactors factors = overlay::qtFactorsForOutputScales(scales);
    QCOMPARE(QByteArray(factors.variable), variable);
    const QList<QByteArray> values = factors.value.isEmpty() ? QList<QByteArray>{} : factors.value.split(';');
    QCOMPARE(values.size(), inverted.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        bool ok = false;
        const double factor = values.at(i).toDouble(&ok);
        QVERIFY(ok);
        // Exactly: a device pixel ratio of 0.9999 would blur every line.
        QVERIFY2(factor * inverted.at(i) == 1.0, values.at(i).constData());
    }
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

void TestUiScale::scrollBarPartsAtScale()
{
    // The layout style is made at the scale of its first use, here 2: in a
    // bar twice the layout's size every part is twice its 1x part and a
    // press hits what that shows; while a 1x picture is painted, the style
    // gives the 1x parts.
    constexpr int k = 2;
    overlay::setUiScale(k);
    overlay::ScrollBar bar(Qt::Vertical, nullptr);
    bar.setRange(189, 500);
    bar.setValue(300);
    QStyleOptionSlider opt;
    opt.initFrom(&bar);
    opt.orientation = Qt::Vertical;
    opt.minimum = bar.minimum();
    opt.maximum = bar.maximum();
    opt.sliderPosition = bar.value();
    opt.sliderValue = bar.value();
    opt.singleStep = 1;
    opt.pageStep = 1;
    const QRect whole(0, 0, 9 * k, 81 * k);
    QStyle *style = bar.style();
    for (const QStyle::SubControl sc : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine,
                                        QStyle::SC_ScrollBarSlider, QStyle::SC_ScrollBarGroove}) {
        opt.rect = whole;
        const QRect big = style->subControlRect(QStyle::CC_ScrollBar, &opt, sc, &bar);
        QRect small;
        {
            const overlay::UnscaledLayoutStyle unscaled;
            opt.rect = QRect(0, 0, 9, 81);
            small = style->subControlRect(QStyle::CC_ScrollBar, &opt, sc, &bar);
        }
        QVERIFY(!small.isEmpty());
        QCOMPARE(big, QRect(small.topLeft() * k, small.size() * k));
        // The doubled part's corners and middle hit it (the groove lies
        // under the other parts and is never hit as such).
        if (sc == QStyle::SC_ScrollBarGroove)
            continue;
        opt.rect = whole;
        for (const QPoint p : {big.topLeft(), big.bottomRight(), big.center()})
            QCOMPARE(style->hitTestComplexControl(QStyle::CC_ScrollBar, &opt, p, &bar), sc);
    }
    overlay::setUiScale(1);
}

void TestUiScale::coveredControlsKeepTheirPictureAtScale()
{
    // A control partly covered by an opaque sibling is asked to paint a
    // region of several rectangles; around the cover it shows the same
    // pixels as when nothing covers it, and the cover shows itself.
    constexpr int k = 2;
    overlay::setUiScale(k);
    QImage tile(12, 20, QImage::Format_RGB32);
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            tile.setPixel(x, y, qRgb(20 * x, 12 * y, (x * y) % 256));
    const QColor coverColour(Qt::red);
    const QRect coverBox(6, 10, 10, 14);

    QWidget bare;
    bare.resize(80, 60);
    auto *barePicture = new overlay::PictureBox(&bare, tile);
    barePicture->setGeometry(0, 0, tile.width() * k, tile.height() * k);
    auto *bareButton = new overlay::GlyphButton(&bare, overlay::art::Glyph::Close);
    bareButton->setGeometry(40, 10, 15 * k, 13 * k);
    const QImage expected = bare.grab().toImage().convertToFormat(QImage::Format_RGB32);

    QWidget covered;
    covered.resize(80, 60);
    auto *picture = new overlay::PictureBox(&covered, tile);
    picture->setGeometry(barePicture->geometry());
    auto *button = new overlay::GlyphButton(&covered, overlay::art::Glyph::Close);
    button->setGeometry(bareButton->geometry());
    // Made last, so they lie above the picture and the button.
    auto *pictureCover = new overlay::Panel(&covered, coverColour, overlay::Panel::Bevel::None);
    pictureCover->setGeometry(coverBox);
    auto *buttonCover = new overlay::Panel(&covered, coverColour, overlay::Panel::Bevel::None);
    buttonCover->setGeometry(coverBox.translated(button->pos()));
    const QImage shown = covered.grab().toImage().convertToFormat(QImage::Format_RGB32);
    overlay::setUiScale(1);

    QCOMPARE(shown.size(), expected.size());
    QCOMPARE(expected.pixel(1, 1), overlay::blockScaled(tile, k).pixel(1, 1));
    for (const QWidget *control : {static_cast<const QWidget *>(picture), static_cast<const QWidget *>(button)}) {
        const QRect cover = coverBox.translated(control->pos());
        for (int y = control->y(); y <= control->geometry().bottom(); ++y) {
            for (int x = control->x(); x <= control->geometry().right(); ++x) {
                const QRgb want = cover.contains(x, y) ? coverColour.rgb() : expected.pixel(x, y);
                if (shown.pixel(x, y) != want)
                    QFAIL(qPrintable(QStringLiteral("%1 at %2,%3: %4, not %5")
                                         .arg(QLatin1String(control->metaObject()->className()))
                                         .arg(x)
                                         .arg(y)
                                         .arg(shown.pixel(x, y), 8, 16)
                                         .arg(want, 8, 16)));
            }
        }
    }
}

namespace {

// Each kind of control the tools are laid out from, at a size the layouts
// give it, made as a tool makes it: at the process's UI scale.
struct ControlKind {
    const char *name;
    QSize oneX;
    QWidget *(*make)(QWidget *parent);
    // How far a colour channel may be off its 1x value: 0 but where the
    // style draws anti-aliased parts, which at a scale above 1 are blended
    // onto a transparent picture first, and then onto the face.
    int levels = 0;
};

// Every row and every column of the tile different, so that a row or a
// column drawn at the wrong place shows.
QImage gradientTile()
{
    QImage tile(12, 20, QImage::Format_RGB32);
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            tile.setPixel(x, y, qRgb(20 * x, 12 * y, 255 - 9 * y));
    return tile;
}

rangeruler::CurrencyEdit *valueBox(QWidget *parent)
{
    auto *box = new rangeruler::CurrencyEdit(parent, [] {
        return rangeruler::RegionalSettings{QStringLiteral("$"), 0, 2, QLatin1Char('.'), QLatin1Char(',')};
    });
    box->setValue(1234.5L);
    return box;
}

const ControlKind kControlKinds[] = {
    {"raised panel", {37, 61}, [](QWidget *parent) -> QWidget * { return new overlay::Panel(parent); }},
    {"colour box", {13, 13}, [](QWidget *parent) -> QWidget * { return new overlay::Panel(parent, Qt::red); }},
    {"glyph button",
     {15, 13},
     [](QWidget *parent) -> QWidget * { return new overlay::GlyphButton(parent, overlay::art::Glyph::Close); }},
    {"glyph button, disabled",
     {15, 13},
     [](QWidget *parent) -> QWidget * {
         auto *button = new overlay::GlyphButton(parent, overlay::art::Glyph::Up);
         button->setEnabled(false);
         return button;
     }},
    {"speed button",
     {37, 13},
     [](QWidget *parent) -> QWidget * { return new overlay::SpeedButton(parent, QStringLiteral("Line 1")); }},
    {"speed button, latched",
     {37, 13},
     [](QWidget *parent) -> QWidget * {
         auto *button = new overlay::SpeedButton(parent, QStringLiteral("Up"));
         button->setCheckable(true);
         button->setChecked(true);
         return button;
     }},
    {"label",
     {28, 11},
     [](QWidget *parent) -> QWidget * { return new overlay::Label(parent, QStringLiteral("Middle")); }},
    {"picture box",
     {12, 20},
     [](QWidget *parent) -> QWidget * { return new overlay::PictureBox(parent, gradientTile()); }},
    // The tile three times and a part, then the face below the last row.
    {"picture box, tiled rows",
     {12, 75},
     [](QWidget *parent) -> QWidget * { return new overlay::PictureBox(parent, gradientTile(), 67); }},
    {"scroll bar",
     {9, 81},
     [](QWidget *parent) -> QWidget * {
         auto *bar = new overlay::ScrollBar(Qt::Vertical, parent);
         bar->setRange(189, 500);
         bar->setValue(300);
         return bar;
     }},
    {"track bar",
     {23, 85},
     [](QWidget *parent) -> QWidget * {
         auto *bar = new overlay::TrackBar(parent);
         bar->setRange(0, 20);
         bar->setValue(7);
         return bar;
     },
     1},
    {"value box", {42, 18}, [](QWidget *parent) -> QWidget * { return valueBox(parent); }},
    {"value box, disabled",
     {42, 18},
     [](QWidget *parent) -> QWidget * {
         QWidget *box = valueBox(parent);
         box->setEnabled(false);
         return box;
     }},
};

// What a control of this kind shows at the scale k, on the button face the
// tools lay their controls on, which shows where a see-through one draws
// nothing.
QImage shownAt(const ControlKind &kind, int k)
{
    overlay::setUiScale(k);
    QWidget face;
    QPalette palette = face.palette();
    palette.setColor(QPalette::Window, overlay::buttonFaceColour());
    face.setPalette(palette);
    face.setAutoFillBackground(true);
    face.resize(kind.oneX * k);
    kind.make(&face)->setGeometry(QRect(QPoint(0, 0), kind.oneX * k));
    QImage shown;
    {
        // The layout style is made once, at the scale of its first use; at
        // scale 1 the bars' parts must be their 1x parts, as in a process
        // whose scale is 1. Pictures at scale k are painted at 1x anyway.
        const overlay::UnscaledLayoutStyle unscaled;
        shown = face.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    overlay::setUiScale(1);
    return shown;
}

} // namespace

void TestUiScale::controlsAreTheirOneXPictureInBlocks_data()
{
    QTest::addColumn<int>("kind"); // index into kControlKinds
    QTest::addColumn<int>("k");
    for (const int k : {2, 3})
        for (int i = 0; i < int(std::size(kControlKinds)); ++i)
            QTest::addRow("%s at %d", kControlKinds[i].name, k) << i << k;
}

void TestUiScale::controlsAreTheirOneXPictureInBlocks()
{
    QFETCH(int, kind);
    QFETCH(int, k);
    // At the scale k a control shows its 1x picture with every pixel a
    // k x k block: the same columns and rows, none left out or doubled.
    const QImage oneX = shownAt(kControlKinds[kind], 1);
    const QImage shown = shownAt(kControlKinds[kind], k);
    const QImage due = overlay::blockScaled(oneX, k);
    QCOMPARE(shown.size(), due.size());
    const int levels = kControlKinds[kind].levels;
    const auto near = [levels](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= levels && std::abs(qGreen(a) - qGreen(b)) <= levels
            && std::abs(qBlue(a) - qBlue(b)) <= levels;
    };
    for (int y = 0; y < due.height(); ++y)
        for (int x = 0; x < due.width(); ++x)
            if (!near(shown.pixel(x, y), due.pixel(x, y)))
                QFAIL(qPrintable(QStringLiteral("at %1,%2: %3, where the 1x pixel %4,%5 gives %6")
                                     .arg(x)
                                     .arg(y)
                                     .arg(shown.pixel(x, y), 8, 16)
                                     .arg(x / k)
                                     .arg(y / k)
                                     .arg(due.pixel(x, y), 8, 16)));
}

QTEST_MAIN(TestUiScale)
#include "tst_uiscale.moc"
