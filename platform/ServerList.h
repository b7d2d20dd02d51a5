#pragma once
// The server addresses the programs are built with: a build setting of entries
// separated by ";", which the environment variable of the same name replaces
// when it is set, so that a sample or test server can stand in at run time.
#include <QStringList>

namespace platform {

// The entries of `variable` (else of `built`), trimmed, at least `count` of them
// (missing ones empty).
QStringList serverList(const char* variable, const char* built, int count);

} // namespace platform
