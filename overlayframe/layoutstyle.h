#pragma once

class QStyle;

namespace overlay {

// The style of the tools' scroll bars and track bars: the application's
// style, sized as the layout was drawn for 96 DPI whatever DPI the desktop
// sets. Qt's own styles size arrows, grooves and handles from the desktop's
// DPI (Xft.dpi, XSETTINGS), which would change the controls' shape and what
// a click hits while the layout around them stays in device pixels. One for
// the process.
QStyle *layoutStyle();

} // namespace overlay
