#include "Unit1.h"

#include "outline.h"
#include "windowsystem.h"

#include <array>

TForm1 *Form1 = nullptr;

namespace {

using overlay::Box;

// The layout, in pixels relative to the parent's client area.
constexpr overlay::Size kClientSize{667, 77};
constexpr Box kImage25{0, 0, 41, 77};
constexpr Box kPanel1{2, 2, 37, 61};
constexpr Box kSpeedButton3{-1, 46, 37, 13};
constexpr Box kBitBtn3{3, 15, 15, 13};
constexpr Box kBitBtn4{3, 30, 15, 13};
constexpr Box kBitBtn6{19, 15, 15, 13};
constexpr Box kBitBtn7{19, 31, 15, 13};
constexpr Box kPanel3{8, 2, 9, 9};
constexpr Box kPanel2{20, 2, 9, 9};
constexpr Box kPanel13{41, 0, 624, 1};

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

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

} // namespace

TForm1::TForm1(QWidget *parent) : StripForm(variant(), parent)
{
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setFixedSize(kClientSize.width, kClientSize.height);
    setFont(overlay::pixelFont(QStringLiteral("Times New Roman"), 8));

    Image25 = new overlay::PictureBox(this, overlay::art::stripPicture(overlay::art::Tool::GuideLine));
    place(Image25, kImage25);
    // The picture draws on the window's own surface: presses on it reach the
    // window, whose hit-test answer turns them into a drag.
    Image25->setAttribute(Qt::WA_TransparentForMouseEvents);

    Panel1 = new overlay::Panel(this);
    place(Panel1, kPanel1);

    SpeedButton3 = new overlay::SpeedButton(Panel1, QStringLiteral("Line 1"));
    place(SpeedButton3, kSpeedButton3);
    connect(SpeedButton3, &QAbstractButton::clicked, this, &TForm1::SpeedButton3Click);

    BitBtn3 = new overlay::GlyphButton(Panel1, overlay::art::Glyph::Up);
    place(BitBtn3, kBitBtn3);
    BitBtn4 = new overlay::GlyphButton(Panel1, overlay::art::Glyph::Down);
    place(BitBtn4, kBitBtn4);
    BitBtn6 = new overlay::GlyphButton(Panel1, overlay::art::Glyph::StayOnTop);
    place(BitBtn6, kBitBtn6);
    BitBtn7 = new overlay::GlyphButton(Panel1, overlay::art::Glyph::Close);
    place(BitBtn7, kBitBtn7);

    Panel3 = new overlay::Panel(Panel1, kBlue);
    place(Panel3, kPanel3);
    Panel2 = new overlay::Panel(Panel1, kRed);
    place(Panel2, kPanel2);

    Panel13 = new overlay::Panel(this, kBlue, overlay::Panel::Bevel::None);
    place(Panel13, kPanel13);

    attachStrip({BitBtn3, BitBtn4, BitBtn6, BitBtn7, Panel2, Panel3});

    FormCreate();
}

void TForm1::FormCreate()
{
    const std::array children{boxOf(Image25), boxOf(Panel1), boxOf(Panel13)};
    const overlay::Size size{width(), height()};
    const auto rects = overlay::outlineRects(size, size, children);
    overlay::ws::setWindowRegion(this, overlay::ws::regionFromRects(rects));
}

void TForm1::SpeedButton3Click()
{
    // The caption is the weight's only record besides the line's height.
    if (SpeedButton3->text() == QLatin1String("Line 1")) {
        Panel13->resize(Panel13->width(), 2);
        SpeedButton3->setText(QStringLiteral("Line 2"));
        FormCreate();
    } else if (SpeedButton3->text() == QLatin1String("Line 2")) {
        Panel13->resize(Panel13->width(), 3);
        SpeedButton3->setText(QStringLiteral("Line 3"));
        FormCreate();
    } else if (SpeedButton3->text() == QLatin1String("Line 3")) {
        Panel13->resize(Panel13->width(), 1);
        SpeedButton3->setText(QStringLiteral("Line 1"));
        FormCreate();
    }
}

void TForm1::rebuildOutlineAfterToggle()
{
    FormCreate();
}

void TForm1::setLineColour(QColor colour)
{
    Panel13->setColour(colour);
}
