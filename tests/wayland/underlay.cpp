// The window beneath a tool in compositor tests: a Wayland-native program
// (run with QT_QPA_PLATFORM=wayland) that covers the output in one solid
// colour and reports each mouse press on stdout, so a test can tell whether a
// click passed through a tool's see-through part to the desktop's own
// windows.
//
// Output, one line each, flushed at once:
//   ready W H        the first frame at W x H device pixels was painted
//   press X Y        a mouse press at (X, Y) in the window
//
// Options:
//   --colour NAME    fill colour (any name QColor reads; default #2a6f97)
//   --fullscreen     ask for full screen instead of maximised. Some
//                    compositors stack a focused full-screen window above
//                    windows that stay on top, so maximised is the default.

#include <QColor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QStringList>

#include <cstdio>

namespace {

void say(const char *format, int a, int b)
{
    std::printf(format, a, b);
    std::fflush(stdout);
}

class Underlay final : public QRasterWindow
{
public:
    explicit Underlay(const QColor &colour)
        : m_colour(colour)
    {
        setTitle(QStringLiteral("underlay"));
        setFlag(Qt::FramelessWindowHint);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), m_colour);
        // Only a frame that fills the output counts: the first one may come
        // before the compositor has sized the window.
        const QSize full = screen() ? screen()->size() : QSize();
        if (!m_ready && size() == full) {
            m_ready = true;
            say("ready %d %d\n", width(), height());
        }
    }

    void resizeEvent(QResizeEvent *) override { update(); }

    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint p = event->position().toPoint();
        say("press %d %d\n", p.x(), p.y());
    }

private:
    QColor m_colour;
    bool m_ready = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    QColor colour(0x2a, 0x6f, 0x97);
    const qsizetype at = args.indexOf(QStringLiteral("--colour"));
    if (at > 0 && at + 1 < args.size())
        colour = QColor::fromString(args.at(at + 1));
    if (!colour.isValid()) {
        std::fprintf(stderr, "underlay: not a colour\n");
        return 2;
    }
    Underlay window(colour);
    if (args.contains(QStringLiteral("--fullscreen")))
        window.showFullScreen();
    else
        window.showMaximized();
    return QGuiApplication::exec();
}
