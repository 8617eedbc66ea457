#pragma once

// The guideline window's points that both compositor tests click and read,
// window-relative, from the program's own layout table: they cannot drift
// from the program, or from each other.

#include "guidelinelayout.h"
#include "layoutpoints.h"

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

namespace e2e::guidelinepoints {

using guideline::kLayout;

// The middle of a control on Panel1.
constexpr QPoint onPanel1(const overlay::Box &b)
{
    return centre(guideline::onWindow(b));
}

constexpr QSize kWindowSize{kLayout.clientSize.width, kLayout.clientSize.height};

constexpr QPoint kWeightButton = onPanel1(kLayout.speedButton3);
constexpr QPoint kUpButton = onPanel1(kLayout.strip.nudgeUp);
constexpr QPoint kRedSwatch = onPanel1(kLayout.strip.redSwatch);
constexpr QPoint kCloseButton = onPanel1(kLayout.strip.close);
// The glyph buttons as boxes, for reading what they show.
constexpr QRect kUpButtonRect = toQRect(guideline::onWindow(kLayout.strip.nudgeUp));
constexpr QRect kDownButtonRect = toQRect(guideline::onWindow(kLayout.strip.nudgeDown));
constexpr QRect kStayOnTopButtonRect = toQRect(guideline::onWindow(kLayout.strip.stayOnTop));
constexpr QRect kCloseButtonRect = toQRect(guideline::onWindow(kLayout.strip.close));

// The bare strip picture below Panel1: a press there drags the window.
constexpr int kPanel1Bottom = kLayout.panel1.y + kLayout.panel1.h;
constexpr QPoint kStripSurface
    = centre({kLayout.image25.x, kPanel1Bottom, kLayout.image25.w, kLayout.image25.h - kPanel1Bottom});
// Panel1's face in the gap right of and below the up nudge button: a press
// there neither works a control nor drags.
constexpr QPoint kPanelFace = kUpButtonRect.bottomRight() + QPoint(1, 1);

// The line's first column and the first column right of its end.
constexpr int kLineStart = kLayout.panel13.x;
constexpr int kLineEnd = kLayout.panel13.x + kLayout.panel13.w;
// Halfway along the line, on its top row.
constexpr QPoint kOnLine{kLineStart + kLayout.panel13.w / 2, kLayout.panel13.y};
// Inside the window, below the line and right of the strip: see-through at
// every weight.
constexpr QPoint kBelowLine = centre({kLineStart, kLayout.panel13.y + kLayout.panel13.h, kLayout.panel13.w,
                                      kLayout.clientSize.height - kLayout.panel13.y - kLayout.panel13.h});

// What the window shows and takes clicks by, the line `rows` high.
inline QRegion outlineForWeight(int rows)
{
    QRect line = toQRect(kLayout.panel13);
    line.setHeight(rows);
    return QRegion(toQRect(kLayout.image25)) | QRegion(line);
}

} // namespace e2e::guidelinepoints
