#pragma once

#include "controls.h"
#include "slopelinelayout.h"
#include "slopeoutline.h"
#include "stripform.h"

// The slopeline window: a striped strip and one straight line that leaves it
// sloping down or up to the right, in three weights. The line is the window's
// own background, seen through the band of the window's outline.
class TForm1 : public overlay::StripForm
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

    void FormCreate();
    void TrackBar1Change();   // builds the down outline
    void TrackBar2Change();   // builds the up outline
    void SpeedButton1Click(); // "Up"
    void SpeedButton2Click(); // "Down"
    void SpeedButton3Click(); // line weight

    // The line's colour, which is the window's background.
    QColor lineColour() const { return m_lineColour; }

    overlay::Panel *Panel5;
    overlay::PictureBox *Image25;
    overlay::Panel *Panel1;
    overlay::Panel *Panel4;
    overlay::SpeedButton *SpeedButton1;
    overlay::SpeedButton *SpeedButton2;
    overlay::SpeedButton *SpeedButton3;
    overlay::TrackBar *TrackBar1;
    overlay::TrackBar *TrackBar2;

Q_SIGNALS:
    // After every outline build, once the new outline is set on the window.
    void outlineBuilt();

protected:
    void rebuildOutlineAfterToggle() override;
    void setLineColour(QColor colour) override;
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void buildOutline(slopeline::SlopeDirection direction, int position);
    void pointAt(const overlay::SpeedButton *button);

    QColor m_lineColour;
};

extern TForm1 *Form1;

// Program-wide state beside the window, with fixed start values.
extern int SlopeMode;        // 1 after a down build, 2 after an up build; 0 before the first
extern int WeightStep;       // 0, 1 or 2, added to the line's thickness
extern int WeightCycleState; // place in the weight cycle; always equal to WeightStep
extern int UpStripOffset;    // Panel5's top in up mode; only the scale changes it
