#pragma once
// The updater program: the command-line modes when asked for, otherwise the
// window in the tray, run as one copy per user.
int RunUpdater(int argc, char** argv);
