#pragma once
// What the window system of the program's display does for its windows.

namespace platform {

// Whether a window manager places, frames and maximises the windows: on X11,
// one that announces itself on the root window as desktops' window managers
// do; every other platform does it itself (the offscreen one for tests too).
bool windowManagerRunning();

} // namespace platform
