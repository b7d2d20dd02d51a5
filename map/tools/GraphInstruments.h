#pragma once
// The graph instruments: iGraphVertex adds, picks and drags the vertices of
// the map's graph; iGraphEdge draws edges point by point, picks them and
// drags their points. Edge ends snap to the vertices under them. A right
// press on a vertex, an edge or one of its points opens the matching graph
// menu.
#include "map/tools/Instrument.h"

#include <QPoint>

class TGraphVertexInstrument : public TMapInstrument {
public:
    using TMapInstrument::TMapInstrument;
    void MouseDown(TMouseButton button, TShiftState shift) override;
    void MouseMove(TShiftState shift) override;
    void MouseUp(TMouseButton button, TShiftState shift, bool inWorkArea) override;
    void Reset() override;

private:
    bool FDragging = false;
    bool FMoved = false;
    QPoint FPressPixel;
    QPoint FLastPixel;
};

class TGraphEdgeInstrument : public TMapInstrument {
public:
    using TMapInstrument::TMapInstrument;
    void MouseDown(TMouseButton button, TShiftState shift) override;
    void MouseMove(TShiftState shift) override;
    void MouseUp(TMouseButton button, TShiftState shift, bool inWorkArea) override;
    void Reset() override;
};
