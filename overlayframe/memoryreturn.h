#pragma once

#include <QEvent>

namespace overlay {

// Hands the allocator's free pages back to the system once input has been
// quiet for a while; told of every event the application delivers, only
// input arms the wait.
void noteEventForMemoryReturn(QEvent::Type type);

} // namespace overlay
