#pragma once
// Stand-ins for the programs around the updater: the external installer (a shell
// script that records what it was given) and a main program that can be ended and
// started again (a copy of the stand_in_program binary).
#include <QString>
#include <QStringList>

#include <functional>

// Writes "<folder>/installer": it writes its arguments, one a line, to
// "<folder>/installer.args", copies the install list it got to
// "<folder>/installer.list" and exits with `exitCode`.
bool writeStandInInstaller(const QString& folder, int exitCode = 0);
QStringList standInInstallerArguments(const QString& folder);

// Copies the stand-in program binary to `target` (executable).
bool installStandInProgram(const QString& binary, const QString& target);
// The lines the stand-in program at `target` wrote: "start <pid>", "term <pid>".
QStringList standInLog(const QString& target);

// Runs the event loop until `done` holds or `ms` passed; returns `done()`.
bool waitUntil(const std::function<bool()>& done, int ms = 5000);
