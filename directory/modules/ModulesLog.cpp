#include "directory/modules/ModulesLog.h"

// The unpacking log is debug output: QT_LOGGING_RULES="mirvtl.modules.debug=true" shows it.
Q_LOGGING_CATEGORY(lcModules, "mirvtl.modules", QtInfoMsg)
