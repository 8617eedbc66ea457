/*
 * These tests drive CurrencyEdit boxes in a shown window with simulated keys, clicks, focus
 * changes and clipboard contents, then compare the edit text, the shown text, the value read and
 * the signals sent. Before each test function or data row, init() builds a fresh window with the
 * boxes, and cleanup() deletes it. The boxes get their regional settings through a callback that
 * reads m_settings, so a test can change the separators under a living box. Focus decides whether
 * a box edits or shows its formatted value, so the tests depend on the window being active.
 */
#include "CurrencyEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using rangeruler::CurrencyEdit;
using rangeruler::RegionalSettings;

class TestCurrencyEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void focusSwitchesBetweenTexts_data();
    void focusSwitchesBetweenTexts();
    void typing_data();
    void typing();
    void deletionIsNotFiltered();
    void readingStoresNothing();
    void pasteAndCut();
    void contextMenuPasteIsFiltered();
    void escapeRestoresStoredValue();
    void leavingRewritesText();
    void invalidTextOnLeaving();
    void disabledBoxOnlyShows();
    void separatorsFollowSettingsFormatDoesNot();
    void lineEditMadeOnlyWhenEdited();
    void tabOrderHoldsOnceEdited();
    void clickPlacesCaretAndDragsNothing();

private:
    // A first focus taker, then the Upper, Middle and Lower boxes in tab
    // order, as on the value panel.
    std::unique_ptr<QWidget> m_window;
    // This and the box pointers do not own anything: the widgets are children of m_window and die
    // with it, so they may be used only between init() and cleanup().
    QWidget *m_first = nullptr;
    CurrencyEdit *m_upper = nullptr;
    CurrencyEdit *m_middle = nullptr;
    CurrencyEdit *m_lower = nullptr;
    RegionalSettings m_settings;
};

void TestCurrencyEdit::init()
{
    // The same test object serves the whole run, so the settings are set afresh here; otherwise
    // the comma settings of separatorsFollowSettingsFormatDoesNot() would leak into later tests.
    m_settings = {QStringLiteral("$"), 0, 2, QLatin1Char('.'), QLatin1Char(',')};
    // Capturing this, not a copy of the settings, makes every call return what m_settings holds at
    // that moment.
    const auto provider = [this] { return m_settings; };
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    // Takes the focus when the window activates, as the blue swatch does.
    auto *first = new QPushButton(m_window.get());
    m_first = first;
    first->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(first);
    m_upper = new CurrencyEdit(m_window.get(), provider);
    m_middle = new CurrencyEdit(m_window.get(), provider);
    m_lower = new CurrencyEdit(m_window.get(), provider);
    // Disabled, the Middle box drops out of the tab chain, so Tab in Upper leads to Lower.
    m_middle->setEnabled(false);
    for (CurrencyEdit *box : {m_upper, m_middle, m_lower}) {
        box->setFixedSize(42, 18);
        layout->addWidget(box);
    }
    m_window->show();
    // hasFocus() is false for widgets of an inactive window, so without this wait the focus checks
    // would depend on timing.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QVERIFY(first->hasFocus());
}

void TestCurrencyEdit::cleanup()
{
    // Deleting the window deletes its children too; the raw pointers are stale until the next
    // init() sets them.
    m_window.reset();
}

void TestCurrencyEdit::focusSwitchesBetweenTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("editable");
    QTest::addColumn<QString>("formatted");

    // Zero is edited as empty text, so a user can type without first removing a 0.
    QTest::newRow("zero") << 0.0 << QString() << QStringLiteral("$0.00");
    QTest::newRow("grouped") << 1234.5 << QStringLiteral("1234.5") << QStringLiteral("$1,234.50");
    // -0.125 is exact in binary and lies halfway between two hundredths; both texts round it away
    // from zero, to -0.13.
    QTest::newRow("negative") << -0.125 << QStringLiteral("-0.13") << QStringLiteral("-$0.13");
}

void TestCurrencyEdit::focusSwitchesBetweenTexts()
{
    QFETCH(double, value);
    QFETCH(QString, editable);
    QFETCH(QString, formatted);
    // The spy is in place before setValue(), so the final count of 0 covers setting the value as
    // well as gaining and losing focus.
    QSignalSpy edited(m_upper, &CurrencyEdit::userEdited);

    m_upper->setValue(value);
    QVERIFY(!m_upper->isEditing());
    QCOMPARE(m_upper->shownText(), formatted);

    m_upper->setFocus(Qt::TabFocusReason);
    QVERIFY(m_upper->hasFocus());
    QVERIFY(m_upper->isEditing());
    QCOMPARE(m_upper->text(), editable);
    QCOMPARE(m_upper->shownText(), editable);

    m_lower->setFocus(Qt::TabFocusReason);
    QVERIFY(!m_upper->isEditing());
    QCOMPARE(m_upper->shownText(), formatted);
    // Lower has the focus now and holds zero, so its shown text is the empty edit text, not
    // "$0.00".
    QCOMPARE(m_lower->shownText(), QString());
    QCOMPARE(edited.count(), 0);
}

void TestCurrencyEdit::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    // Counts userEdited signals, one for each key that changes the text. "12.345" has six keys,
    // and the last is refused, which leaves 5.
    QTest::addColumn<int>("reports");

    QTest::newRow("third decimal refused") << QStringLiteral("12.345") << QStringLiteral("12.34") << 5;
    // The typed comma lands as the point, the decimal separator of these settings, and counts as
    // an accepted key: four keys, four reports.
    QTest::newRow("comma is the separator") << QStringLiteral("12,5") << QStringLiteral("12.5") << 4;
    QTest::newRow("e after a digit refused") << QStringLiteral("1e") << QStringLiteral("1") << 1;
    QTest::newRow("letters refused") << QStringLiteral("x1y") << QStringLiteral("1") << 1;
    // A lone "-" has to be let through although it is no number yet, so all four keys report.
    QTest::newRow("negative") << QStringLiteral("-1.5") << QStringLiteral("-1.5") << 4;
}

void TestCurrencyEdit::typing()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, reports);

    m_upper->setFocus(Qt::TabFocusReason);
    QSignalSpy edited(m_upper, &CurrencyEdit::userEdited);
    QTest::keyClicks(m_upper, keys);
    QCOMPARE(m_upper->text(), text);
    QCOMPARE(edited.count(), reports);
    // parseDecimal() returns an optional, and an empty one compares unequal to any number, so this
    // line also fails if the expected text cannot be parsed.
    QVERIFY(m_upper->value() == rangeruler::parseDecimal(text, QLatin1Char('.')));
}

void TestCurrencyEdit::deletionIsNotFiltered()
{
    m_upper->setFocus(Qt::TabFocusReason);
    QSignalSpy edited(m_upper, &CurrencyEdit::userEdited);
    QTest::keyClicks(m_upper, QStringLiteral("15"));
    // Home and Right put the caret between the digits. There an "e" completes "1e5", a readable
    // number, while typing() shows it refused after a single "1": the whole resulting text is
    // judged, not the key alone.
    QTest::keyClick(m_upper, Qt::Key_Home);
    QTest::keyClick(m_upper, Qt::Key_Right);
    QTest::keyClick(m_upper, 'e');
    QCOMPARE(m_upper->text(), QStringLiteral("1e5"));
    QVERIFY(m_upper->value() == 100000.0L);

    QTest::keyClick(m_upper, Qt::Key_End);
    // Removing the 5 leaves "1e", which typing could not produce. Deletions must get through, or a
    // user could be stuck unable to correct a number.
    QTest::keyClick(m_upper, Qt::Key_Backspace);
    QCOMPARE(m_upper->text(), QStringLiteral("1e"));
    // Three typed characters and the Backspace report; Home, Right and End change no text and stay
    // silent.
    QCOMPARE(edited.count(), 4);

    // Unreadable text reads as 0 and is left as it is.
    QVERIFY(m_upper->value() == 0.0L);
    QCOMPARE(m_upper->text(), QStringLiteral("1e"));
}

void TestCurrencyEdit::readingStoresNothing()
{
    m_upper->setValue(7.0L);
    const QString shown = m_upper->formattedText();
    m_upper->setFocus(Qt::TabFocusReason);
    // Tabbing in selected the "7"; End drops the selection, so the 5 is appended and gives "75"
    // instead of replacing the text.
    QTest::keyClick(m_upper, Qt::Key_End);
    QTest::keyClicks(m_upper, QStringLiteral("5"));
    // The fallback -1 cannot pass unnoticed: the box reads unreadable text as 0, so the
    // comparisons below would fail.
    const long double typed = rangeruler::parseDecimal(m_upper->text(), QLatin1Char('.')).value_or(-1.0L);
    QVERIFY(typed != 7.0L);

    // Reading, however often, leaves the stored value and its display alone.
    QVERIFY(m_upper->value() == typed);
    QVERIFY(m_upper->value() == typed);
    QCOMPARE(m_upper->formattedText(), shown);

    // Storing takes the text's value as the box's own and leaves the text
    // as typed.
    const QString text = m_upper->text();
    // From here the stored value is 75, so the formatted text changes, while the text being edited
    // stays "75".
    QVERIFY(m_upper->storeTextValue() == typed);
    QVERIFY(m_upper->formattedText() != shown);
    QCOMPARE(m_upper->text(), text);
}

void TestCurrencyEdit::pasteAndCut()
{
    m_upper->setFocus(Qt::TabFocusReason);
    QSignalSpy edited(m_upper, &CurrencyEdit::userEdited);
    QClipboard *clipboard = QGuiApplication::clipboard();

    clipboard->setText(QStringLiteral("1,234.5"));
    QTest::keySequence(m_upper, QKeySequence::Paste);
    // Pasted text keeps its grouping comma, unlike a typed comma, and still reads as 1234.5.
    QCOMPARE(m_upper->text(), QStringLiteral("1,234.5"));
    QCOMPARE(edited.count(), 1);
    QVERIFY(m_upper->value() == 1234.5L);

    // The caret stands behind the pasted text, so these would add letters, a second point, or over
    // a million further decimals. Each paste is refused whole: no part of it arrives and nothing
    // is reported.
    for (const QString &refused :
         {QStringLiteral("abc"), QStringLiteral("1.234"), QString(1 << 20, QLatin1Char('0')) + QLatin1Char('5')}) {
        clipboard->setText(refused);
        QTest::keySequence(m_upper, QKeySequence::Paste);
        QCOMPARE(m_upper->text(), QStringLiteral("1,234.5"));
        QCOMPARE(edited.count(), 1);
    }

    // Cut is a deletion, so the filter lets it empty the box; it adds one report to the single one
    // from the accepted paste.
    m_upper->selectAll();
    QTest::keySequence(m_upper, QKeySequence::Cut);
    QCOMPARE(m_upper->text(), QString());
    QCOMPARE(clipboard->text(), QStringLiteral("1,234.5"));
    QCOMPARE(edited.count(), 2);
}

void TestCurrencyEdit::contextMenuPasteIsFiltered()
{
    m_upper->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(m_upper, QStringLiteral("12"));
    // Created after the typing, so the two reports for "12" are not counted.
    QSignalSpy edited(m_upper, &CurrencyEdit::userEdited);

    const auto pasteFromMenu = [this](const QString &clip) {
        QGuiApplication::clipboard()->setText(clip);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), m_upper->mapToGlobal(QPoint(5, 5)));
        // The event is delivered synchronously, and the lookup below works because the menu is
        // still open when this call returns. A menu run in its own event loop would hold the test
        // here.
        QApplication::sendEvent(m_upper, &event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        // The menu took the focus for a while: that is not leaving the box.
        QVERIFY(m_upper->isEditing());
        const QList<QAction *> actions = menu->actions();
        // The label is looked up in QLineEdit's own translation context, so it matches in other
        // languages; comparing only the start allows for a shortcut written behind it.
        const auto paste = std::find_if(actions.begin(), actions.end(),
                                        [](const QAction *a) { return a->text().startsWith(QLineEdit::tr("&Paste")); });
        QVERIFY(paste != actions.end());
        (*paste)->trigger();
        // Triggering an action from code does not close its menu, and the focus can return to the
        // box only once the popup is gone.
        menu->close();
    };

    pasteFromMenu(QStringLiteral("abc"));
    QCOMPARE(m_upper->text(), QStringLiteral("12"));
    QCOMPARE(edited.count(), 0);

    // The menu leaves the caret behind "12", so ".5" is judged as part of "12.5" and accepted.
    pasteFromMenu(QStringLiteral(".5"));
    QCOMPARE(m_upper->text(), QStringLiteral("12.5"));
    QCOMPARE(edited.count(), 1);
    // The focus may come back only after further events are handled, hence the retrying check.
    QTRY_VERIFY(m_upper->hasFocus());
    QVERIFY(m_upper->isEditing());
}

void TestCurrencyEdit::escapeRestoresStoredValue()
{
    m_upper->setValue(5);
    m_upper->setFocus(Qt::TabFocusReason);
    QSignalSpy edited(m_upper, &CurrencyEdit::userEdited);
    // Drops the selection, so the 1 makes "51" instead of replacing the 5.
    QTest::keyClick(m_upper, Qt::Key_End);
    QTest::keyClick(m_upper, '1');
    QCOMPARE(m_upper->text(), QStringLiteral("51"));

    QTest::keyClick(m_upper, Qt::Key_Escape);
    QCOMPARE(m_upper->text(), QStringLiteral("5"));
    QCOMPARE(m_upper->selectedText(), QStringLiteral("5"));
    // One report is for the typed 1 and one for Escape changing the text back.
    QCOMPARE(edited.count(), 2);

    // The text already matches the stored value, so a second Escape changes and reports nothing.
    QTest::keyClick(m_upper, Qt::Key_Escape);
    QCOMPARE(edited.count(), 2);
}

void TestCurrencyEdit::leavingRewritesText()
{
    m_upper->setFocus(Qt::TabFocusReason);
    QGuiApplication::clipboard()->setText(QStringLiteral("1,234.5"));
    QTest::keySequence(m_upper, QKeySequence::Paste);
    // Made after the paste, so it counts only what leaving the box sends: the rewrite from
    // "1,234.5" to "1234.5" is no user edit.
    QSignalSpy edited(m_upper, &CurrencyEdit::userEdited);

    QTest::keyClick(m_upper, Qt::Key_Tab);
    QVERIFY(m_lower->hasFocus());
    QCOMPARE(m_upper->shownText(), QStringLiteral("$1,234.50"));
    QCOMPARE(m_upper->text(), QStringLiteral("1234.5"));
    QCOMPARE(edited.count(), 0);
}

void TestCurrencyEdit::invalidTextOnLeaving()
{
    m_upper->setValue(7);
    m_upper->setFocus(Qt::TabFocusReason); // selects the "7"
    // "1e" cannot be typed, only left behind by a deletion.
    QTest::keyClicks(m_upper, QStringLiteral("15"));
    QTest::keyClick(m_upper, Qt::Key_Home);
    QTest::keyClick(m_upper, Qt::Key_Right);
    QTest::keyClick(m_upper, 'e');
    QTest::keyClick(m_upper, Qt::Key_End);
    QTest::keyClick(m_upper, Qt::Key_Backspace);
    QCOMPARE(m_upper->text(), QStringLiteral("1e"));

    // Both boxes are watched, because Tab moves the focus to Lower before Upper can take it back.
    QSignalSpy invalid(m_upper, &CurrencyEdit::invalidText);
    QSignalSpy lowerInvalid(m_lower, &CurrencyEdit::invalidText);
    QTest::keyClick(m_upper, Qt::Key_Tab);

    QCOMPARE(invalid.count(), 1);
    QCOMPARE(invalid.at(0).at(0).toString(), QStringLiteral("'1e' is not a valid floating point value"));
    QVERIFY(m_upper->hasFocus());
    QVERIFY(m_upper->isEditing());
    QCOMPARE(m_upper->selectedText(), QStringLiteral("1e"));
    // Lower must not be left in editing mode by the focus passing through it, nor complain about
    // its own text.
    QVERIFY(!m_lower->isEditing());
    QCOMPARE(lowerInvalid.count(), 0);
    // The stored value was reset: Escape now brings back empty text.
    QTest::keyClick(m_upper, Qt::Key_Escape);
    QCOMPARE(m_upper->text(), QString());

    // A readable text now lets the focus go, and the count stays at the one earlier complaint.
    QTest::keyClick(m_upper, '2');
    QTest::keyClick(m_upper, Qt::Key_Tab);
    QVERIFY(m_lower->hasFocus());
    QCOMPARE(invalid.count(), 1);
    QCOMPARE(m_upper->shownText(), QStringLiteral("$2.00"));
}

void TestCurrencyEdit::disabledBoxOnlyShows()
{
    QSignalSpy edited(m_middle, &CurrencyEdit::userEdited);
    m_middle->setFocus(Qt::OtherFocusReason);
    QVERIFY(!m_middle->hasFocus());
    QTest::mouseClick(m_middle, Qt::LeftButton);
    QVERIFY(!m_middle->hasFocus());

    m_upper->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_upper, Qt::Key_Tab);
    QVERIFY(m_lower->hasFocus());

    // About 114.709, the 64-bit result for row 50 of 189 between 120 and 100; a disabled box still
    // takes values from code.
    m_middle->setValue(0xe56b015ac056b016p-57L);
    QVERIFY(!m_middle->isEditing());
    QCOMPARE(m_middle->shownText(), QStringLiteral("$114.71"));
    QCOMPARE(edited.count(), 0);
}

void TestCurrencyEdit::separatorsFollowSettingsFormatDoesNot()
{
    m_upper->setValue(1234.5);
    // Everything differs from what the boxes were built with: symbol, both numbers and separators.
    // Only the separators take effect: the dollar sign stays in front and two decimals remain.
    m_settings = {QString(QChar(0x20AC)), 3, 3, QLatin1Char(','), QLatin1Char('.')};
    QCOMPARE(m_upper->shownText(), QStringLiteral("$1.234,50"));
    m_upper->setFocus(Qt::TabFocusReason);
    // The edit text uses the new decimal comma and has no grouping.
    QCOMPARE(m_upper->text(), QStringLiteral("1234,5"));
}

void TestCurrencyEdit::lineEditMadeOnlyWhenEdited()
{
    // Shown, given values and text, read and stored, a box draws its value
    // itself: a line edit would load the font machinery.
    m_upper->setValue(12.5);
    // setText() is not filtered, so code can put in text that typing would refuse.
    m_lower->setText(QStringLiteral("1e"));
    QVERIFY(m_lower->value() == 0.0L);
    QVERIFY(m_lower->storeTextValue() == 0.0L);
    QCOMPARE(m_lower->text(), QStringLiteral("1e"));
    m_lower->setValue(4.25);
    m_middle->setValue(3);
    QTest::mouseClick(m_middle, Qt::LeftButton);
    QCOMPARE(m_upper->shownText(), QStringLiteral("$12.50"));
    for (CurrencyEdit *box : {m_upper, m_middle, m_lower})
        QVERIFY(box->findChild<QLineEdit *>() == nullptr);

    // The first focus-in makes it; the box keeps the focus, and its value
    // is up for editing, selected.
    m_lower->setFocus(Qt::TabFocusReason);
    QVERIFY(m_lower->findChild<QLineEdit *>() != nullptr);
    // The box, not its line edit, is the focus widget, so code that asks a box for hasFocus() gets
    // the right answer.
    QCOMPARE(QApplication::focusWidget(), m_lower);
    QCOMPARE(m_lower->selectedText(), QStringLiteral("4.25"));
    QVERIFY(m_upper->findChild<QLineEdit *>() == nullptr);
    QVERIFY(m_middle->findChild<QLineEdit *>() == nullptr);
}

void TestCurrencyEdit::tabOrderHoldsOnceEdited()
{
    // Twice round both ways: the second time the boxes have their editors.
    const QList<QWidget *> forward{m_upper, m_lower, m_first};
    // The forward lap ends on m_first, so going back meets Lower first. The disabled Middle box
    // appears in neither list.
    const QList<QWidget *> backward{m_lower, m_upper, m_first};
    for (int round = 0; round < 2; ++round) {
        for (QWidget *next : forward) {
            // Each key goes to whichever widget has the focus, so one wrong step makes the
            // following comparison fail.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        for (QWidget *previous : backward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), previous);
        }
    }
    QVERIFY(!m_upper->isEditing());
    QVERIFY(!m_lower->isEditing());
}

void TestCurrencyEdit::clickPlacesCaretAndDragsNothing()
{
    // Counts the presses that reach the window: one there would start a
    // drag of the value panel.
    struct PressCounter : QObject {
        int presses = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Returning false only observes the event and lets the window handle it as usual.
            presses += event->type() == QEvent::MouseButtonPress ? 1 : 0;
            return false;
        }
    } counter;
    // Qt passes a mouse press that a child does not accept on to its parent, so a press the box
    // lets through shows up at the window.
    m_window->installEventFilter(&counter);

    m_upper->setValue(1234.5);
    QSignalSpy edited(m_upper, &CurrencyEdit::userEdited);
    // The click that starts the edit places the caret where it lands, as
    // later clicks do: at the start here, so nothing is selected either.
    QTest::mouseClick(m_upper, Qt::LeftButton, {}, QPoint(1, 9));
    QVERIFY(m_upper->hasFocus());
    QVERIFY(m_upper->isEditing());
    // With the text selected, the 9 would replace it; "91234.5" shows that the caret stood at the
    // start.
    QTest::keyClick(m_upper, '9');
    QCOMPARE(m_upper->text(), QStringLiteral("91234.5"));
    // The caret is behind the 9 now, so "891234.5" proves that this click moved it; otherwise the
    // text would be "981234.5".
    QTest::mouseClick(m_upper, Qt::LeftButton, {}, QPoint(1, 9));
    QTest::keyClick(m_upper, '8');
    QCOMPARE(m_upper->text(), QStringLiteral("891234.5"));
    QCOMPARE(edited.count(), 2);
    QCOMPARE(counter.presses, 0);
    m_window->removeEventFilter(&counter);
}

// Creates the QApplication that widgets, focus and clipboard need. The moc file is included
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestCurrencyEdit)
#include "tst_currencyedit.moc"
