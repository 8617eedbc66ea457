#include "Unit1.h"

TForm1 *Form1 = nullptr;

namespace {

using overlay::Box;
using overlay::place;

// The layout, in pixels relative to the parent's client area.
constexpr overlay::Size kClientSize{667, 77};
constexpr Box kImage25{0, 0, 41, 77};
constexpr Box kPanel1{2, 2, 37, 61};
constexpr Box kSpeedButton3{-1, 46, 37, 13};
// BitBtn3, BitBtn4, BitBtn6, BitBtn7, Panel2 (red), Panel3 (blue) on Panel1.
constexpr overlay::StripLayout kStrip{{3, 15, 15, 13},  {3, 30, 15, 13}, {19, 15, 15, 13},
                                      {19, 31, 15, 13}, {20, 2, 9, 9},   {8, 2, 9, 9}};
constexpr Box kPanel13{41, 0, 624, 1};

const QColor kBlue(0, 0, 255);

overlay::StripVariant variant()
{
    return {overlay::StripVariant::NudgeOrder::MoveThenPointer, false, true};
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : StripForm(variant(), kClientSize, parent)
{
    Form1 = this;

    Image25 = makeSurfacePicture(overlay::art::Tool::GuideLine, kImage25);

    Panel1 = place(new overlay::Panel(this), "Panel1", kPanel1);

    SpeedButton3 = place(new overlay::SpeedButton(Panel1, QStringLiteral("Line 1")), "SpeedButton3", kSpeedButton3);
    connect(SpeedButton3, &QAbstractButton::clicked, this, &TForm1::SpeedButton3Click);

    const overlay::StripControls strip = overlay::makeStripControls(Panel1, kStrip);
    BitBtn3 = strip.nudgeUp;
    BitBtn4 = strip.nudgeDown;
    BitBtn6 = strip.stayOnTop;
    BitBtn7 = strip.close;
    Panel2 = strip.redSwatch;
    Panel3 = strip.blueSwatch;

    Panel13 = place(new overlay::Panel(this, kBlue, overlay::Panel::Bevel::None), "Panel13", kPanel13);

    attachStrip(strip);

    FormCreate();
}

void TForm1::FormCreate()
{
    setOutlineFromChildren({Image25, Panel1, Panel13});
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
