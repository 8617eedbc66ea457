#pragma once

// The colours the tools share: line colours, swatches, the strip's stripes
// and glyphs, and the classic control faces.

#include <QtGui/qrgb.h>

namespace overlay::colour {

inline constexpr QRgb navy = 0xff000080;
inline constexpr QRgb yellow = 0xffffff00;
inline constexpr QRgb blue = 0xff0000ff;
inline constexpr QRgb lightBlue = 0xff0080ff;
inline constexpr QRgb red = 0xffff0000;
inline constexpr QRgb grey = 0xff808080; // also the controls' shadow and disabled text
inline constexpr QRgb silver = 0xffc0c0c0;
inline constexpr QRgb white = 0xffffffff; // the controls' highlight
inline constexpr QRgb black = 0xff000000; // the controls' dark shadow
inline constexpr QRgb light = 0xffe3e3e3; // the controls' inner highlight

} // namespace overlay::colour
