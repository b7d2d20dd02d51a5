#pragma once
// Placing a text (iText). A left press on a text opens the text dialog on
// it; elsewhere it starts a new text from the map's default text record with
// an empty string at the press, and opens the dialog on that. The new text
// enters the list only when the dialog gives it a text (a text without one is
// never posted); its first post then records the creation and
// OnAfterCreateObject follows the dialog. The map shows what the dialog posted.
#include "map/tools/PlaceInstrument.h"

class TTextInstrument : public TPlaceInstrument {
public:
    explicit TTextInstrument(TGeovant& map) : TPlaceInstrument(map, cText) {}

    void MouseDown(TMouseButton button, TShiftState shift) override;

private:
    // False when the map went meanwhile.
    bool ShowDialog();
};
