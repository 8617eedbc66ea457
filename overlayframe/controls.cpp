#include "controls.h"

#include "bitmapface.h"
#include "layoutstyle.h"
#include "palette.h"
#include "uiscale.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace overlay {

namespace {

const QColor kHighlight(colour::white);
const QColor kShadow(colour::grey);
const QColor kDarkShadow(colour::black);
const QColor kLight(colour::light);

enum class Frame { Raised, Sunken };

constexpr Frame frameFor(bool down)
{
    return down ? Frame::Sunken : Frame::Raised;
}

// The classic two-pixel button frame: raised, or sunken while held down.
void drawButtonFrame(QPainter &p, const QRect &r, Frame frame)
{
    const int x0 = r.left();
    const int y0 = r.top();
    const int x1 = r.right();
    const int y1 = r.bottom();
    if (frame == Frame::Sunken) {
        p.setPen(kDarkShadow);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(kShadow);
        p.drawRect(r.adjusted(1, 1, -2, -2));
        return;
    }
    p.setPen(kHighlight);
    p.drawLine(x0, y0, x1 - 1, y0);
    p.drawLine(x0, y0, x0, y1 - 1);
    p.setPen(kDarkShadow);
    p.drawLine(x0, y1, x1, y1);
    p.drawLine(x1, y0, x1, y1);
    p.setPen(kLight);
    p.drawLine(x0 + 1, y0 + 1, x1 - 2, y0 + 1);
    p.drawLine(x0 + 1, y0 + 1, x0 + 1, y1 - 2);
    p.setPen(kShadow);
    p.drawLine(x0 + 1, y1 - 1, x1 - 1, y1 - 1);
    p.drawLine(x1 - 1, y0 + 1, x1 - 1, y1 - 1);
}

} // namespace

QFont scalableFont(const QString &family, int pixelHeight)
{
    QFont font(family);
    // Fonts get pixel sizes so the layout stays in device pixels whatever
    // the desktop's DPI setting.
    font.setPixelSize(pixelHeight);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QColor buttonFaceColour()
{
    return QGuiApplication::palette().color(QPalette::Button);
}

Panel::Panel(QWidget *parent, QColor colour, Bevel bevel)
    : QWidget(parent)
    , m_colour(colour)
    , m_bevel(bevel)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void Panel::setColour(QColor colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void Panel::paintEvent(QPaintEvent *e)
{
    if (m_bevel == Bevel::None) {
        // A flat colour looks the same at every scale; lines are panels of
        // this kind, one to three device rows high at any scale.
        QPainter(this).fillRect(rect(), m_colour);
        return;
    }
    paintBlockScaled(this, e->region(), Opacity::Opaque, [this](QPainter &p, const QRect &r) {
        p.fillRect(r, m_colour);
        p.setPen(kHighlight);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(kShadow);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    });
}

QWidget *controlAt(const QWidget *parent, QPoint point)
{
    // Topmost first: the last child is drawn last.
    const QObjectList &children = parent->children();
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        auto *child = qobject_cast<QWidget *>(children.at(i));
        if (child == nullptr || child->isWindow() || child->isHidden()
            || child->testAttribute(Qt::WA_TransparentForMouseEvents) || !child->geometry().contains(point))
            continue;
        const QPoint inChild = point - child->pos();
        if (!child->mask().isEmpty() && !child->mask().contains(inChild))
            continue;
        QWidget *inner = controlAt(child, inChild);
        return inner != nullptr ? inner : child;
    }
    return nullptr;
}

void Panel::mousePressEvent(QMouseEvent *e)
{
    // Accepting keeps the press from falling through to the window's surface,
    // where it would start a drag.
    e->accept();
    m_pressed = e->button() == Qt::LeftButton;
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    Q_EMIT pressed(e);
}

void Panel::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    const bool click = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    m_pressed = false;
    if (click)
        Q_EMIT clicked();
}

GlyphButton::GlyphButton(QWidget *parent, art::Glyph glyph)
    : QAbstractButton(parent)
    , m_picture(art::glyphPicture(glyph))
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GlyphButton::paintEvent(QPaintEvent *e)
{
    paintBlockScaled(this, e->region(), Opacity::Opaque, [this](QPainter &p, const QRect &r) {
        p.fillRect(r, buttonFaceColour());
        drawButtonFrame(p, r, frameFor(isDown()));
        art::drawGlyphCell(p, m_picture, !isEnabled(), art::glyphOrigin(r.size(), isDown()));
    });
}

SpeedButton::SpeedButton(QWidget *parent, const QString &caption)
    : QAbstractButton(parent)
{
    setText(caption);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SpeedButton::paintEvent(QPaintEvent *e)
{
    paintBlockScaled(this, e->region(), Opacity::Opaque, [this](QPainter &p, const QRect &r) {
        const bool sunken = isDown() || isChecked();
        p.fillRect(r, buttonFaceColour());
        if (isChecked() && !isDown()) {
            // A button that stays down shows a dithered face, so it reads as
            // latched rather than merely pressed.
            p.fillRect(r, QBrush(kHighlight, Qt::Dense4Pattern));
        }
        drawButtonFrame(p, r, frameFor(sunken));
        // The small caption face is a bitmap one: drawn from our own pixel
        // maps, centred, one pixel right and down while the button is down.
        const QColor blue(0, 0, 255);
        const int shift = sunken ? 1 : 0;
        if (bitmapface::canDraw(text())) {
            const QPoint at((r.width() - bitmapface::textWidth(text())) / 2 + shift,
                            (r.height() - bitmapface::kBaseline - 1) / 2 + shift);
            bitmapface::drawText(p, at, text(), blue);
        } else {
            p.setPen(blue);
            p.setFont(scalableFont(QStringLiteral("Small Fonts"), 8));
            p.drawText(r.translated(shift, shift), Qt::AlignCenter, text());
        }
    });
}

PictureBox::PictureBox(QWidget *parent, const QImage &picture)
    : PictureBox(parent, picture, picture.height())
{ }

PictureBox::PictureBox(QWidget *parent, const QImage &tile, int rows)
    : QWidget(parent)
    , m_picture(blockScaled(tile, uiScale()))
    , m_rows(scaled(rows))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    const int tileRows = m_picture.height();
    paintByRect(p, e->region(), [&](const QRect &area) {
        p.fillRect(area, buttonFaceColour());
        if (tileRows <= 0)
            return;
        const int end = std::min(m_rows, area.bottom() + 1);
        for (int y = area.top() - area.top() % tileRows; y < end; y += tileRows)
            p.drawImage(QPoint(0, y), m_picture, QRect(0, 0, m_picture.width(), std::min(tileRows, m_rows - y)));
    });
}

void PictureBox::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    Q_EMIT pressed(e);
}

Label::Label(QWidget *parent, const QString &caption)
    : QLabel(caption, parent)
{ }

void Label::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    Q_EMIT pressed(e);
}

void Label::paintEvent(QPaintEvent *e)
{
    constexpr auto face = bitmapface::Face::Label;
    if (!bitmapface::canDraw(text(), face)) {
        if (uiScale() == 1) {
            QLabel::paintEvent(e);
            return;
        }
        // As the label draws it, in its 1x picture.
        paintBlockScaled(this, e->region(), Opacity::SeeThrough, [this](QPainter &p, const QRect &r) {
            style()->drawItemText(&p, r, int(QStyle::visualAlignment(layoutDirection(), alignment()).toInt()),
                                  palette(), isEnabled(), text(), foregroundRole());
        });
        return;
    }
    paintBlockScaled(this, e->region(), Opacity::SeeThrough, [&](QPainter &p, const QRect &r) {
        const int top = std::max(0, (r.height() - bitmapface::height(face)) / 2);
        bitmapface::drawText(p, QPoint(0, top), text(), palette().color(QPalette::WindowText), face);
    });
}

TrackBar::TrackBar(QWidget *parent)
    : QSlider(Qt::Vertical, parent)
{
    setStyle(layoutStyle());
    // Position 0 sits at the top and the Up, Page Up and Home keys move
    // towards it, as on a classic vertical track bar.
    setInvertedAppearance(true);
    setInvertedControls(true);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractSlider::actionTriggered, this, [this] { m_pending = true; });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] { m_pending = true; });
}

bool TrackBar::event(QEvent *e)
{
    // A hidden track bar gives up the keyboard focus, also while its window
    // is hidden (Qt only moves the focus off widgets hidden in view), so the
    // window's next activation focuses the control that is in view.
    if (e->type() == QEvent::HideToParent && window()->focusWidget() == this)
        clearFocus();
    const bool handled = QSlider::event(e);
    flushPending();
    return handled;
}

void TrackBar::keyPressEvent(QKeyEvent *e)
{
    // Left goes towards 0 like Up, Right towards the end like Down.
    if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) {
        triggerAction(e->key() == Qt::Key_Left ? SliderSingleStepSub : SliderSingleStepAdd);
        e->accept();
        return;
    }
    QSlider::keyPressEvent(e);
}

void TrackBar::paintEvent(QPaintEvent *e)
{
    if (uiScale() == 1) {
        QSlider::paintEvent(e);
        return;
    }
    // The style's 1x picture of the bar, drawn k times larger; presses are
    // hit-tested at the bar's real size, where every part is k times larger.
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    // The parts QSlider itself paints.
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    if (tickPosition() != NoTicks)
        opt.subControls |= QStyle::SC_SliderTickmarks;
    const UnscaledLayoutStyle unscaled;
    paintBlockScaled(this, e->region(), Opacity::SeeThrough, [&](QPainter &p, const QRect &r) {
        opt.rect = r;
        style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
    });
}

void TrackBar::timerEvent(QTimerEvent *e)
{
    QSlider::timerEvent(e);
    flushPending();
}

void TrackBar::flushPending()
{
    if (!m_pending)
        return;
    m_pending = false;
    Q_EMIT reported();
}

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{
    setStyle(layoutStyle());
}

void ScrollBar::paintEvent(QPaintEvent *e)
{
    // Drawn here rather than by the style: the style's smoothed drawing
    // would load code and caches that only these bars use. At a scale above
    // 1 the parts of the 1x picture come from the style at 1x; presses are
    // hit-tested at the bar's real size, where every part is k times larger.
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const UnscaledLayoutStyle unscaled;
    paintBlockScaled(this, e->region(), Opacity::Opaque, [&](QPainter &p, const QRect &r) {
        opt.rect = r;
        paintPicture(p, opt);
    });
}

void ScrollBar::paintPicture(QPainter &p, const QStyleOptionSlider &opt)
{
    const QRect r = opt.rect;
    const auto part
        = [&](QStyle::SubControl sc) { return style()->subControlRect(QStyle::CC_ScrollBar, &opt, sc, this); };
    const auto pressed
        = [&](QStyle::SubControl sc) { return (opt.activeSubControls & sc) && (opt.state & QStyle::State_Sunken); };
    p.fillRect(r, buttonFaceColour());
    p.fillRect(r, QBrush(kHighlight, Qt::Dense4Pattern));
    for (const QStyle::SubControl page : {QStyle::SC_ScrollBarSubPage, QStyle::SC_ScrollBarAddPage})
        if (pressed(page))
            p.fillRect(part(page), QBrush(kDarkShadow, Qt::Dense4Pattern));

    const bool vertical = orientation() == Qt::Vertical;
    for (const QStyle::SubControl button : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
        const QRect b = part(button);
        if (b.isEmpty())
            continue;
        const bool down = pressed(button);
        p.fillRect(b, buttonFaceColour());
        drawButtonFrame(p, b, frameFor(down));
        // A solid triangle, one row (or column) per step, its base an odd
        // number of pixels inside the frame, pointing away from the channel.
        const int across = (vertical ? b.width() : b.height()) - 4;
        const int base = across % 2 ? across : across - 1;
        const int steps = (base + 1) / 2;
        if (steps <= 0)
            continue;
        const QPoint centre = b.center() + (down ? QPoint(1, 1) : QPoint());
        // The point lies towards the bar's start for the first button.
        const int away = button == QStyle::SC_ScrollBarSubLine ? 1 : -1;
        p.setPen(isEnabled() ? kDarkShadow : kShadow);
        for (int i = 0; i < steps; ++i) {
            // Row i of the triangle, counted from its point.
            const int offset = away * (i - steps / 2);
            if (vertical)
                p.drawLine(centre.x() - i, centre.y() + offset, centre.x() + i, centre.y() + offset);
            else
                p.drawLine(centre.x() + offset, centre.y() - i, centre.x() + offset, centre.y() + i);
        }
    }
    if (maximum() > minimum() && isEnabled()) {
        const QRect thumb = part(QStyle::SC_ScrollBarSlider);
        p.fillRect(thumb, buttonFaceColour());
        drawButtonFrame(p, thumb, Frame::Raised);
    }
}

} // namespace overlay
