#pragma once

class QStyle;

namespace overlay {

// The style of the tools' scroll bars and track bars: the application's
// style, sized as the layout was drawn for 96 DPI whatever DPI the desktop
// sets. Qt's own styles size arrows, grooves and handles from the desktop's
// DPI (Xft.dpi, XSETTINGS), which would change the controls' shape and what
// a click hits while the layout around them stays in device pixels. At the
// UI scale k (uiscale.h) every part of a bar is exactly k times its 1x part,
// so a press hits what the k-times picture shows. One for the process, made
// at the scale of its first use.
QStyle *layoutStyle();

// While one exists, the layout style sizes parts at 1x: for painting a
// control's 1x picture, which is then drawn k times larger.
class UnscaledLayoutStyle
{
public:
    UnscaledLayoutStyle();
    ~UnscaledLayoutStyle();
    UnscaledLayoutStyle(const UnscaledLayoutStyle &) = delete;
    UnscaledLayoutStyle &operator=(const UnscaledLayoutStyle &) = delete;
};

} // namespace overlay
