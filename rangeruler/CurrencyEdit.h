#pragma once

// The numeric value box of the range ruler: holds an 80-bit value, shows it
// in the regional currency format while it is not being edited, and filters
// what the user types into it.
//
// Out of editing the box draws its value itself in the built-in pixel face.
// The line edit that does the editing is made on the first focus-in: a line
// edit loads the whole font machinery as it is built, which a ruler that is
// only shown and moved never needs.

#include "valuetext.h"

#include <QWidget>

#include <functional>

class QContextMenuEvent;
class QLineEdit;
class QPainter;

namespace rangeruler {

class CurrencyEdit : public QWidget
{
    Q_OBJECT

public:
    using SettingsProvider = std::function<RegionalSettings()>;

    // The symbol, its placement and the display decimals are taken from the
    // provider once, here; the separators are asked for again at every use.
    explicit CurrencyEdit(QWidget *parent = nullptr, SettingsProvider settings = readRegionalSettings);

    // The text, as a line edit holds it: the editable form of the value,
    // or what the user made of it.
    QString text() const;
    void setText(const QString &text);
    QString selectedText() const;
    void selectAll();

    // The current text's value, parsed afresh; text that does not parse
    // gives 0. Changes nothing.
    long double value() const;
    // As value(), and stores the result as the box's value (shown when not
    // editing), leaving the text as it is.
    long double storeTextValue();
    // Programmatic: stores the value and rewrites the text, reporting nothing.
    void setValue(long double value);

    // The display format of the stored value; the box shows as much of it
    // as fits (fitDisplayText), and the whole of it as its tooltip.
    QString formattedText() const;
    // What the box draws of the display format when not editing.
    QString visibleText() const;
    // What the box shows now: the display format, or the text while editing.
    QString shownText() const;
    bool isEditing() const { return m_editing && isEnabled(); }

    // The sunken border, and the gaps between the shown value and the inner
    // edges: the value ends kRightPadding from the right, and keeps a column
    // clear on the left.
    static constexpr int kBorder = 2;
    static constexpr int kRightPadding = 2;
    static constexpr int kLeftMargin = 1;
    // Pixels of text a box of this width can show.
    static constexpr int textRoom(int boxWidth) { return boxWidth - 2 * kBorder - kRightPadding - kLeftMargin; }
    // Width of a text in the face the shown value is drawn in.
    int shownWidth(QStringView text) const;

Q_SIGNALS:
    // Every change of the text made by the user: accepted keys, deletions,
    // cut, paste, undo, and an Escape that changes the text.
    void userEdited();
    // The box was left holding text that does not parse; it has already
    // taken the focus back with its text selected.
    void invalidText(const QString &message);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    class Editor;

    Editor *editor();
    // The editor covers the box exactly while editing, and is hidden otherwise.
    void showEditorIfEditing();
    void forwardMouse(QMouseEvent *event);
    // The box's 1x picture in `r`: its face, the value out of editing, and
    // the sunken border.
    void paintBoxFace(QPainter &p, const QRect &r);

    RegionalSettings currentSettings() const;
    RegionalSettings displaySettings() const;
    void rewriteText();
    // Inserts `text` in place of the selection if the filter takes the result,
    // else beeps. A single typed character has "," and "." mapped to the
    // decimal separator; pasted text is taken as it stands.
    enum class Insertion { Typed, Pasted };
    void insertFiltered(const QString &inserted, Insertion how);
    void pasteFiltered();
    void pasteSelectionFiltered();
    void showContextMenu(const QContextMenuEvent *event);
    void restoreStoredValue();
    void leave();

    SettingsProvider m_settings;
    RegionalSettings m_displayFormat; // symbol, placement, D
    long double m_value = 0;
    bool m_editing = false;
    // The text until the editor exists; from then on the editor holds it.
    QString m_text;
    Editor *m_editor = nullptr;
};

} // namespace rangeruler
