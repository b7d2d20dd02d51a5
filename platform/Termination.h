#pragma once
// SIGTERM, the way the updater (and the desktop's log-out) asks a program to end.
// It must end the program from wherever it waits: a message box, a request or any
// other nested event loop would otherwise keep it alive until SIGKILL.
namespace platform {

// From now on SIGTERM makes every running event loop return, nested ones
// included, and every loop started afterwards return at once. The program
// then does what its normal close does (see termRequested).
void endEventLoopsOnTerm();

// True once SIGTERM came: the entry closes its window itself, so that the
// settings are written after every nested step has unwound.
bool termRequested();

// Makes every running event loop return, nested ones included, and every loop
// started afterwards return at once, as SIGTERM does: the program's own end
// (its main window closed) from wherever it waits. Nothing while no loop runs.
void endEventLoops();

} // namespace platform
