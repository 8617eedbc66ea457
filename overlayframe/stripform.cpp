#include "stripform.h"

#include "errorbox.h"
#include "outline.h"
#include "outlineregion.h"
#include "palette.h"
#include "uiscale.h"
#include "windowsystem.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <vector>

namespace overlay {

namespace {

const QColor kRed(colour::red);
const QColor kBlue(colour::blue);

// Where the window system leaves moving and stacking to the desktop, the
// buttons that would do it are disabled and say where the desktop offers it.
const char *const kNudgeByDesktop
    = "This desktop moves windows itself. To move by one pixel: on KDE Plasma, Alt+F3 "
      "(the window menu), Move, then Ctrl+arrow keys; on GNOME, Alt+F7, then the arrow keys.";
const char *const kStayOnTopByDesktop
    = "This desktop keeps windows above others itself: on KDE Plasma, Alt+F3 (the window menu), "
      "More Actions, \"Keep Above Others\"; on GNOME, Alt+Space (the window menu), \"Always on Top\".";

void leaveToDesktop(QWidget *button, const char *how)
{
    button->setEnabled(false);
    button->setToolTip(QString::fromUtf8(how));
}

// Takes the keyboard focus off the widget if it has it, then disables and
// re-enables it: a clicked button must not keep the focus, and the window is
// left with no focused control.
void blinkEnabled(QWidget *widget)
{
    // Unconditionally: hasFocus() is false while Qt thinks the window is
    // inactive (no window manager), and disabling would then pass the focus
    // on to the next control instead of leaving none.
    widget->clearFocus();
    widget->setEnabled(false);
    widget->setEnabled(true);
}

} // namespace

StripForm::StripForm(StripVariant variant, Size clientSize, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_variant(variant)
{
    setObjectName(QStringLiteral("Form1"));
    const Size size = scaled(clientSize);
    setFixedSize(size.width, size.height);
    setFont(scalableFont(QStringLiteral("Times New Roman"), 8));
    ws::windowSystem().prepareWindow(this);
    // The window's own face shows only inside its outline: paintEvent fills
    // just that part, where Qt would fill the whole window.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StripForm::paintEvent(QPaintEvent *event)
{
    // A see-through window (where prepareWindow asked for one) keeps no
    // face of its own, as Qt leaves it.
    if (testAttribute(Qt::WA_NoSystemBackground))
        return;
    const QRegion shape = mask();
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QBrush face = palette().brush(QPalette::Window);
    paintByRect(p, shape.isEmpty() ? event->region() : event->region() & shape,
                [&](const QRect &r) { p.fillRect(r, face); });
}

PictureBox *StripForm::makeSurfacePicture(const art::StripStyle &style, const Box &box)
{
    auto *picture = place(new PictureBox(this, art::stripTile(style), style.size.height()), "Image25", box);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    return picture;
}

void StripForm::makeStrip(QWidget *panel, const StripLayout &layout)
{
    BitBtn3 = place(new GlyphButton(panel, art::Glyph::Up), "BitBtn3", layout.nudgeUp);
    BitBtn4 = place(new GlyphButton(panel, art::Glyph::Down), "BitBtn4", layout.nudgeDown);
    BitBtn6 = place(new GlyphButton(panel, art::Glyph::StayOnTop), "BitBtn6", layout.stayOnTop);
    BitBtn7 = place(new GlyphButton(panel, art::Glyph::Close), "BitBtn7", layout.close);
    Panel2 = place(new Panel(panel, kRed), "Panel2", layout.redSwatch);
    Panel3 = place(new Panel(panel, kBlue), "Panel3", layout.blueSwatch);
    connect(BitBtn3, &QAbstractButton::clicked, this, &StripForm::BitBtn3Click);
    connect(BitBtn4, &QAbstractButton::clicked, this, &StripForm::BitBtn4Click);
    connect(BitBtn6, &QAbstractButton::clicked, this, &StripForm::BitBtn6Click);
    connect(BitBtn7, &QAbstractButton::clicked, this, &StripForm::BitBtn7Click);
    connect(Panel2, &Panel::clicked, this, &StripForm::Panel2Click);
    connect(Panel3, &Panel::clicked, this, &StripForm::Panel3Click);

    leaveToDesktopWhatWindowSystemCannot();
    // A desktop that stops doing it later (KWin refusing our scripts) gets
    // the buttons back.
    ws::windowSystem().whenAbilitiesChange([self = QPointer<StripForm>(this)] {
        if (self)
            self->leaveToDesktopWhatWindowSystemCannot();
    });
}

void StripForm::leaveToDesktopWhatWindowSystemCannot()
{
    const ws::WindowAbilities can = ws::windowSystem().abilities();
    // Where only the pointer cannot be moved, a nudge still moves the window
    // and leaves the pointer where it is: one pixel keeps it on the button.
    if (!can.placeWindow) {
        leaveToDesktop(BitBtn3, kNudgeByDesktop);
        leaveToDesktop(BitBtn4, kNudgeByDesktop);
    }
    if (!can.keepAbove)
        leaveToDesktop(BitBtn6, kStayOnTopByDesktop);
}

void StripForm::attachDragSource(PictureBox *source)
{
    connect(source, &PictureBox::pressed, this, [this, source](QMouseEvent *e) { Image25MouseDown(source, e); });
}

void StripForm::attachDragSource(Label *source)
{
    connect(source, &Label::pressed, this, [this, source](QMouseEvent *e) { Image25MouseDown(source, e); });
}

void StripForm::attachDragSource(Panel *source)
{
    connect(source, &Panel::pressed, this, [this, source](QMouseEvent *e) { Image25MouseDown(source, e); });
}

void StripForm::Image25MouseDown(QWidget *sender, QMouseEvent *event)
{
    // Any button, any modifiers: the window follows the pointer until release.
    ws::windowSystem().beginWindowDrag(this, sender, *event);
}

int StripForm::FormHitTest(int defaultAnswer) const
{
    return defaultAnswer == HTCLIENT ? HTCAPTION : defaultAnswer;
}

void StripForm::mousePressEvent(QMouseEvent *event)
{
    // A press on a control reaches the window itself only where Qt missed
    // the control (Qt 6.8 on a line one pixel high): it is the control's.
    if (QWidget *control = controlAt(this, event->position().toPoint())) {
        QMouseEvent forwarded(event->type(), control->mapFrom(this, event->position()), event->scenePosition(),
                              event->globalPosition(), event->button(), event->buttons(), event->modifiers(),
                              event->pointingDevice());
        QCoreApplication::sendEvent(control, &forwarded);
        event->accept();
        return;
    }
    // Presses that reach the window itself landed on its own surface: the
    // striped picture, which draws there. Controls answer for themselves.
    if (m_variant.dragBySurface && event->button() == Qt::LeftButton && FormHitTest(HTCLIENT) == HTCAPTION) {
        ws::windowSystem().beginWindowDrag(this, this, *event);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void StripForm::nudge(GlyphButton *button, int dy)
{
    // The button's corner in window coordinates is the sum of the lefts and
    // tops of the panels that hold it; the window has no frame.
    // The inset is part of the button's picture, k times larger at scale k;
    // the step stays one device pixel.
    const QPoint inset = button->mapTo(this, QPoint(scaled(kNudgePointerInset), scaled(kNudgePointerInset)));
    const bool pointerFollows = ws::windowSystem().abilities().movePointer;
    const auto placePointer = [&] {
        if (!pointerFollows)
            return true;
        const Point target{x() + inset.x(), y() + inset.y()};
        if (m_variant.reportRefusedPointer)
            return placePointerOrReport(target);
        ws::windowSystem().setCursorPos(target);
        return true;
    };

    if (m_variant.nudgeOrder == StripVariant::NudgeOrder::PointerThenMove) {
        if (!placePointer())
            return;
        ws::windowSystem().nudge(this, dy);
    } else {
        ws::windowSystem().nudge(this, dy);
        if (!placePointer())
            return;
    }
    blinkEnabled(button);
}

bool StripForm::placePointerOrReport(Point screen)
{
    // Where no program may move the pointer (Wayland), it stays where the
    // user has it: nothing was refused, there is nothing to report.
    if (!ws::windowSystem().abilities().movePointer)
        return true;
    if (ws::windowSystem().setCursorPos(screen) != PointerMove::Refused)
        return true;
    showError(QStringLiteral("Cannot move the mouse pointer to %1, %2").arg(screen.x).arg(screen.y));
    return false;
}

void StripForm::setOutlineFromChildren(std::initializer_list<const QWidget *> children)
{
    std::vector<Box> boxes;
    boxes.reserve(children.size());
    for (const QWidget *c : children)
        boxes.push_back(boxOf(c));
    // The window has no border of its own: its outer size is its client size.
    // (A window manager's frame around it is not ours to shape.)
    const Size size{width(), height()};
    const auto rects = outlineRects(size, size, boxes);
    setOutline(regionFromRects(rects));
}

void StripForm::setOutline(const QRegion &outline)
{
    m_outline = outline;
    ws::windowSystem().setWindowRegion(this, outline);
}

void StripForm::moveTop(int top)
{
    ws::windowSystem().moveTop(this, top);
}

void StripForm::setHeight(int height)
{
    ws::windowSystem().setHeight(this, height);
}

void StripForm::showAgain()
{
    ws::windowSystem().showAgain(this);
}

bool StripForm::windowManagerRunning()
{
    return ws::windowSystem().windowManagerRunning();
}

void StripForm::BitBtn3Click()
{
    nudge(BitBtn3, -1);
}

void StripForm::BitBtn4Click()
{
    nudge(BitBtn4, +1);
}

void StripForm::BitBtn6Click()
{
    const bool onTop = !m_stayOnTop;
    ws::windowSystem().setStaysOnTop(this, onTop);
    m_stayOnTop = onTop;
    rebuildOutlineAfterToggle();
    blinkEnabled(BitBtn6);
}

void StripForm::BitBtn7Click()
{
    close();
}

void StripForm::Panel2Click()
{
    setLineColour(kRed);
}

void StripForm::Panel3Click()
{
    setLineColour(kBlue);
}

} // namespace overlay
