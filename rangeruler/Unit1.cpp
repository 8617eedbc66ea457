#include "Unit1.h"

#include "application.h"
#include "interpolation.h"
#include "outline.h"
#include "windowsystem.h"

#include <array>

TForm1 *Form1 = nullptr;

namespace {

using overlay::Box;

// The layout, in pixels relative to the parent's client area.
constexpr overlay::Size kClientSize{763, 189};
constexpr int kMinHeight = 189; // the strip's controls always fit
constexpr int kMaxHeight = 500;
constexpr Box kImage25{0, 0, 56, 189};
constexpr Box kPanel1{28, 4, 24, 83};
constexpr Box kBitBtn3{4, 3, 15, 13};
constexpr Box kBitBtn4{4, 18, 15, 13};
constexpr Box kPanel2{13, 36, 9, 9};
constexpr Box kPanel3{2, 36, 9, 9};
constexpr Box kBitBtn6{4, 51, 15, 13};
constexpr Box kBitBtn7{4, 67, 15, 13};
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
const QColor kRed(255, 0, 0);
const QColor kNavy(0, 0, 128);

void place(QWidget *w, const Box &b)
{
    w->setGeometry(b.x, b.y, b.w, b.h);
}

Box boxOf(const QWidget *w)
{
    return {w->x(), w->y(), w->width(), w->height()};
}

overlay::StripVariant variant()
{
    return {overlay::StripVariant::NudgeOrder::MoveThenPointer, false, true};
}

QScrollBar *makeScrollBar(QWidget *parent, const Box &box, int minimum, int maximum)
{
    auto *bar = new QScrollBar(Qt::Vertical, parent);
    place(bar, box);
    bar->setRange(minimum, maximum);
    bar->setValue(minimum);
    // Arrow buttons and clicks in the trough both step by one row.
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

overlay::Label *makeLabel(QWidget *parent, const QString &caption, const Box &box)
{
    auto *label = new overlay::Label(parent, caption);
    place(label, box);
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

rangeruler::CurrencyEdit *makeValueBox(QWidget *parent, const Box &box)
{
    auto *edit = new rangeruler::CurrencyEdit(parent);
    place(edit, box);
    return edit;
}

} // namespace

TForm1::TForm1(QWidget *parent) : StripForm(variant(), parent)
{
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setFixedSize(kClientSize.width, kClientSize.height);
    setFont(overlay::pixelFont(QStringLiteral("Times New Roman"), 8));

    Image25 = new overlay::PictureBox(this, overlay::art::stripPicture(overlay::art::Tool::RangeRuler));
    place(Image25, kImage25);
    // The picture draws on the window's own surface: presses on it reach the
    // window, whose hit-test answer turns them into a drag.
    Image25->setAttribute(Qt::WA_TransparentForMouseEvents);

    Panel1 = new overlay::Panel(this);
    place(Panel1, kPanel1);
    BitBtn3 = new overlay::GlyphButton(Panel1, overlay::art::Glyph::Up);
    place(BitBtn3, kBitBtn3);
    BitBtn4 = new overlay::GlyphButton(Panel1, overlay::art::Glyph::Down);
    place(BitBtn4, kBitBtn4);
    BitBtn6 = new overlay::GlyphButton(Panel1, overlay::art::Glyph::StayOnTop);
    place(BitBtn6, kBitBtn6);
    BitBtn7 = new overlay::GlyphButton(Panel1, overlay::art::Glyph::Close);
    place(BitBtn7, kBitBtn7);
    Panel2 = new overlay::Panel(Panel1, kRed);
    place(Panel2, kPanel2);
    Panel3 = new overlay::Panel(Panel1, kBlue);
    place(Panel3, kPanel3);
    Panel3->setFocusPolicy(Qt::TabFocus);

    ScrollBar1 = makeScrollBar(this, kScrollBar1, kMinHeight, kMaxHeight);

    Panel4 = new overlay::Panel(this, kBlue, overlay::Panel::Bevel::None);
    place(Panel4, kPanel4);
    Panel5 = new overlay::Panel(this, kBlue, overlay::Panel::Bevel::None);
    place(Panel5, kPanel5);
    Panel6 = new overlay::Panel(this, kBlue, overlay::Panel::Bevel::None);
    place(Panel6, kPanel6);

    ScrollBar2 = makeScrollBar(this, kScrollBar2, 0, kMinHeight);

    Panel7 = new overlay::Panel(this);
    place(Panel7, kPanel7);
    Panel7->setFont(overlay::pixelFont(QStringLiteral("MS Sans Serif"), 11));
    Label1 = makeLabel(Panel7, QStringLiteral("Upper"), kLabel1);
    CurrencyEdit1 = makeValueBox(Panel7, kCurrencyEdit1);
    Label2 = makeLabel(Panel7, QStringLiteral("Middle"), kLabel2);
    CurrencyEdit2 = makeValueBox(Panel7, kCurrencyEdit2);
    CurrencyEdit2->setEnabled(false);
    CurrencyEdit2->setFocusPolicy(Qt::NoFocus);
    // A disabled widget passes presses on to its parent, Panel7, which would
    // start a drag; a press on a value box drags nothing.
    CurrencyEdit2->setAttribute(Qt::WA_NoMousePropagation);
    Label3 = makeLabel(Panel7, QStringLiteral("Lower"), kLabel3);
    CurrencyEdit3 = makeValueBox(Panel7, kCurrencyEdit3);

    attachStrip({BitBtn3, BitBtn4, BitBtn6, BitBtn7, Panel2, Panel3});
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
    const std::array children{boxOf(Image25), boxOf(Panel1), boxOf(ScrollBar1), boxOf(Panel4),
                              boxOf(Panel5),  boxOf(Panel6), boxOf(ScrollBar2), boxOf(Panel7)};
    const overlay::Size size{width(), height()};
    const auto rects = overlay::outlineRects(size, size, children);
    overlay::ws::setWindowRegion(this, overlay::ws::regionFromRects(rects));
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
    const rangeruler::MiddleResult r =
        rangeruler::computeMiddle(upper, lower, Panel4->y(), ScrollBar2->maximum());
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
