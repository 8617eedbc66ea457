#pragma once

#include <QLoggingCategory>

// Diagnostics a user can switch on for a problem report; all off by default.
//   QT_LOGGING_RULES="overlay.*=true" <tool>
namespace overlay {

// The platform chosen at start-up and why, and the display it opens.
Q_DECLARE_LOGGING_CATEGORY(lcStartup)
// The window-system backend, the window manager found, shapes, stacking,
// drags, pointer placements and destroys from outside.
Q_DECLARE_LOGGING_CATEGORY(lcWindowSystem)
// What is done for a compositor's sake: under mutter on Xwayland, each shape
// refresh before a repaint and how long mutter took to answer it.
Q_DECLARE_LOGGING_CATEGORY(lcCompositor)
// What the range ruler's value boxes read, refuse and show, with the
// regional settings they use.
Q_DECLARE_LOGGING_CATEGORY(lcValueBox)

} // namespace overlay
