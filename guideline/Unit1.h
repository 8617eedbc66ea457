#pragma once

#include "controls.h"
#include "guidelinelayout.h"
#include "stripform.h"

// The guideline window: a striped strip and one horizontal line 624 pixels
// long in three weights.
class TForm1 : public overlay::StripForm
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

    void FormCreate();
    void SpeedButton3Click();

    overlay::PictureBox *Image25;
    overlay::Panel *Panel1;
    overlay::SpeedButton *SpeedButton3;
    overlay::Panel *Panel13;

protected:
    void rebuildOutlineAfterToggle() override;
    void setLineColour(QColor colour) override;
};

extern TForm1 *Form1;
