#pragma once
// The measurement while the measure instrument is current, from two points
// on: the polyline drawn black and wide, then in the measure colour with the
// last segment yellow; with ShowMeasure either the measure text along the last
// segment (kept upright and on the visible part of it) or, with
// zybMeasureHint, a tag with the distance from the start at every point.
#include "map/overlays/Overlay.h"

#include <QString>

class QPainter;

class TMeasureOverlay : public TMapOverlay {
public:
    using TMapOverlay::TMapOverlay;
    void Paint(QImage& screen) override { DrawMeasure(screen); }

    // The tag's text for a distance from the first point, in map units:
    // "#0.00 km." from 1000 on, else "#0 m.".
    static QString TagText(double distance);

private:
    void DrawMeasure(QImage& screen);
    void DrawText(QPainter& p, const QString& text);
    void DrawTags(QPainter& p);
};
