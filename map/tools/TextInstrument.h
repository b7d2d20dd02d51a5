#pragma once
// Placing a text (iText). A left press on a text opens the text dialog on
// it; elsewhere it starts a new text from the map's default text record with
// an empty string at the press, and opens the dialog on that. The new text
// enters the list only when the dialog gives it a text (a text without one is
// never posted); its first post then records the creation and
// OnAfterCreateObject follows the dialog.
#include "map/tools/Instrument.h"

class TTextInstrument : public TMapInstrument {
public:
    using TMapInstrument::TMapInstrument;

    void MouseDown(TMouseButton button, TShiftState shift) override;

private:
    void ShowDialog();
};
