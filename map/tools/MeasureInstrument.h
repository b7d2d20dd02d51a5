#pragma once
// Measuring a distance (iMeasure) over the map's measure points. The first
// left press sets two points, each further press fixes the moving end and
// starts a new segment; the end follows the pointer after a press of either
// button. A right press (with the right-button rule) or a double click (with
// the double-click rule) clears the measurement, a key takes back the last
// fixed point, and choosing another instrument drops the points. Every change
// sends the lengths to OnMeasure, which may replace the text the measure
// overlay writes along the last segment.
#include "map/tools/Instrument.h"

#include <QString>

class TMeasureInstrument : public TMapInstrument {
public:
    using TMapInstrument::TMapInstrument;

    void MouseDown(TMouseButton button, TShiftState shift) override;
    bool TakesMovesAfter(TMouseButton) const override { return true; }
    void MouseMove(TShiftState shift) override;
    bool DoubleClick() override;
    void KeyDown(int key, TShiftState shift) override;
    void Reset() override;

    // The whole length and the last segment's in metres, and the measure
    // text ("L= " and the last segment, "#0.0 m."); OnMeasure may replace the text.
    void DoMeasure();
    const QString& MeasureText() const { return FMeasureText; }
    bool Drawing() const { return FDrawing; }

private:
    void Clear();

    bool FDrawing = false;
    QString FMeasureText;
};
