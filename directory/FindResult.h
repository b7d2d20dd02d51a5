#pragma once
// The organisation of the current result list with a given id.
#include "directory/Base.h"

// The listed organisation `id`, or nullptr when the list does not hold it.
inline TMain* FindResult(TBase& base, int id)
{
    for (const TMainPtr& m : base.Results)
        if (m && m->Id == id)
            return m.get();
    return nullptr;
}
