// The edit buffer: the one object being looked at or edited.
#include "map/control/Geovant.h"

void TGeovant::EditObject(int Index)
{
    BufferIndex = Index;
    const TZybMapList& objects = Objects();
    if (Index < 0 || size_t(Index) >= objects.size())
        return;
    // The record is copied; its shape, address and extra blocks stay shared
    // with the listed object until the buffer is posted.
    Buffer = objects[size_t(Index)];
    if (Buffer.HasAddress == 1 && Buffer.Address) {
        TAdres address;
        GetAddress(Buffer, address);
        BufferTown = address.Town;
        BufferStreet = address.Street;
        BufferHouse = address.House.left(12);
        BufferStreet1 = address.Street1;
        BufferHouse1 = address.House1.left(12);
    } else {
        BufferTown.clear();
        BufferStreet.clear();
        BufferHouse.clear();
        BufferStreet1.clear();
        BufferHouse1.clear();
    }
    BufferActive = true;
}
