#pragma once
// Readable load-list entries in test failure messages.
#include "directory/Startup.h"

#include <ostream>

inline void PrintTo(const TLoadTowns& e, std::ostream* os)
{
    *os << e.Name.toStdString() << (e.Active ? " active" : "") << (e.Closable ? " closable" : "");
}
