// An error raised while a tool window is built, in its creation handler, is
// shown in the error box captioned with the application's title, and the
// program carries on with the window as far as the handler got.

#include "application.h"
#include "stripform.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

struct ShownError {
    QString caption;
    QString text;
    int count = 0;
};

// Answers every error box that opens while `action` runs, recording it.
ShownError answerErrorBoxes(const std::function<void()> &action)
{
    ShownError shown;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown.caption = box->windowTitle();
            shown.text = box->text();
            ++shown.count;
            box->accept();
        }
    });
    poll.start();
    action();
    return shown;
}

// A strip window whose creation handler sets the outline, then fails, as
// any step of a creation handler might.
class FailingForm : public overlay::StripForm
{
public:
    explicit FailingForm(std::function<void()> failure)
        : StripForm({}, {300, 80})
        , m_failure(std::move(failure))
    {
        Strip = new QWidget(this);
        Strip->setGeometry(0, 0, 40, 80);
        overlay::runCreationHandler([this] { FormCreate(); });
        built = true;
    }

    void FormCreate()
    {
        setOutlineFromChildren({Strip});
        m_failure();
        handlerFinished = true;
    }

    QWidget *Strip = nullptr;
    bool built = false;
    bool handlerFinished = false;

protected:
    void rebuildOutlineAfterToggle() override { FormCreate(); }
    void setLineColour(QColor) override { }

private:
    std::function<void()> m_failure;
};

} // namespace

class TestCreationErrors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setApplicationDisplayName(QStringLiteral("slopeline")); }
    void errorInCreationHandlerIsShown_data();
    void errorInCreationHandlerIsShown();
    void handlerWithoutErrorShowsNothing();
};

void TestCreationErrors::errorInCreationHandlerIsShown_data()
{
    QTest::addColumn<std::function<void()>>("failure");
    QTest::addColumn<QString>("text");
    QTest::newRow("runtime error") << std::function<void()>([] { throw std::runtime_error("Out of system resources"); })
                                   << QStringLiteral("Out of system resources");
    QTest::newRow("logic error") << std::function<void()>([] { throw std::invalid_argument("Invalid window handle"); })
                                 << QStringLiteral("Invalid window handle");
    QTest::newRow("not a standard exception")
        << std::function<void()>([] { throw 42; }) << QStringLiteral("Unexpected error");
}

void TestCreationErrors::errorInCreationHandlerIsShown()
{
    QFETCH(std::function<void()>, failure);
    QFETCH(QString, text);
    std::unique_ptr<FailingForm> form;
    const ShownError shown = answerErrorBoxes([&] { form = std::make_unique<FailingForm>(failure); });

    QCOMPARE(shown.count, 1);
    QCOMPARE(shown.caption, QStringLiteral("slopeline"));
    QCOMPARE(shown.text, text);
    // Built to the end, with what the handler did before the error.
    QVERIFY(form->built);
    QVERIFY(!form->handlerFinished);
    QCOMPARE(form->mask(), QRegion(0, 0, 40, 80));
    // And it goes on: shown, and its handlers run again.
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const ShownError again = answerErrorBoxes([&] { overlay::reportErrors([&] { form->FormCreate(); }); });
    QCOMPARE(again.count, 1);
    QVERIFY(form->isVisible());
}

void TestCreationErrors::handlerWithoutErrorShowsNothing()
{
    std::unique_ptr<FailingForm> form;
    const ShownError shown = answerErrorBoxes([&] { form = std::make_unique<FailingForm>([] {}); });
    QCOMPARE(shown.count, 0);
    QVERIFY(form->handlerFinished);
}

QTEST_MAIN(TestCreationErrors)
#include "tst_creationerrors.moc"
