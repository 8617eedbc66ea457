#include "logging.h"

namespace overlay {

// Warnings and above only, unless QT_LOGGING_RULES says otherwise.
Q_LOGGING_CATEGORY(lcStartup, "overlay.startup", QtWarningMsg)
Q_LOGGING_CATEGORY(lcWindowSystem, "overlay.windowsystem", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCompositor, "overlay.compositor", QtWarningMsg)
Q_LOGGING_CATEGORY(lcValueBox, "overlay.valuebox", QtWarningMsg)

} // namespace overlay
