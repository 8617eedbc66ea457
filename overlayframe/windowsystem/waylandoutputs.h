#pragma once

#include "outputscale.h"

#include <vector>

// What a Wayland session's outputs say before Qt connects: Qt's scaling must
// be chosen before the application exists, and only the compositor knows
// the outputs' scales.
namespace overlay::ws {

struct WaylandOutputs {
    // In the order the compositor announced them, which is the order Qt
    // lists its screens in.
    std::vector<OutputFacts> outputs;
    // Whether the compositor offers clients fractional scales
    // (wp_fractional_scale_manager_v1).
    bool fractionalOffered = false;
};

// Empty when no Wayland display can be reached (WAYLAND_DISPLAY unset or
// refused).
WaylandOutputs waylandOutputs();

} // namespace overlay::ws
