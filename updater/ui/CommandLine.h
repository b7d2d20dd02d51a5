#pragma once
// The updater's command-line modes (--check, --install-all, --install ROWS), kept
// for scripts and tests beside the window.
#include <QString>

// Does the command line ask for one of them?
bool WantsCommandLine(int argc, char** argv);
// Runs it in an application of its own; the process's exit code.
int RunCommandLine(int argc, char** argv, const QString& ProgramName);
