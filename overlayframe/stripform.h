#pragma once

#include "controls.h"
#include "striplayout.h"

#include <QRegion>
#include <QWidget>

#include <initializer_list>

// The control-strip behaviours every tool window shares: dragging, one-pixel
// nudges with the pointer kept on the nudge button, the stay-on-top toggle,
// the colour swatches and closing. A tool window derives from StripForm,
// declares where its own tool differs (StripVariant), hands over its strip
// controls and supplies the outline rebuild and the line colouring.
namespace overlay {

// Hit-test answers, as a window system's hit-test query would give them.
inline constexpr int HTCLIENT = 1;
inline constexpr int HTCAPTION = 2;

struct StripVariant {
    enum class NudgeOrder {
        MoveThenPointer, // pointer placed from the window's new top
        PointerThenMove, // pointer placed from the window's old top
    };
    NudgeOrder nudgeOrder = NudgeOrder::MoveThenPointer;
    // Whether a pointer placement that did not happen is an error (shown,
    // and the rest of the click skipped) or quietly ignored.
    bool reportRefusedPointer = false;
    // Whether a left press on the window's own surface (not on a child
    // control) drags the window.
    bool dragBySurface = true;
};

class StripForm : public QWidget
{
    Q_OBJECT
public:
    // Shared handlers; each ignores its sender, as the tools' own do.
    void Image25MouseDown(QWidget *sender, QMouseEvent *event);
    int FormHitTest(int defaultAnswer) const;
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void Panel2Click();
    void Panel3Click();

    bool staysOnTop() const { return m_stayOnTop; }

    // The strip's glyph buttons and swatches, made by makeStrip.
    GlyphButton *BitBtn3 = nullptr; // nudge up
    GlyphButton *BitBtn4 = nullptr; // nudge down
    GlyphButton *BitBtn6 = nullptr; // stay on top
    GlyphButton *BitBtn7 = nullptr; // close
    Panel *Panel2 = nullptr;        // red swatch
    Panel *Panel3 = nullptr;        // blue swatch

    // Puts the pointer at a screen point; a refusal is shown in the error box
    // and false returned. Where the window system lets no program move the
    // pointer, it is left where it is.
    static bool placePointerOrReport(Point screen);

protected:
    // A borderless window of the given client size (k times larger at the UI
    // scale k), named "Form1", with the window font the tools share.
    StripForm(StripVariant variant, Size clientSize, QWidget *parent = nullptr);

    // The striped strip picture drawn on the window's own surface: presses on
    // it reach the window, whose hit-test answer turns them into a drag.
    PictureBox *makeSurfacePicture(const art::StripStyle &style, const Box &box);

    // Makes the strip's four glyph buttons and two swatches on the button
    // panel, named after their layout names, and wires them to the shared
    // handlers. Buttons whose action the window system leaves to the desktop
    // are disabled, with a tooltip that says how the desktop does it.
    void makeStrip(QWidget *panel, const StripLayout &layout);
    // Presses of any mouse button on these widgets drag the window.
    void attachDragSource(PictureBox *source);
    void attachDragSource(Label *source);
    void attachDragSource(Panel *source);

    // Sets the window's visible and clickable shape: only the outline's pixels
    // are drawn and take clicks, the rest of the window passes them to what
    // lies beneath. An empty outline leaves nothing drawn or clickable.
    void setOutline(const QRegion &outline);
    // The outline last set, in the window's pixels.
    const QRegion &outline() const { return m_outline; }
    // Sets the outline to the window's frame plus the rectangles of the given
    // direct children, read afresh; visible or not, every child counts.
    void setOutlineFromChildren(std::initializer_list<const QWidget *> children);

    // The window's place and size, as the window system lets the program set
    // them.
    void moveTop(int top);
    void setHeight(int height);
    // Shows the hidden window again where it was put.
    void showAgain();
    // Whether a window manager runs that will activate the window as it
    // shows; without one, only a click into it does.
    static bool windowManagerRunning();

    // Rebuilds the window's outline after the stay-on-top switch.
    virtual void rebuildOutlineAfterToggle() = 0;
    virtual void setLineColour(QColor colour) = 0;

    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void nudge(GlyphButton *button, int dy);
    // Disables the buttons whose action the window system cannot do.
    void leaveToDesktopWhatWindowSystemCannot();

    StripVariant m_variant;
    bool m_stayOnTop = false;
    QRegion m_outline;
};

} // namespace overlay
