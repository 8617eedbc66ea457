/*
 * Builds the window from a strip picture, a button panel and a line, and derives its outline from
 * those three. The constructor creates the children first and only then runs FormCreate. Each
 * later click on the weight button changes the line's height and caption and calls FormCreate
 * again, so the outline follows the line.
 */
#include "Unit1.h"

#include "application.h"
#include "guidelineart.h"

TForm1 *Form1 = nullptr;

namespace {

using overlay::place;

using guideline::kLayout;

overlay::StripVariant variant()
{
    return {.nudgeOrder = overlay::StripVariant::NudgeOrder::MoveThenPointer,
            .reportRefusedPointer = false,
            .dragBySurface = true};
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : StripForm(variant(), kLayout.clientSize, parent)
{
    Form1 = this;

    Image25 = makeSurfacePicture(guideline::kStripStyle, kLayout.image25);

    Panel1 = place(new overlay::Panel(this), "Panel1", kLayout.panel1);

    SpeedButton3
        = place(new overlay::SpeedButton(Panel1, QStringLiteral("Line 1")), "SpeedButton3", kLayout.speedButton3);
    connect(SpeedButton3, &QAbstractButton::clicked, this, &TForm1::SpeedButton3Click);

    makeStrip(Panel1, kLayout.strip);

    // A child of the window, not of Panel1: it starts at x 41, where the 41-pixel-wide picture
    // ends.
    Panel13 = overlay::placeLine(new overlay::Panel(this, QColor(kLayout.lineColour), overlay::Panel::Bevel::None),
                                 "Panel13", kLayout.panel13);

    overlay::runCreationHandler([this] { FormCreate(); });
}

void TForm1::FormCreate()
{
    setOutlineFromChildren({Image25, Panel1, Panel13});
}

void TForm1::SpeedButton3Click()
{
    // The caption is the weight's only record besides the line's height,
    // which is in device rows at every scale.
    if (SpeedButton3->text() == QLatin1String("Line 1")) {
        // The resize comes before FormCreate, which takes the outline from the children as they
        // are then. A caption matching none of the three branches changes nothing.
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
