#pragma once
// What the text and note tools share: a left press with editing on opens the
// tool's dialog either on the object of the tool's kind that lies topmost
// under the press, taken into the edit buffer, or on a new one placed there.
#include "map/tools/Instrument.h"
#include "map/MapObject.h"

#include <QtGlobal>

#include <functional>

class TPlaceInstrument : public TMapInstrument {
public:
    TPlaceInstrument(TGeovant& map, quint8 kind) : TMapInstrument(map), FKind(kind) {}

protected:
    enum class TPressTarget { Nothing, Existing, New };
    // What the press is for: nothing for another button, with editing off or
    // when the map went meanwhile; an object of the kind under it (now in the
    // edit buffer); or a new one.
    TPressTarget Target(TMouseButton button);
    // Runs a dialog the program bound; false when the map went meanwhile.
    // The dialog took the release of the press.
    bool RunDialog(const std::function<void()>& dialog);

private:
    quint8 FKind;
};
