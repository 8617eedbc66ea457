#pragma once

// The start of a benchmark that runs a tool window in its own process: a
// private Xvfb, and the tools' own environment pointed at it.

#include "xharness.h"

#include <memory>

namespace bench {

// Starts a private Xvfb and points DISPLAY at it, with the tools' own
// environment (device pixels, the xcb platform). Must run before the
// QApplication exists; returns null (after saying why) on failure.
std::unique_ptr<e2e::XServer> startOwnServer(const char *name);

} // namespace bench
