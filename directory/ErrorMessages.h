#pragma once
// The numbered diagnostic messages of city opening and switching. A failing step
// reports its number through ShowErrorMessage; the message is shown only while
// ShowDiagnostics is on, except entry 14 (the city's icon library), which is
// always shown. Otherwise the step is skipped silently. Every report is written
// to the log (category mirvtl.directory), shown or not.
#include "platform/Dialogs.h"
#include "platform/Error.h"

#include <QString>

#include <utility>

inline constexpr int ErrorMessageCount = 41;

// Cleared at start; switched on by MIRVTL_DIAGNOSTICS=1.
extern bool ShowDiagnostics;

// Is the variable MIRVTL_DIAGNOSTICS set to "1"?
bool DiagnosticsRequested();

// Entry `index` of the table; empty outside 0..40.
QString ErrorMessages(int index);
// The icon the table gives the entry.
platform::MessageIcon ErrorMessageIcon(int index);

// Shows entry `index` with its own icon, or with `icon` where the caller decides
// (entry 3 is an error when switching cities, information when opening).
void ShowErrorMessage(int index);
void ShowErrorMessage(int index, platform::MessageIcon icon);
// The same, with what went wrong for the log.
void ShowErrorMessage(int index, platform::MessageIcon icon, const QString& detail);
// A step without a number of its own failed: only the log hears of it.
void LogStepFailure(const char* step, const QString& detail);

// Runs one guarded step of city opening, switching or start-up. A failure of
// the project's own kind (platform::Error) ends the step: what was caught goes
// to the log, then diagnostic `diagnostic` is reported. Anything else is a
// fault of the program and goes on. True when the step ran through.
template <class F>
bool RunStep(int diagnostic, platform::MessageIcon icon, F&& step)
{
    try {
        std::forward<F>(step)();
        return true;
    } catch (const platform::Error& e) {
        ShowErrorMessage(diagnostic, icon, QString::fromUtf8(e.what()));
        return false;
    }
}

template <class F>
bool RunStep(int diagnostic, F&& step)
{
    return RunStep(diagnostic, ErrorMessageIcon(diagnostic), std::forward<F>(step));
}

// A step whose failure shows nothing: it is only logged, under the name `step`.
template <class F>
bool RunStep(const char* step, F&& run)
{
    try {
        std::forward<F>(run)();
        return true;
    } catch (const platform::Error& e) {
        LogStepFailure(step, QString::fromUtf8(e.what()));
        return false;
    }
}
