// The bare reference program: a frameless Qt window with the same size, place
// and start-up shape as guideline, and nothing else. Benchmarks compare the
// tools against it to see what the tools add on top of Qt itself.
//
// Up and Down move the window by one pixel and toggle the line between one
// and two rows, so every key gives the server a new position and a new shape,
// as a nudge in the tools does. Started with --reshape-on-click, a mouse press
// toggles the line too: the reference for a click that reshapes a tool (a
// scroll bar arrow in rangeruler). Without it, clicks do nothing.

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>

namespace {

constexpr int kWidth = 667;
constexpr int kHeight = 77;
constexpr QRect kStrip{0, 0, 41, 77};
constexpr int kLineLeft = 41;
constexpr int kLineWidth = 624;

void flushToServer()
{
    // Outside the handling of an X event a new shape can sit in Qt's output
    // buffer until some other event arrives.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
        xcb_flush(x11->connection());
}

class BareWindow : public QWidget
{
public:
    explicit BareWindow(bool reshapeOnClick)
        : QWidget(nullptr, Qt::FramelessWindowHint)
        , m_reshapeOnClick(reshapeOnClick)
    {
        setWindowTitle(QStringLiteral("barewindow"));
        setFixedSize(kWidth, kHeight);
        applyShape();
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::blue); }

    void keyPressEvent(QKeyEvent *event) override
    {
        int step = 0;
        if (event->key() == Qt::Key_Up)
            step = -1;
        else if (event->key() == Qt::Key_Down)
            step = 1;
        if (step == 0) {
            QWidget::keyPressEvent(event);
            return;
        }
        move(x(), y() + step);
        toggleLine();
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (!m_reshapeOnClick) {
            QWidget::mousePressEvent(event);
            return;
        }
        toggleLine();
    }

private:
    void toggleLine()
    {
        m_lineRows = m_lineRows == 1 ? 2 : 1;
        applyShape();
    }

    void applyShape()
    {
        setMask(QRegion(kStrip) | QRegion(kLineLeft, 0, kLineWidth, m_lineRows));
        flushToServer();
    }

    bool m_reshapeOnClick = false;
    int m_lineRows = 1;
};

} // namespace

int main(int argc, char *argv[])
{
    // Geometry in device pixels, as the tools keep it.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);

    BareWindow window(QApplication::arguments().contains(QStringLiteral("--reshape-on-click")));
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    window.move(std::max(0, (desktop.width() - kWidth) / 2), std::max(0, (desktop.height() - kHeight) / 2));
    window.show();
    flushToServer();
    return QApplication::exec();
}
