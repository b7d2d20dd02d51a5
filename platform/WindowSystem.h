#pragma once
// What the window system of the program's display does for its windows.
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>
#include <sys/types.h>
#include <vector>

namespace platform {

// Whether a window manager places, frames and maximises the windows: on X11,
// one that announces itself on the root window as desktops' window managers
// do; every other platform does it itself (the offscreen one for tests too).
bool windowManagerRunning();

// The frame of the window that has the keyboard, whichever program's it is,
// in this program's coordinates; none when no window has it or the window
// system does not tell.
std::optional<QRect> keyboardWindowFrame();

// Where a window whose frame is `frame` goes in `area` so as to keep clear of
// the pointer at `pointer` and, as far as it can, of `busy` (the window the
// user is working in): a corner of `area` that does not hold the pointer and
// covers the least of `busy`; of those, bottom right before top right, bottom
// left and top left.
QPoint cornerAside(const QRect& area, const QSize& frame, const QPoint& pointer, const std::optional<QRect>& busy);

// Brings the main window of the program running as `pids` forward, raised
// and with the keyboard, as a task bar does. False when none of them shows a
// window this program can reach.
bool bringForward(const std::vector<pid_t>& pids);

} // namespace platform
