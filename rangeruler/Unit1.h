#pragma once

#include "CurrencyEdit.h"
#include "controls.h"
#include "rangerulerlayout.h"
#include "stripform.h"

// The range ruler window: top, bottom and movable middle line, with the value
// at the middle line interpolated between the Upper and Lower values.
class TForm1 : public overlay::StripForm
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

    void FormCreate();
    void FormActivate();
    void ScrollBar1Change();
    void ScrollBar2Change();
    void CurrencyEdit1Change();
    void CurrencyEdit3Change();

    overlay::PictureBox *Image25;
    overlay::Panel *Panel1;
    overlay::ScrollBar *ScrollBar1;
    overlay::Panel *Panel4;
    overlay::Panel *Panel5;
    overlay::Panel *Panel6;
    overlay::ScrollBar *ScrollBar2;
    overlay::Panel *Panel7;
    overlay::Label *Label1;
    rangeruler::CurrencyEdit *CurrencyEdit1;
    overlay::Label *Label2;
    rangeruler::CurrencyEdit *CurrencyEdit2;
    overlay::Label *Label3;
    rangeruler::CurrencyEdit *CurrencyEdit3;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void rebuildOutlineAfterToggle() override;
    void setLineColour(QColor colour) override;

private:
    void resetMiddle();
};

extern TForm1 *Form1;
