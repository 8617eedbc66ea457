#pragma once

#include "geometry.h"
#include "outputscale.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>
#include <vector>

// The whole-number scale k of everything a person reads or clicks: the
// strip, panels, bevels, glyphs, swatches, value boxes, scroll bars and the
// track bar are drawn k times larger, each pixel of their 1x picture a k x k
// block. What must stay exact (the row a line lies on, its weight, the nudge
// step, the rows a ruler counts) stays in device pixels. Qt's own scaling
// stays off: it would scale the window's outline rectangle by rectangle and
// put one-pixel lines on even rows only.
namespace overlay {

// What the user asked of Qt's scaling, as Qt reads it: QT_SCALE_FACTOR
// multiplies every screen's factor, QT_SCREEN_SCALE_FACTORS gives a screen's
// factor in place of the one its DPI gives ("2", "2;1" by screen index, or
// "HDMI-1=2;DP-1=1" by name), and QT_ENABLE_HIGHDPI_SCALING=0 leaves the
// desktop's DPI out.
struct ScaleRequest {
    double factor = 1.0;       // QT_SCALE_FACTOR
    QString screenFactors;     // QT_SCREEN_SCALE_FACTORS
    bool followDesktop = true; // QT_ENABLE_HIGHDPI_SCALING is not 0
};

// Read from the environment; start-up reads it before it switches Qt's own
// scaling off (see prepareEnvironment) and keeps it for readUiScale.
ScaleRequest scaleRequestFromProcess();
void keepScaleRequest(const ScaleRequest &request);
ScaleRequest keptScaleRequest();

// The scale for a desktop of `dpi` (96 is 100 %) and a user's factor:
// dpi / 96 x factor to the nearest whole number, halves up (1.25 gives 1,
// 1.5 gives 2), at least 1 and at most kMaxUiScale.
inline constexpr int kMaxUiScale = 8;
int scaleFor(double dpi, double userFactor);

// A screen's factor in a QT_SCREEN_SCALE_FACTORS value, by name or else by
// its index among the screens; none when the value names no factor for it.
std::optional<double> screenFactorFor(const QString &screenFactors, const QString &screenName, int screenIndex);

// On Wayland the compositor gives each output a scale (2 at 200 %, 1.5 at
// 150 % where it offers fractional scales) and places and measures windows
// in logical pixels of that many device pixels. Qt is then told to work in
// device pixels, as it does on X11, so that a line can lie on any device
// row: its factor for each screen is the inverse of the output's scale. This
// is the value for QT_SCALE_FACTOR (one scale for all outputs) or
// QT_SCREEN_SCALE_FACTORS (by screen index, when they differ); empty when
// every output is at 1.
struct QtFactors {
    const char *variable = nullptr;
    QByteArray value;
};
QtFactors qtFactorsForOutputScales(const std::vector<OutputScale> &scales);
// The same for outputs known by name (as Qt names its screens): by name in
// QT_SCREEN_SCALE_FACTORS when they differ.
struct NamedOutputScale {
    QString name;
    OutputScale scale;
};
QtFactors qtFactorsForNamedScales(const std::vector<NamedOutputScale> &scales);
// Start-up keeps the outputs' scales for readUiScale and the window system,
// in Qt's order of screens, or by name.
void keepOutputScales(std::vector<OutputScale> scales);
void keepOutputScales(std::vector<NamedOutputScale> scales);
// The compositor's scale on a screen of QGuiApplication::screens(), by its
// name where the scales were kept by name, else by its index: the output's
// scale on Wayland once Qt works in device pixels there, else 1.
OutputScale devicePixelsPerLogical(int screenIndex, const QString &screenName);

// What a screen's scale is worked out from, as the platform gives it.
struct ScreenScaleFacts {
    bool x11 = true;          // else Wayland
    double logicalDpi = 96.0; // X11: the desktop's DPI for the screen
    double outputScale = 1;   // Wayland: the output's scale (1.5 at 150 %)
    QString name;             // for QT_SCREEN_SCALE_FACTORS by name
    int index = 0;            // for QT_SCREEN_SCALE_FACTORS by index
};

// The scale of a screen with a user's request, as Qt combines them: the
// desktop's share (on X11 the logical DPI over 96, on Wayland the output's
// scale; none when the request leaves the desktop out), times
// QT_SCALE_FACTOR. A QT_SCREEN_SCALE_FACTORS factor for the screen takes the
// place of the DPI's share on X11, and multiplies the output's scale on
// Wayland, where Qt applies it on top of the compositor's.
int scaleForScreen(const ScaleRequest &request, const ScreenScaleFacts &screen);

// Works out the scale once the application exists and makes it the
// process's scale. On X11: the primary screen's logical DPI (with Qt's
// scaling off: XSETTINGS Xft/DPI, else Xft.dpi, else 96) over 96, with the
// kept request. On Wayland: the primary output's scale, with the kept
// request. Elsewhere 1.
int readUiScale();

// The process's scale: 1 until readUiScale has run.
int uiScale();
void setUiScale(int k);

// Layout figures at the process's scale.
inline int scaled(int v)
{
    return v * uiScale();
}
inline Box scaled(const Box &b)
{
    const int k = uiScale();
    return {b.x * k, b.y * k, b.w * k, b.h * k};
}
inline Size scaled(Size s)
{
    return {s.width * uiScale(), s.height * uiScale()};
}
inline Point scaled(Point p)
{
    return {p.x * uiScale(), p.y * uiScale()};
}

// The picture with every pixel made a k x k block: no smoothing, no new
// colours.
QImage blockScaled(const QImage &picture, int k);

} // namespace overlay
