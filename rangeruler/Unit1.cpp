#include "Unit1.h"

#include "application.h"
#include "interpolation.h"
#include "windowsystem.h"

TForm1 *Form1 = nullptr;

namespace {

using overlay::Box;
using overlay::place;

// The layout, in pixels relative to the parent's client area.
constexpr overlay::Size kClientSize{763, 189};
constexpr int kMinHeight = 189; // the strip's controls always fit
constexpr int kMaxHeight = 500;
constexpr Box kImage25{0, 0, 56, 189};
constexpr Box kPanel1{28, 4, 24, 83};
// BitBtn3, BitBtn4, BitBtn6, BitBtn7, Panel2 (red), Panel3 (blue) on Panel1.
constexpr overlay::StripLayout kStrip{{4, 3, 15, 13},  {4, 18, 15, 13}, {4, 51, 15, 13},
                                      {4, 67, 15, 13}, {13, 36, 9, 9},  {2, 36, 9, 9}};
constexpr Box kScrollBar1{-5, 5, 17, 81};
constexpr Box kScrollBar2{11, 5, 17, 81};
constexpr Box kPanel4{56, 0, 705, 1};
constexpr Box kPanel5{56, 188, 705, 1};
constexpr Box kPanel6{56, 0, 705, 1};
constexpr Box kPanel7{4, 87, 48, 98};
constexpr Box kLabel1{12, 1, 24, 11};
constexpr Box kCurrencyEdit1{3, 13, 42, 18};
constexpr Box kLabel2{10, 32, 28, 11};
constexpr Box kCurrencyEdit2{3, 43, 42, 18};
constexpr Box kLabel3{12, 61, 25, 11};
constexpr Box kCurrencyEdit3{3, 72, 42, 18};

// Once the window is active the scroll bars take their narrow form.
constexpr int kNarrowWidth = 9;
constexpr int kScrollBar1NarrowLeft = 5;
constexpr int kScrollBar2NarrowLeft = 16;

const QColor kBlue(0, 0, 255);
const QColor kNavy(0, 0, 128);

overlay::StripVariant variant()
{
    return {overlay::StripVariant::NudgeOrder::MoveThenPointer, false, true};
}

QScrollBar *makeScrollBar(QWidget *parent, const char *name, const Box &box, int minimum, int maximum)
{
    auto *bar = place(new QScrollBar(Qt::Vertical, parent), name, box);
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
    QFont font = overlay::pixelFont(QStringLiteral("Small Fonts"), 9);
    // The captions were laid out for a narrow bitmap face; common scalable
    // faces need narrowing to fit the label widths.
    font.setStretch(80);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, kNavy);
    label->setPalette(pal);
    return label;
}

rangeruler::CurrencyEdit *makeValueBox(QWidget *parent, const char *name, const Box &box)
{
    return place(new rangeruler::CurrencyEdit(parent), name, box);
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : StripForm(variant(), kClientSize, parent)
{
    Form1 = this;

    Image25 = makeSurfacePicture(overlay::art::Tool::RangeRuler, kImage25);

    Panel1 = place(new overlay::Panel(this), "Panel1", kPanel1);
    const overlay::StripControls strip = overlay::makeStripControls(Panel1, kStrip);
    BitBtn3 = strip.nudgeUp;
    BitBtn4 = strip.nudgeDown;
    BitBtn6 = strip.stayOnTop;
    BitBtn7 = strip.close;
    Panel2 = strip.redSwatch;
    Panel3 = strip.blueSwatch;
    Panel3->setFocusPolicy(Qt::TabFocus);

    ScrollBar1 = makeScrollBar(this, "ScrollBar1", kScrollBar1, kMinHeight, kMaxHeight);

    const auto line = [this](const char *name, const Box &box) {
        return place(new overlay::Panel(this, kBlue, overlay::Panel::Bevel::None), name, box);
    };
    Panel4 = line("Panel4", kPanel4);
    Panel5 = line("Panel5", kPanel5);
    Panel6 = line("Panel6", kPanel6);

    ScrollBar2 = makeScrollBar(this, "ScrollBar2", kScrollBar2, 0, kMinHeight);

    Panel7 = place(new overlay::Panel(this), "Panel7", kPanel7);
    Panel7->setFont(overlay::pixelFont(QStringLiteral("MS Sans Serif"), 11));
    Label1 = makeLabel(Panel7, "Label1", QStringLiteral("Upper"), kLabel1);
    CurrencyEdit1 = makeValueBox(Panel7, "CurrencyEdit1", kCurrencyEdit1);
    Label2 = makeLabel(Panel7, "Label2", QStringLiteral("Middle"), kLabel2);
    CurrencyEdit2 = makeValueBox(Panel7, "CurrencyEdit2", kCurrencyEdit2);
    CurrencyEdit2->setEnabled(false);
    CurrencyEdit2->setFocusPolicy(Qt::NoFocus);
    // A disabled widget passes presses on to its parent, Panel7, which would
    // start a drag; a press on a value box drags nothing.
    CurrencyEdit2->setAttribute(Qt::WA_NoMousePropagation);
    Label3 = makeLabel(Panel7, "Label3", QStringLiteral("Lower"), kLabel3);
    CurrencyEdit3 = makeValueBox(Panel7, "CurrencyEdit3", kCurrencyEdit3);

    attachStrip(strip);
    attachDragSource(Panel7);
    attachDragSource(Label1);
    attachDragSource(Label2);
    attachDragSource(Label3);

    connect(ScrollBar1, &QScrollBar::valueChanged, this, &TForm1::ScrollBar1Change);
    connect(ScrollBar2, &QScrollBar::valueChanged, this, &TForm1::ScrollBar2Change);
    connect(CurrencyEdit1, &rangeruler::CurrencyEdit::userEdited, this, &TForm1::CurrencyEdit1Change);
    connect(CurrencyEdit3, &rangeruler::CurrencyEdit::userEdited, this, &TForm1::CurrencyEdit3Change);
    for (auto *box : {CurrencyEdit1, CurrencyEdit3})
        connect(box, &rangeruler::CurrencyEdit::invalidText, this, [](const QString &m) { overlay::showError(m); });

    FormCreate();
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

void TForm1::FormActivate()
{
    ScrollBar1->resize(kNarrowWidth, ScrollBar1->height());
    ScrollBar1->move(kScrollBar1NarrowLeft, ScrollBar1->y());
    ScrollBar2->resize(kNarrowWidth, ScrollBar2->height());
    ScrollBar2->move(kScrollBar2NarrowLeft, ScrollBar2->y());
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
    // to 189 from above leaves it one row taller than the strip.
    if (p > kMinHeight)
        overlay::ws::setHeight(this, p);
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

    const auto upper = [this] { return CurrencyEdit1->value(); };
    const auto lower = [this] { return CurrencyEdit3->value(); };
    const rangeruler::MiddleResult r = rangeruler::computeMiddle(upper, lower, Panel4->y(), ScrollBar2->maximum());
    switch (r.kind) {
    case rangeruler::MiddleResult::Kind::Value:
        CurrencyEdit2->setValue(r.value);
        break;
    case rangeruler::MiddleResult::Kind::Overflow:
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
