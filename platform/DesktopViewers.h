#pragma once
// Which files the desktop has a viewer for, as the desktop itself looks it up
// (its registered applications and the user's choices among them).
#include <QString>

namespace platform {

// True when an application is registered for files of `mimeType`.
bool desktopHasViewerFor(const QString& mimeType);

} // namespace platform
