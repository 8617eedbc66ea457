// The sample chart that the README screenshots show the tools over, and the
// screen grab that crops them.
//
//   demochart show                        full-screen line chart, until killed
//   demochart grab X Y W H FILE.png       writes that part of the screen
//
// The chart is fixed (no random data, no clock), so screenshots made again
// differ only where a tool changed. The grid is laid out in whole steps of
// kGridStep pixels, kStepValue units of value apart, so the tools can be set on
// gridlines and their readings checked by eye against the axis.

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <cstdio>

namespace chart {

// Plot area in screen pixels. Row kTop is the value kTopValue; every
// kGridStep rows down the value drops by kStepValue.
constexpr int kLeft = 70;
constexpr int kRight = 1000;
constexpr int kTop = 70;
constexpr int kBottom = 720;
constexpr int kGridStep = 50;
constexpr double kTopValue = 195.0;
constexpr double kStepValue = 5.0;

double rowOfValue(double value)
{
    return kTop + (kTopValue - value) / kStepValue * kGridStep;
}

// A made-up price series: a steady rise with regular swings, so its lows
// give a trend line, its highs levels and its range values to read.
double valueAt(int x)
{
    constexpr double kTwoPi = 6.283185307179586;
    const double t = (x - kLeft) / double(kRight - kLeft);
    return 140.0 + 44.0 * t + 7.0 * std::sin(kTwoPi * 3.25 * t) + 1.5 * std::sin(kTwoPi * 11.0 * t + 0.7);
}

class ChartView : public QWidget
{
public:
    ChartView()
    {
        setWindowTitle(QStringLiteral("Sample chart"));
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        p.setFont(font);

        p.setPen(QColor(0xdd, 0xdd, 0xdd));
        for (int x = kLeft; x <= kRight; x += kGridStep)
            p.drawLine(x, kTop, x, kBottom);
        for (int y = kTop; y <= kBottom; y += kGridStep) {
            p.setPen(QColor(0xdd, 0xdd, 0xdd));
            p.drawLine(kLeft, y, kRight, y);
            const int gridLine = (y - kTop) / kGridStep;
            const double value = kTopValue - gridLine * kStepValue;
            p.setPen(QColor(0x44, 0x44, 0x44));
            p.drawText(QRect(0, y - 8, kLeft - 8, 16), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(value, 'f', 0));
        }
        p.setPen(QColor(0x44, 0x44, 0x44));
        p.drawRect(kLeft, kTop, kRight - kLeft, kBottom - kTop);
        p.drawText(QRect(kLeft, 20, kRight - kLeft, 30), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Sample series (made-up data)"));

        QPainterPath series;
        series.moveTo(kLeft, rowOfValue(valueAt(kLeft)));
        for (int x = kLeft + 1; x <= kRight; ++x)
            series.lineTo(x, rowOfValue(valueAt(x)));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x1b, 0x7a, 0x3a), 2));
        p.drawPath(series);
    }
};

int grab(const QStringList &args)
{
    bool ok[4] = {};
    const QRect rect(args.at(2).toInt(&ok[0]), args.at(3).toInt(&ok[1]), args.at(4).toInt(&ok[2]),
                     args.at(5).toInt(&ok[3]));
    if (!(ok[0] && ok[1] && ok[2] && ok[3]) || rect.isEmpty()) {
        std::fprintf(stderr, "demochart: bad rectangle\n");
        return 2;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    const QPixmap shot = screen ? screen->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()) : QPixmap();
    if (shot.size() != rect.size() || !shot.save(args.at(6), "PNG")) {
        std::fprintf(stderr, "demochart: cannot grab %dx%d+%d+%d into %s\n", rect.width(), rect.height(), rect.x(),
                     rect.y(), qPrintable(args.at(6)));
        return 1;
    }
    return 0;
}

} // namespace chart

int main(int argc, char *argv[])
{
    // Screen pixels are the chart's unit, as they are the tools'.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 7 && args.at(1) == QLatin1String("grab"))
        return chart::grab(args);
    if (args.size() != 2 || args.at(1) != QLatin1String("show")) {
        std::fprintf(stderr, "usage: demochart show | demochart grab X Y W H FILE.png\n");
        return 2;
    }
    chart::ChartView view;
    // Full screen without a window manager: a plain window over the whole
    // screen, placed by itself.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    view.setGeometry(screen);
    view.show();
    return QApplication::exec();
}
