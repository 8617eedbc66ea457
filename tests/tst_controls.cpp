// The controls: which one a press belongs to, and how each is drawn at a
// scale k. Qt 6.8 hands a press on a control one pixel high or wide (a line
// of weight 1) to the window beneath it, which would start a drag of the
// window; the tool windows ask controlAt instead. At k every control shows
// its 1x picture with each pixel a k x k block.

#include "CurrencyEdit.h"
#include "controls.h"
#include "layoutstyle.h"
#include "uiscale.h"

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWidget>

#include <cstdlib>

class TestControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlAtPicksTheControlUnderThePoint_data();
    void controlAtPicksTheControlUnderThePoint();
    void scrollBarPartsAtScale();
    void coveredControlsKeepTheirPictureAtScale();
    void controlsAreTheirOneXPictureInBlocks_data();
    void controlsAreTheirOneXPictureInBlocks();
};

void TestControls::controlAtPicksTheControlUnderThePoint_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("expected"); // object name, empty for none
    // A line of weight 1 along the top, a one-pixel-wide mark, a picture
    // that takes no presses, a panel with a button inside, a hidden panel.
    QTest::newRow("line, first pixel") << QPoint(41, 0) << QStringLiteral("line");
    QTest::newRow("line, last pixel") << QPoint(664, 0) << QStringLiteral("line");
    QTest::newRow("below the line") << QPoint(300, 1) << QString();
    QTest::newRow("past the line") << QPoint(665, 0) << QString();
    QTest::newRow("one pixel wide mark") << QPoint(100, 40) << QStringLiteral("mark");
    QTest::newRow("beside the mark") << QPoint(101, 40) << QString();
    QTest::newRow("picture taking no presses") << QPoint(1, 70) << QString();
    QTest::newRow("panel face") << QPoint(3, 3) << QStringLiteral("panel");
    QTest::newRow("button inside the panel, last row and column") << QPoint(24, 24) << QStringLiteral("button");
    QTest::newRow("hidden panel") << QPoint(200, 50) << QString();
}

namespace {

struct Window {
    QWidget form{nullptr, Qt::Window | Qt::FramelessWindowHint};
    Window()
    {
        form.setFixedSize(667, 77);
        const auto add = [](QWidget *parent, const char *name, QRect geometry) {
            auto *w = new QWidget(parent);
            w->setObjectName(QLatin1String(name));
            w->setGeometry(geometry);
            return w;
        };
        add(&form, "picture", {0, 0, 41, 77})->setAttribute(Qt::WA_TransparentForMouseEvents);
        QWidget *panel = add(&form, "panel", {2, 2, 37, 61});
        add(panel, "button", {10, 10, 13, 13});
        add(&form, "line", {41, 0, 624, 1});
        add(&form, "mark", {100, 30, 1, 20});
        add(&form, "hidden", {190, 40, 20, 20})->hide();
    }
};

} // namespace

void TestControls::controlAtPicksTheControlUnderThePoint()
{
    QFETCH(QPoint, point);
    QFETCH(QString, expected);
    Window w;
    const QWidget *found = overlay::controlAt(&w.form, point);
    QCOMPARE(found ? found->objectName() : QString(), expected);
}

void TestControls::scrollBarPartsAtScale()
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

void TestControls::coveredControlsKeepTheirPictureAtScale()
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

void TestControls::controlsAreTheirOneXPictureInBlocks_data()
{
    QTest::addColumn<int>("kind"); // index into kControlKinds
    QTest::addColumn<int>("k");
    for (const int k : {2, 3})
        for (int i = 0; i < int(std::size(kControlKinds)); ++i)
            QTest::addRow("%s at %d", kControlKinds[i].name, k) << i << k;
}

void TestControls::controlsAreTheirOneXPictureInBlocks()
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

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
