#include "CurrencyEdit.h"

#include "rangerulerlayout.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolTip>
#include <qdrawutil.h>

#include "bitmapface.h"
#include "controls.h"
#include "logging.h"
#include "uiscale.h"

namespace rangeruler {

namespace {

QDebug operator<<(QDebug d, const RegionalSettings &s)
{
    const QDebugStateSaver saver(d);
    d.nospace() << "symbol " << s.currencySymbol << " format " << s.currencyFormat << " decimals " << s.currencyDecimals
                << " decimal separator " << s.decimalSeparator << " grouping " << s.thousandsSeparator;
    return d;
}

const QColor kBoxColour(rangeruler::kLayout.valueBoxColour);
const QColor kTextColour(rangeruler::kLayout.valueTextColour);
constexpr int kFontPixels = 11;
constexpr auto kFace = overlay::bitmapface::Face::Value;
// A line edit's own limit, kept before the editor exists.
constexpr int kMaxTextLength = 32767;

} // namespace

// The line edit that does the editing. It never takes the focus itself: the
// box keeps it, so the tab order stays the box's own and keys reach the box
// first, which filters them and passes the rest on. With the box as its focus
// proxy it counts as focused whenever the box is, as a line edit must to draw
// its caret and keep its selection.
class CurrencyEdit::Editor : public QLineEdit
{
public:
    explicit Editor(CurrencyEdit *box)
        : QLineEdit(box)
        , m_box(box)
    {
        setFocusPolicy(Qt::NoFocus);
        setFocusProxy(box);
        // Hidden until the box is edited, also if made before the box shows.
        hide();
        setPalette(box->palette());
        // While editing the text is the line edit's own, in a font k times
        // the box's at the UI scale k.
        QFont f = box->font();
        if (overlay::uiScale() > 1)
            f.setPixelSize(overlay::scaled(kFontPixels));
        setFont(f);
        setAutoFillBackground(true);
        // The border is drawn over the text area in both modes so that they
        // look alike.
        setFrame(false);
        const int margin = overlay::scaled(kBorder);
        setTextMargins(margin, margin, margin, margin);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Every way in for text goes through the key filter: drops and input
        // methods would bypass it.
        setAcceptDrops(false);
        setAttribute(Qt::WA_InputMethodEnabled, false);
        setGeometry(box->rect());
    }

    // The line edit's own handling of an event the box received, without
    // the propagation back to the box that sending it would bring.
    bool deliver(QEvent *event) { return QLineEdit::event(event); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The X11 selection paste of the middle button, filtered like any paste.
        if (event->button() == Qt::MiddleButton && !isReadOnly() && QGuiApplication::clipboard()->supportsSelection()) {
            m_box->pasteSelectionFiltered();
            event->accept();
            return;
        }
        QLineEdit::mouseReleaseEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent *event) override { m_box->showContextMenu(event); }

    void paintEvent(QPaintEvent *event) override
    {
        QLineEdit::paintEvent(event);
        // The same border as the box's, over the text, k times larger.
        overlay::paintBlockScaled(this, event->region(), overlay::Opacity::SeeThrough,
                                  [this](QPainter &p, const QRect &r) { qDrawWinPanel(&p, r, palette(), true); });
    }

private:
    CurrencyEdit *m_box;
};

CurrencyEdit::CurrencyEdit(QWidget *parent, SettingsProvider settings)
    : QWidget(parent)
    , m_settings(std::move(settings))
    , m_displayFormat(m_settings())
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(kFontPixels);
    setFont(f);

    // Disabled, the box shows its value in the classic grey-text colour,
    // darker than the style's own so that the Middle value stays readable
    // on the pale yellow.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, kBoxColour);
    pal.setColor(QPalette::Active, QPalette::Text, kTextColour);
    pal.setColor(QPalette::Inactive, QPalette::Text, kTextColour);
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(overlay::colour::grey));
    pal.setColor(QPalette::Disabled, QPalette::Base, kBoxColour);
    setPalette(pal);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    // Taken on as a line edit takes them: focus by Tab and click, a text
    // cursor, the line edit's size behaviour.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_KeyCompression);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));

    rewriteText();
}

CurrencyEdit::Editor *CurrencyEdit::editor()
{
    if (m_editor == nullptr) {
        m_editor = new Editor(this);
        m_editor->setText(m_text);
        m_text.clear();
        // textEdited fires for user changes only (typing, deletion, cut,
        // paste, undo), never for setText(): exactly the changes to report.
        connect(m_editor, &QLineEdit::textEdited, this, &CurrencyEdit::userEdited);
    }
    return m_editor;
}

void CurrencyEdit::showEditorIfEditing()
{
    if (m_editor != nullptr)
        m_editor->setVisible(isEditing());
}

QString CurrencyEdit::text() const
{
    return m_editor != nullptr ? m_editor->text() : m_text;
}

void CurrencyEdit::setText(const QString &text)
{
    if (m_editor != nullptr)
        m_editor->setText(text);
    else
        m_text = text.left(kMaxTextLength);
}

QString CurrencyEdit::selectedText() const
{
    return m_editor != nullptr ? m_editor->selectedText() : QString();
}

void CurrencyEdit::selectAll()
{
    if (m_editor != nullptr)
        m_editor->selectAll();
}

long double CurrencyEdit::value() const
{
    return readValueText(text(), currentSettings()).value.value_or(0.0L);
}

long double CurrencyEdit::storeTextValue()
{
    m_value = value();
    update();
    return m_value;
}

void CurrencyEdit::setValue(long double value)
{
    qCDebug(overlay::lcValueBox) << objectName() << "set to" << double(value) << "shown as"
                                 << displayText(value, displaySettings());
    m_value = value;
    rewriteText();
    update();
}

QString CurrencyEdit::formattedText() const
{
    return rangeruler::displayText(m_value, displaySettings());
}

QString CurrencyEdit::visibleText() const
{
    // The box's width in its 1x picture.
    return fitDisplayText(m_value, displaySettings(), textRoom(width() / overlay::uiScale()),
                          [this](QStringView t) { return shownWidth(t); });
}

int CurrencyEdit::shownWidth(QStringView text) const
{
    return overlay::bitmapface::mixedTextWidth(text, kFace, font());
}

QString CurrencyEdit::shownText() const
{
    return isEditing() ? text() : formattedText();
}

RegionalSettings CurrencyEdit::currentSettings() const
{
    return m_settings();
}

RegionalSettings CurrencyEdit::displaySettings() const
{
    RegionalSettings s = m_displayFormat;
    const RegionalSettings now = currentSettings();
    s.decimalSeparator = now.decimalSeparator;
    s.thousandsSeparator = now.thousandsSeparator;
    return s;
}

void CurrencyEdit::rewriteText()
{
    setText(editText(m_value, currentSettings()));
}

void CurrencyEdit::insertFiltered(const QString &inserted, Insertion how)
{
    QLineEdit *edit = editor();
    const RegionalSettings s = currentSettings();
    const int caret = edit->cursorPosition();
    const int selStart = edit->hasSelectedText() ? edit->selectionStart() : caret;
    const int selEnd = edit->hasSelectedText() ? edit->selectionEnd() : caret;
    const QString piece
        = how == Insertion::Typed && inserted.size() == 1 ? QString(mapTypedChar(inserted.at(0), s)) : inserted;
    const std::optional<QString> result = filterInsertedText(text(), selStart, selEnd, piece, s);
    if (!result || result->size() > edit->maxLength()) {
        qCDebug(overlay::lcValueBox) << objectName() << "refused" << piece << "in" << text();
        QApplication::beep();
        return;
    }
    edit->insert(piece); // replaces the selection and emits textEdited
}

void CurrencyEdit::pasteFiltered()
{
    if (editor()->isReadOnly())
        return;
    const QString clip = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    if (clip.isEmpty() && !m_editor->hasSelectedText())
        return;
    insertFiltered(clip, Insertion::Pasted);
}

void CurrencyEdit::pasteSelectionFiltered()
{
    editor()->deselect();
    const QString selection = QGuiApplication::clipboard()->text(QClipboard::Selection);
    if (!selection.isEmpty())
        insertFiltered(selection, Insertion::Pasted);
}

void CurrencyEdit::restoreStoredValue()
{
    const QString before = text();
    rewriteText();
    selectAll();
    if (text() != before)
        Q_EMIT userEdited();
}

void CurrencyEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        pasteFiltered();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        restoreStoredValue();
        event->accept();
        return;
    }
    // Control combinations never insert text in a line edit; everything else
    // with printable text is a typed key.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool control = mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier);
    const QString typed = event->text();
    if (!control && !typed.isEmpty() && typed.at(0).isPrint()) {
        insertFiltered(typed, Insertion::Typed);
        event->accept();
        return;
    }
    editor()->deliver(event);
}

void CurrencyEdit::keyReleaseEvent(QKeyEvent *event)
{
    if (m_editor != nullptr)
        m_editor->deliver(event);
    else
        QWidget::keyReleaseEvent(event);
}

// Presses that give the box the focus, and the moves and the release that
// follow them, come here while the editor is only just shown; later ones go
// to the editor directly. Presses are taken in any case: a press on a value
// box starts no drag of the window.
void CurrencyEdit::forwardMouse(QMouseEvent *event)
{
    if (isEditing())
        editor()->deliver(event);
    else
        event->accept();
}

void CurrencyEdit::mousePressEvent(QMouseEvent *event)
{
    forwardMouse(event);
}

void CurrencyEdit::mouseMoveEvent(QMouseEvent *event)
{
    forwardMouse(event);
}

void CurrencyEdit::mouseReleaseEvent(QMouseEvent *event)
{
    forwardMouse(event);
}

void CurrencyEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    forwardMouse(event);
}

void CurrencyEdit::contextMenuEvent(QContextMenuEvent *event)
{
    showContextMenu(event);
}

void CurrencyEdit::showContextMenu(const QContextMenuEvent *event)
{
    QMenu *menu = editor()->createStandardContextMenu();
    if (menu == nullptr)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The standard menu's Paste goes straight to QLineEdit::paste(); it is
    // found by its (translated) caption and sent through the filter instead.
    const QString pasteCaption = QLineEdit::tr("&Paste");
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (action->text().startsWith(pasteCaption)) {
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &CurrencyEdit::pasteFiltered);
        }
    }
    menu->popup(event->globalPos());
}

void CurrencyEdit::focusInEvent(QFocusEvent *event)
{
    Editor *edit = editor();
    // Coming back from a popup or another window is not a new edit.
    if (!m_editing) {
        m_editing = true;
        rewriteText();
    }
    showEditorIfEditing();
    edit->deliver(event);
    QWidget::focusInEvent(event);
    update();
}

void CurrencyEdit::focusOutEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    const bool leaving = m_editing && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
    if (m_editor != nullptr)
        m_editor->deliver(event);
    QWidget::focusOutEvent(event);
    if (leaving)
        leave();
    update();
}

void CurrencyEdit::leave()
{
    const ReadResult r = readValueText(text(), currentSettings());
    qCDebug(overlay::lcValueBox) << objectName() << "left with" << text() << "read as"
                                 << (r.value ? QString::number(double(*r.value), 'g', 19) : QStringLiteral("no number"))
                                 << "under" << currentSettings();
    if (r.value) {
        m_value = *r.value;
        m_editing = false;
        rewriteText();
        showEditorIfEditing();
        return;
    }
    m_value = 0;
    // Still editing: take the focus back (this runs inside the focus change,
    // which then ends on this box) before anyone hears of the error.
    setFocus(Qt::OtherFocusReason);
    if (hasFocus()) {
        selectAll();
    } else {
        m_editing = false;
        showEditorIfEditing();
    }
    Q_EMIT invalidText(invalidValueMessage(r.normalized));
}

void CurrencyEdit::paintEvent(QPaintEvent *event)
{
    overlay::paintBlockScaled(this, event->region(), overlay::Opacity::Opaque,
                              [this](QPainter &p, const QRect &r) { paintBoxFace(p, r); });
}

void CurrencyEdit::paintBoxFace(QPainter &p, const QRect &r)
{
    p.fillRect(r, palette().brush(QPalette::Base));
    // While editing, the editor covers the box and draws it.
    if (!isEditing()) {
        p.save();
        // Right-aligned, the last digits always in view; what does not fit
        // has already been left out with a cut mark.
        const QString shown = visibleText();
        const int right = r.width() - kBorder - kRightPadding;
        const int top = (r.height() - overlay::bitmapface::height(kFace)) / 2;
        p.setClipRect(r.adjusted(kBorder, kBorder, -kBorder, -kBorder));
        const QColor ink = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text);
        overlay::bitmapface::drawMixedText(p, QPoint(right - shownWidth(shown), top), shown, ink, kFace, font());
        p.restore();
    }
    qDrawWinPanel(&p, r, palette(), true);
}

bool CurrencyEdit::event(QEvent *event)
{
    // The whole value on hover, the disabled Middle box included: the box
    // may show only its last digits.
    if (event->type() == QEvent::ToolTip && !isEditing()) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), formattedText(), this, rect());
        return true;
    }
    // Keys the line edit acts on are kept from the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride && isEditing())
        return editor()->deliver(event);
    return QWidget::event(event);
}

void CurrencyEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_editor != nullptr)
        m_editor->setGeometry(rect());
}

void CurrencyEdit::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        showEditorIfEditing();
        update();
    }
}

} // namespace rangeruler
