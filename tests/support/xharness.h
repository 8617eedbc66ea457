#pragma once

// The end-to-end harness, all of it: a private X server and window managers
// (xserver.h), input (xinput.h), reading the server's state (xstate.h), the
// clients on it (xclients.h) and the session fixture (session.h). Include
// the smaller headers where only one concern is needed.

#include "session.h"
#include "xclients.h"
#include "xinput.h"
#include "xserver.h"
#include "xstate.h"
