#pragma once
// Placing a note (iZametka). A left press on a note selects it and opens the
// note dialog on it. Elsewhere a note with the first icon of the library last
// used for a note (or of the first library) is placed at the press and the
// dialog opens on it: "Запись" keeps it, fires OnAfterCreateObject, records
// its creation and remembers its library; "Отмена" takes it out again.
#include "map/tools/PlaceInstrument.h"

#include <QString>

class TNoteInstrument : public TPlaceInstrument {
public:
    explicit TNoteInstrument(TGeovant& map) : TPlaceInstrument(map, cZametka) {}

    void MouseDown(TMouseButton button, TShiftState shift) override;

    // The icon library of the last note kept, for the next one.
    const QString& LastLibrary() const { return FLastLibrary; }

private:
    // The dialog's answer: 1 recorded, 2 cancelled; without a dialog the
    // note stands as placed. MapGone when the map went meanwhile.
    static constexpr int MapGone = -1;
    int ShowDialog();
    // The library and icon a new note starts with.
    void ChooseIcon(TZYBMapZametka& note);
    void Refresh();

    QString FLastLibrary;
};
