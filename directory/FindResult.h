#pragma once
// The organisation of the current result list with a given id.
#include "directory/Base.h"

// The listed organisation `id`, or nullptr when the list does not hold it.
inline TMain* FindResult(TBase& base, int id)
{
    for (const TResultPtr& r : base.Results)
        if (r && r->Main->Id == id)
            return r->Main.get();
    return nullptr;
}
