#pragma once

// The numeric value box of the range ruler: a line edit that holds an 80-bit
// value, shows it in the regional currency format while it is not being
// edited, and filters what the user types into it.

#include "valuetext.h"

#include <QLineEdit>

#include <functional>

namespace rangeruler {

class CurrencyEdit : public QLineEdit
{
    Q_OBJECT

public:
    using SettingsProvider = std::function<RegionalSettings()>;

    // The symbol, its placement and the display decimals are taken from the
    // provider once, here; the separators are asked for again at every use.
    explicit CurrencyEdit(QWidget *parent = nullptr, SettingsProvider settings = readRegionalSettings);

    // Parses the current text afresh; text that does not parse gives 0 and
    // sets the stored value to 0, leaving the text as it is.
    long double value();
    // Programmatic: stores the value and rewrites the text, reporting nothing.
    void setValue(long double value);

    // The display format of the stored value, as painted when not editing.
    QString formattedText() const;
    // What the box shows now: the display format, or the text while editing.
    QString shownText() const;
    bool isEditing() const { return m_editing && isEnabled(); }

Q_SIGNALS:
    // Every change of the text made by the user: accepted keys, deletions,
    // cut, paste, undo, and an Escape that changes the text.
    void userEdited();
    // The box was left holding text that does not parse; it has already
    // taken the focus back with its text selected.
    void invalidText(const QString &message);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    RegionalSettings currentSettings() const;
    RegionalSettings displaySettings() const;
    void rewriteText();
    // Inserts `text` in place of the selection if the filter takes the result,
    // else beeps. A single character is a typed key (",", "." mapped).
    void insertFiltered(const QString &text, bool typed);
    void pasteFiltered();
    void restoreStoredValue();
    void leave();

    SettingsProvider m_settings;
    RegionalSettings m_displayFormat; // symbol, placement, D
    long double m_value = 0;
    bool m_editing = false;
};

} // namespace rangeruler
