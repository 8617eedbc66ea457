#pragma once

// The behaviours every tool shares, checked in one session per desktop:
// - under each window manager: first placement, the outline (both shape
//   kinds), a click passing through a see-through pixel, a nudge, a drag,
//   the stay-on-top switch against an ordinary window clicked to the front,
//   and a close request. What each manager's policy changes comes from its
//   entry in the table of window managers.
// - on two monitors of different sizes side by side: first placement on the
//   whole desktop, drags and nudges across the border between the monitors,
//   and a nudge whose pointer target lies where no monitor is.
// - with no session bus at all.

#include "session.h"

#include <QPoint>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QtGui/qrgb.h>

namespace e2e {

// What those checks need to know of one tool; points are window-relative.
struct SharedRowFacts {
    QString program;
    QPoint firstPlace; // where the program puts the window at its first showing
    // The same on 1024 x 768 with 800 x 600 to its right.
    QPoint firstPlaceOnTwoMonitors;
    QSize size;
    QRegion outline; // at start
    QPoint onLine;   // a pixel of the line, drawn in lineColour
    QRgb lineColour = 0;
    QPoint seeThrough; // a pixel outside the outline
    QPoint nudgeUp;    // the up-nudge button
    // Where the pointer is after an up nudge, relative to the window moved.
    QPoint pointerAfterNudgeUp;
    QPoint dragFrom; // a pixel of the strip that drags the window
    QPoint stayOnTop;
    QPoint close; // the close button
};

// Runs the checks under the window manager named in the data column
// windowManager (see addEachWindowManagerRows). Reports through Qt Test:
// the caller returns at once after it.
void runSharedRows(const SharedRowFacts &facts);

// Runs the program as on a machine with no session bus (a bare X session,
// ssh -X): it shows, draws, nudges and switches stay-on-top as ever, and
// its close button ends it with exit code 0, also in a build whose leak
// check runs at exit.
void runWithoutSessionBus(const SharedRowFacts &facts);

// The window, pixel for pixel and shape for shape, at the desktop DPI of the
// int data columns xftDpi (the resource) and xsettingsDpi (XSETTINGS; 0 for
// none), with the environment entry of the QString column pin ("NAME=value",
// or empty), is what it is at 96: the scale is 1 there.
void runDesktopDpiRow(const SharedRowFacts &facts);
void addDesktopDpiRows();

// At DPI 192 (scale 2) on kDoubledScreen, set as the int data columns
// xftDpi (the resource) and xsettingsDpi (XSETTINGS; 0 for none) of
// addDoubledRows say: the window at its place and size, its shape, its
// line drawn, the strip k times larger in whole blocks of its 96-DPI
// pixels, a nudge of one device pixel with the pointer on the button, and
// close. `at192` holds the facts at scale 2 (from the layout, doubled where
// the layout scales); `strip` is the strip's rectangle at 96 DPI.
inline constexpr int kDoubledDpi = 192;
inline constexpr QSize kDoubledScreen{2048, 1536}; // 1024 x 768 at 200 %
// A session on that screen at that DPI, as Xft.dpi.
SessionOptions doubledSession();
void addDoubledRows();
void runDoubledRow(const SharedRowFacts &at96, const SharedRowFacts &at192, const QRect &strip);

// Where `picture` is `original` with every pixel a k x k block: empty, or
// what differs.
QString blockMismatch(const QImage &original, const QImage &picture, int k);
// Every k-th pixel of a picture from its top-left: the 1x picture of one
// drawn in k x k blocks.
QImage everyKthPixel(const QImage &picture, int k);

// Runs the two-monitor checks, with or without openbox as the bool data
// column windowManager says (see addWindowManagerRows).
void runTwoMonitorRows(const SharedRowFacts &facts);

} // namespace e2e
