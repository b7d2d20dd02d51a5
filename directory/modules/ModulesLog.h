#pragma once
// The logging category of the module update: the check, the download and the
// unpacking log what they did and why they failed here.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcModules)
