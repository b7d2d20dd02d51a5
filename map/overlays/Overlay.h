#pragma once
// What the map control draws over its back buffer: a list of overlays, each
// drawing on the composed window picture, in a fixed order (MakeOverlays).
// An overlay draws from the state of the map and of its instruments and keeps
// nothing between paints.
#include <QPointF>

#include <memory>
#include <vector>

class QImage;
class TGeovant;
struct TSinglePoint;

class TMapOverlay {
public:
    explicit TMapOverlay(TGeovant& map) : Map(map) {}
    virtual ~TMapOverlay() = default;
    TMapOverlay(const TMapOverlay&) = delete;
    TMapOverlay& operator=(const TMapOverlay&) = delete;

    virtual void Paint(QImage& screen) = 0;

protected:
    // A map point in pixels of the window; points very far off are held at
    // a distance the painter still draws correctly.
    QPointF WindowPoint(TSinglePoint p) const;

    TGeovant& Map;
};

using TOverlayList = std::vector<std::unique_ptr<TMapOverlay>>;

// The overlays of a map in the order they are drawn.
TOverlayList MakeOverlays(TGeovant& map);
