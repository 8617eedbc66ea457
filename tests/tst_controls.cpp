// Which control a press belongs to. Qt 6.8 hands a press on a control one
// pixel high or wide (a line of weight 1) to the window beneath it, which
// would start a drag of the window; the tool windows ask controlAt instead.

#include "controls.h"

#include <QTest>
#include <QWidget>

class TestControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlAtPicksTheControlUnderThePoint_data();
    void controlAtPicksTheControlUnderThePoint();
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

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
