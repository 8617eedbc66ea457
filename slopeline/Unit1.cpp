#include "Unit1.h"

#include "application.h"
#include "outlineregion.h"
#include "slopelineart.h"

#include <QButtonGroup>
#include <QPaintEvent>
#include <QPainter>

TForm1 *Form1 = nullptr;

int SlopeMode = 0;
int WeightStep = 0;
int WeightCycleState = 0;
// k times the layout's figure at the UI scale k, set as the window is made.
int UpStripOffset = slopeline::kLayout.upStripOffset;

namespace {

using overlay::place;

using slopeline::kLayout;

struct WeightCycleStep {
    int weightStep;
    const char *caption;
    int nextState;
};

// Indexed by the weight cycle state before the click.
constexpr WeightCycleStep kWeightCycle[] = {
    {1, "Line 2", 1},
    {2, "Line 3", 2},
    {0, "Line 1", 0},
};

overlay::TrackBar *makeTrackBar(QWidget *parent, const char *name)
{
    auto *bar = place(new overlay::TrackBar(parent), name, kLayout.trackBar);
    bar->setRange(0, kLayout.maxPosition);
    bar->setSingleStep(1);
    bar->setPageStep(2);
    bar->setTickPosition(QSlider::TicksRight);
    bar->setTickInterval(1);
    return bar;
}

overlay::StripVariant variant()
{
    return {.nudgeOrder = overlay::StripVariant::NudgeOrder::PointerThenMove,
            .reportRefusedPointer = true,
            .dragBySurface = false};
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : StripForm(variant(), kLayout.clientSize, parent)
    , m_lineColour(kLayout.lineColour)
{
    Form1 = this;
    using overlay::scaled;
    // Window places on the screen are k times larger at the UI scale k, so
    // the strip keeps its place on a screen with k times the pixels.
    UpStripOffset = scaled(kLayout.upStripOffset);
    move(scaled(kLayout.designedPosition.x), scaled(kLayout.designedPosition.y));
    // paintEvent fills the whole outline with the line colour.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // Created in layout order, which is also the Tab order; only the track
    // bars take the focus from the keyboard.
    Panel5 = place(new overlay::Panel(this, overlay::buttonFaceColour(), overlay::Panel::Bevel::None), "Panel5",
                   kLayout.panel5);
    // Made first, so the other children of Panel5 lie above it.
    Image25 = place(new overlay::PictureBox(Panel5, overlay::art::stripTile(slopeline::kStripStyle),
                                            slopeline::kStripStyle.size.height()),
                    "Image25", kLayout.image25);

    Panel1 = place(new overlay::Panel(Panel5), "Panel1", kLayout.panel1);
    makeStrip(Panel1, kLayout.strip);

    Panel4 = place(new overlay::Panel(Panel5), "Panel4", kLayout.panel4);
    SpeedButton1 = place(new overlay::SpeedButton(Panel4, QStringLiteral("Up")), "SpeedButton1", kLayout.speedButton1);
    SpeedButton2
        = place(new overlay::SpeedButton(Panel4, QStringLiteral("Down")), "SpeedButton2", kLayout.speedButton2);
    SpeedButton3
        = place(new overlay::SpeedButton(Panel4, QStringLiteral("Line 1")), "SpeedButton3", kLayout.speedButton3);

    TrackBar1 = makeTrackBar(Panel5, "TrackBar1");
    TrackBar2 = makeTrackBar(Panel5, "TrackBar2");
    TrackBar2->hide();

    // "Up" and "Down": one of them is always down. A click on the one that is
    // already down leaves it down and still runs its handler.
    auto *direction = new QButtonGroup(this);
    direction->setExclusive(true);
    for (overlay::SpeedButton *b : {SpeedButton1, SpeedButton2}) {
        b->setCheckable(true);
        direction->addButton(b);
    }
    SpeedButton2->setChecked(true);

    connect(SpeedButton1, &QAbstractButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton2, &QAbstractButton::clicked, this, &TForm1::SpeedButton2Click);
    connect(SpeedButton3, &QAbstractButton::clicked, this, &TForm1::SpeedButton3Click);
    // Every scroll report rebuilds, also one that left the position as it was.
    connect(TrackBar1, &overlay::TrackBar::reported, this, &TForm1::TrackBar1Change);
    connect(TrackBar2, &overlay::TrackBar::reported, this, &TForm1::TrackBar2Change);

    attachDragSource(Image25);

    overlay::runCreationHandler([this] { FormCreate(); });
}

void TForm1::FormCreate()
{
    moveTop(overlay::scaled(kLayout.downWindowTop));
    TrackBar1Change();
}

void TForm1::buildOutline(slopeline::SlopeDirection direction, int position)
{
    // The designed width: the window system may have made the window wider
    // to whole pixels of its own.
    const auto vertices = slopeline::slopePolygon(direction, position, WeightStep,
                                                  overlay::scaled(kLayout.clientSize.width), overlay::uiScale());
    setOutline(overlay::regionFromPolygon(vertices));
    Q_EMIT outlineBuilt();
}

void TForm1::TrackBar1Change()
{
    SlopeMode = 1;
    buildOutline(slopeline::SlopeDirection::Down, TrackBar1->value());
}

void TForm1::TrackBar2Change()
{
    SlopeMode = 2;
    buildOutline(slopeline::SlopeDirection::Up, TrackBar2->value());
}

void TForm1::pointAt(const overlay::SpeedButton *button)
{
    const overlay::Point on = overlay::scaled(kLayout.pointerOnSpeedButton);
    const overlay::Point target{x() + Panel5->x() + Panel4->x() + button->x() + on.x,
                                y() + Panel5->y() + Panel4->y() + button->y() + on.y};
    placePointerOrReport(target);
}

// Both switches work on the hidden window, so the strip never shows at a
// place it does not end up at.
void TForm1::SpeedButton2Click()
{
    hide();
    Panel5->move(Panel5->x(), overlay::scaled(kLayout.panel5.y));
    TrackBar1->show();
    TrackBar2->hide();
    TrackBar1Change();
    moveTop(overlay::scaled(kLayout.downWindowTop));
    showAgain();
    pointAt(SpeedButton2);
}

void TForm1::SpeedButton1Click()
{
    hide();
    Panel5->move(Panel5->x(), UpStripOffset);
    TrackBar1->hide();
    TrackBar2->show();
    TrackBar2Change();
    moveTop(overlay::scaled(kLayout.upWindowTop));
    showAgain();
    pointAt(SpeedButton1);
}

void TForm1::SpeedButton3Click()
{
    const WeightCycleStep &step = kWeightCycle[WeightCycleState];
    WeightStep = step.weightStep;
    SpeedButton3->setText(QLatin1String(step.caption));
    WeightCycleState = step.nextState;

    if (SpeedButton2->isChecked())
        TrackBar1Change();
    else
        TrackBar2Change();
}

void TForm1::rebuildOutlineAfterToggle()
{
    if (SlopeMode == 1)
        TrackBar1Change();
    else
        TrackBar2Change();
}

void TForm1::setLineColour(QColor colour)
{
    m_lineColour = colour;
    update();
}

void TForm1::showEvent(QShowEvent *event)
{
    StripForm::showEvent(event);
    // The control that is to get the keyboard focus when the window becomes
    // active: the first one in Tab order, which is the visible track bar. A
    // mode switch hides and shows the window within one event, and the window
    // system hands the focus straight back without Qt seeing the window
    // deactivated, so Qt's own activation step cannot be relied on for this.
    if (!focusWidget())
        focusNextPrevChild(true);
}

void TForm1::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Only inside the outline: on Wayland the mask is just the input region
    // (whole logical pixels, at a scale above 1 larger than the outline), and
    // the rest of the translucent window must stay clear.
    painter.setClipRegion(event->region() & outline());
    painter.fillRect(event->rect(), m_lineColour);
}
