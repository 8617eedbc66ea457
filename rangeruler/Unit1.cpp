#include "Unit1.h"

#include "application.h"
#include "interpolation.h"
#include "rangerulerart.h"

TForm1 *Form1 = nullptr;

namespace {

using overlay::Box;
using overlay::place;

using rangeruler::kLayout;

overlay::StripVariant variant()
{
    return {.nudgeOrder = overlay::StripVariant::NudgeOrder::MoveThenPointer,
            .reportRefusedPointer = false,
            .dragBySurface = true};
}

overlay::ScrollBar *makeScrollBar(QWidget *parent, const char *name, const Box &box, int minimum, int maximum)
{
    auto *bar = place(new overlay::ScrollBar(Qt::Vertical, parent), name, box);
    bar->setRange(minimum, maximum);
    bar->setValue(minimum);
    // Arrow buttons and clicks in the trough both step by one row.
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

overlay::Label *makeLabel(QWidget *parent, const char *name, const QString &caption, const Box &box)
{
    auto *label = place(new overlay::Label(parent, caption), name, box);
    QFont font = overlay::scalableFont(QStringLiteral("Small Fonts"), 9);
    // The captions were laid out for a narrow bitmap face; common scalable
    // faces need narrowing to fit the label widths.
    font.setStretch(80);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(kLayout.captionColour));
    label->setPalette(pal);
    return label;
}

rangeruler::CurrencyEdit *makeValueBox(QWidget *parent, const char *name, const Box &box)
{
    return place(new rangeruler::CurrencyEdit(parent), name, box);
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : StripForm(variant(), kLayout.clientSize, parent)
{
    Form1 = this;

    Image25 = makeSurfacePicture(rangeruler::kStripStyle, kLayout.image25);

    Panel1 = place(new overlay::Panel(this), "Panel1", kLayout.panel1);
    makeStrip(Panel1, kLayout.strip);
    Panel3->setFocusPolicy(Qt::TabFocus);

    // The bars count device rows: at the UI scale k the ruler's heights run
    // over k times the range, one row per step, and so do the middle rows.
    ScrollBar1 = makeScrollBar(this, "ScrollBar1", kLayout.scrollBar1, overlay::scaled(kLayout.minHeight),
                               overlay::scaled(kLayout.maxHeight));

    const auto line = [this](const char *name, const Box &box) {
        return overlay::placeLine(new overlay::Panel(this, QColor(kLayout.lineColour), overlay::Panel::Bevel::None),
                                  name, box);
    };
    Panel4 = line("Panel4", kLayout.panel4);
    Panel5 = line("Panel5", kLayout.panel5);
    // The bottom line lies on the last row of the designed height at every
    // scale (the window system may have made the window taller to whole
    // pixels of its own).
    Panel5->move(Panel5->x(), overlay::scaled(kLayout.clientSize.height) - 1);
    Panel6 = line("Panel6", kLayout.panel6);

    ScrollBar2 = makeScrollBar(this, "ScrollBar2", kLayout.scrollBar2, 0, overlay::scaled(kLayout.minHeight));

    Panel7 = place(new overlay::Panel(this), "Panel7", kLayout.panel7);
    Panel7->setFont(overlay::scalableFont(QStringLiteral("MS Sans Serif"), 11));
    Label1 = makeLabel(Panel7, "Label1", QStringLiteral("Upper"), kLayout.label1);
    CurrencyEdit1 = makeValueBox(Panel7, "CurrencyEdit1", kLayout.currencyEdit1);
    Label2 = makeLabel(Panel7, "Label2", QStringLiteral("Middle"), kLayout.label2);
    CurrencyEdit2 = makeValueBox(Panel7, "CurrencyEdit2", kLayout.currencyEdit2);
    CurrencyEdit2->setEnabled(false);
    CurrencyEdit2->setFocusPolicy(Qt::NoFocus);
    // A disabled widget passes presses on to its parent, Panel7, which would
    // start a drag; a press on a value box drags nothing.
    CurrencyEdit2->setAttribute(Qt::WA_NoMousePropagation);
    Label3 = makeLabel(Panel7, "Label3", QStringLiteral("Lower"), kLayout.label3);
    CurrencyEdit3 = makeValueBox(Panel7, "CurrencyEdit3", kLayout.currencyEdit3);

    attachDragSource(Panel7);
    attachDragSource(Label1);
    attachDragSource(Label2);
    attachDragSource(Label3);

    connect(ScrollBar1, &QScrollBar::valueChanged, this, &TForm1::ScrollBar1Change);
    connect(ScrollBar2, &QScrollBar::valueChanged, this, &TForm1::ScrollBar2Change);
    connect(CurrencyEdit1, &rangeruler::CurrencyEdit::userEdited, this, &TForm1::CurrencyEdit1Change);
    connect(CurrencyEdit3, &rangeruler::CurrencyEdit::userEdited, this, &TForm1::CurrencyEdit3Change);
    for (auto *box : {CurrencyEdit1, CurrencyEdit3})
        // A click that tried to leave the box is taken back whole, as the focus is.
        connect(box, &rangeruler::CurrencyEdit::invalidText, this,
                [](const QString &m) { overlay::showError(m, overlay::PressOnError::Aborted); });

    overlay::runCreationHandler([this] { FormCreate(); });
}

void TForm1::FormCreate()
{
    setOutlineFromChildren({Image25, Panel1, ScrollBar1, Panel4, Panel5, Panel6, ScrollBar2, Panel7});
}

bool TForm1::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return StripForm::event(e);
}

void TForm1::showEvent(QShowEvent *e)
{
    StripForm::showEvent(e);
    // With no window manager nothing activates the window until it is
    // clicked: the scroll bars take their narrow form as it shows.
    if (!windowManagerRunning())
        FormActivate();
}

void TForm1::FormActivate()
{
    using overlay::scaled;
    ScrollBar1->resize(scaled(kLayout.narrowWidth), ScrollBar1->height());
    ScrollBar1->move(scaled(kLayout.scrollBar1NarrowLeft), ScrollBar1->y());
    ScrollBar2->resize(scaled(kLayout.narrowWidth), ScrollBar2->height());
    ScrollBar2->move(scaled(kLayout.scrollBar2NarrowLeft), ScrollBar2->y());
}

void TForm1::resetMiddle()
{
    CurrencyEdit2->setValue(0);
}

void TForm1::ScrollBar1Change()
{
    resetMiddle();
    const int p = ScrollBar1->value();
    // At the smallest height the window keeps the height it has: coming back
    // to 189 (k x 189 at scale k) from above leaves it one row taller than
    // the strip.
    if (p > overlay::scaled(kLayout.minHeight))
        setHeight(p);
    Image25->resize(Image25->width(), p);
    Panel5->move(Panel5->x(), p - 1);
    // Lowering the maximum below the middle row moves the middle line up to
    // it, running ScrollBar2Change right here.
    ScrollBar2->setMaximum(p);
    FormCreate();
}

void TForm1::ScrollBar2Change()
{
    Panel4->move(Panel4->x(), ScrollBar2->value());
    FormCreate();

    const auto upper = [this] { return CurrencyEdit1->storeTextValue(); };
    const auto lower = [this] { return CurrencyEdit3->storeTextValue(); };
    const rangeruler::MiddleResult r = rangeruler::computeMiddle(upper, lower, Panel4->y(), ScrollBar2->maximum());
    switch (r.kind) {
    case rangeruler::MiddleResult::Kind::Value:
        CurrencyEdit2->setValue(r.value);
        break;
    case rangeruler::MiddleResult::Kind::Overflow:
        // One step per press: the bar that moved, here or through the
        // height bar's clamp, must not step on while the error waits.
        ScrollBar1->stopRepeating();
        ScrollBar2->stopRepeating();
        overlay::showError(rangeruler::overflowMessage());
        break;
    case rangeruler::MiddleResult::Kind::Stopped:
        break;
    }
}

void TForm1::CurrencyEdit1Change()
{
    resetMiddle();
}

void TForm1::CurrencyEdit3Change()
{
    resetMiddle();
}

void TForm1::rebuildOutlineAfterToggle()
{
    FormCreate();
}

void TForm1::setLineColour(QColor colour)
{
    for (overlay::Panel *line : {Panel4, Panel5, Panel6})
        line->setColour(colour);
}
