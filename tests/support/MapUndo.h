#pragma once
// Gives back what one undo record of a map control took (the control only
// records them): the objects of the record are matched against the list by
// index and id, and a record whose objects are no longer where it says is
// refused, so that it is never applied to another object. The index, counts
// and extent are rebuilt afterwards.
#include "map/control/Geovant.h"

// Applies the newest record and drops it; false when there is none or it
// does not match the list (it is dropped all the same).
bool UndoLast(TGeovant& map);
bool ApplyUndo(TGeovant& map, const TOperationUndo& record);
