#pragma once

#include "artwork.h"
#include "geometry.h"
#include "uiscale.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QSlider>
#include <QWidget>

class QStyleOptionSlider;

// Small controls the tool windows are laid out from. Every one of them paints
// its whole rectangle, so the window outline can be the union of children.
namespace overlay {

// A scalable (outline) font of the family, or the nearest the system has, at
// a height in pixels: for text the bitmap faces (bitmapface.h) cannot draw.
QFont scalableFont(const QString &family, int pixelHeight);

// A control's box as laid out now, relative to its parent.
inline Box boxOf(const QWidget *widget)
{
    return {widget->x(), widget->y(), widget->width(), widget->height()};
}

// Puts a control at its layout box, k times larger at the UI scale k
// (uiscale.h), and gives it its layout name.
template <typename W>
W *place(W *widget, const char *name, const Box &layoutBox)
{
    const Box box = scaled(layoutBox);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(box.x, box.y, box.w, box.h);
    return widget;
}

// Puts a line at its layout box: place, length and left k times larger at
// the UI scale k, but its weight (the box's height) in device rows.
template <typename W>
W *placeLine(W *widget, const char *name, const Box &layoutBox)
{
    place(widget, name, layoutBox);
    widget->resize(widget->width(), layoutBox.h);
    return widget;
}
QColor buttonFaceColour();

// The control under `point` (in `parent`'s coordinates) that a press there
// belongs to: the topmost visible child that takes mouse events, the deepest
// one within it; null where there is none. The same choice Qt makes, except
// that Qt 6.8 never picks a control one pixel high or wide (a line of weight
// 1), and hands the press to the window instead.
QWidget *controlAt(const QWidget *parent, QPoint point);

// Runs `draw` once per rectangle of a paint event's region, with the painter
// clipped to that rectangle. Qt's raster engine copies an opaque picture or
// fills a colour in one pass only under a clip of one rectangle; under a clip
// of many (a control partly covered by others) it goes row by row, and hands
// a tall area to worker threads that it starts on first use. The pixels are
// the same either way.
template <typename Draw>
void paintByRect(QPainter &p, const QRegion &region, Draw &&draw)
{
    for (const QRect &r : region) {
        p.setClipRect(r);
        draw(r);
    }
    p.setClipping(false);
}

// Whether a control covers its whole rectangle with its own pixels, or lets
// its parent's face show where it draws nothing.
enum class Opacity { Opaque, SeeThrough };

// Paints a control's 1x picture with `paint` (the painter and the rectangle
// to fill) at the UI scale k (uiScale()): straight onto the control at scale
// 1, so nothing changes there; at scale k into a picture a k-th of the
// control's size, drawn k times larger, each pixel a k x k block
// (blockScaled). An opaque control draws that picture only within the paint
// event's `region`, a rectangle at a time; one that is not opaque is drawn
// from a transparent picture, so its parent's face shows where it was.
template <typename Paint>
void paintBlockScaled(QWidget *control, const QRegion &region, Opacity opacity, Paint &&paint)
{
    QPainter p(control);
    const int k = uiScale();
    if (k == 1) {
        paint(p, control->rect());
        return;
    }
    QImage picture(control->size() / k,
                   opacity == Opacity::Opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (opacity == Opacity::SeeThrough)
        picture.fill(Qt::transparent);
    {
        QPainter small(&picture);
        small.setFont(control->font());
        paint(small, picture.rect());
    }
    const QImage larger = blockScaled(picture, k);
    if (opacity == Opacity::SeeThrough) {
        p.drawImage(QPoint(0, 0), larger);
        return;
    }
    paintByRect(p, region, [&](const QRect &) { p.drawImage(QPoint(0, 0), larger); });
}

// A flat coloured rectangle with an optional raised one-pixel bevel. Presses on
// it never reach the window beneath it in the widget tree.
class Panel : public QWidget
{
    Q_OBJECT
public:
    enum class Bevel { None, Raised };

    explicit Panel(QWidget *parent, QColor colour = buttonFaceColour(), Bevel bevel = Bevel::Raised);

    QColor colour() const { return m_colour; }
    void setColour(QColor colour);

Q_SIGNALS:
    void pressed(QMouseEvent *event); // any button
    void clicked();                   // left button pressed and released on it

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QColor m_colour;
    Bevel m_bevel;
    bool m_pressed = false;
};

// A push button showing one cell of a two-cell glyph picture: the normal cell
// while enabled, the disabled cell while disabled.
class GlyphButton : public QAbstractButton
{
    Q_OBJECT
public:
    GlyphButton(QWidget *parent, art::Glyph glyph);
    QSize sizeHint() const override { return {15, 13}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QImage m_picture;
};

// A button with a small caption that never takes the keyboard focus; in a
// group it can stay down.
class SpeedButton : public QAbstractButton
{
    Q_OBJECT
public:
    SpeedButton(QWidget *parent, const QString &caption);

protected:
    void paintEvent(QPaintEvent *) override;
};

// Shows a picture at its natural size from its top-left corner, clipped to
// the control; it never stretches or centres it.
class PictureBox : public QWidget
{
    Q_OBJECT
public:
    PictureBox(QWidget *parent, const QImage &picture);
    // A picture made of `tile` repeated downwards, `rows` rows in all.
    PictureBox(QWidget *parent, const QImage &tile, int rows);

Q_SIGNALS:
    void pressed(QMouseEvent *event);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    QImage m_picture;
    int m_rows;
};

// A caption on its parent's face, drawn from the top-left corner in the
// small bitmap label face; a caption the face cannot draw uses the label's
// font.
class Label : public QLabel
{
    Q_OBJECT
public:
    Label(QWidget *parent, const QString &caption);

Q_SIGNALS:
    void pressed(QMouseEvent *event);

protected:
    void mousePressEvent(QMouseEvent *) override;
    void paintEvent(QPaintEvent *) override;
};

// A scroll bar whose auto-repeat can be cut short: a press on an arrow or in
// the trough that led to an error steps once, not again and again.
class ScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    ScrollBar(Qt::Orientation orientation, QWidget *parent);
    void stopRepeating() { setRepeatAction(SliderNoAction); }

protected:
    // The classic flat bar: bevelled arrow buttons and thumb on a dithered
    // channel, placed where the style's own part rectangles put them, so
    // that what is drawn is what a click hits.
    void paintEvent(QPaintEvent *) override;

private:
    void paintPicture(QPainter &p, const QStyleOptionSlider &opt);
};

// A vertical track bar that reports every scroll action, also when the
// position did not change: each drag step, the end of a drag, each key step
// and each click on the channel. QSlider alone only tells real changes.
class TrackBar : public QSlider
{
    Q_OBJECT
public:
    explicit TrackBar(QWidget *parent);

Q_SIGNALS:
    void reported();

protected:
    // Every user action reaches the slider through an event or its auto-repeat
    // timer; the report goes out once the action has set the new position.
    bool event(QEvent *) override;
    void timerEvent(QTimerEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    // At a scale above 1, the style's 1x picture drawn k times larger.
    void paintEvent(QPaintEvent *) override;

private:
    void flushPending();

    bool m_pending = false;
};

} // namespace overlay
