#pragma once
// The numbered diagnostic messages of city opening and switching. A failing step
// reports its number through ShowErrorMessage; the message is shown only while
// ShowDiagnostics is on, except entry 14 (the city's icon library), which is
// always shown. Otherwise the step is skipped silently.
#include "platform/Dialogs.h"

#include <QString>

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
