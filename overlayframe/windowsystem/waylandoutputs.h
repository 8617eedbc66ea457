#pragma once

#include <vector>

// What a Wayland session's outputs say before Qt connects: Qt's scaling must
// be chosen before the application exists, and only the compositor knows
// the outputs' scales.
namespace overlay::ws {

// The whole scale of each output (2 on a 200 % screen), in the order the
// compositor announced them, which is the order Qt lists its screens in.
// Empty when no Wayland display can be reached (WAYLAND_DISPLAY unset or
// refused).
std::vector<int> waylandOutputScales();

} // namespace overlay::ws
