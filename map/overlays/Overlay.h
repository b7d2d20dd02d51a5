#pragma once
// What the map control draws over its back buffer: a list of overlays, each
// drawing on the composed window picture, in a fixed order (MakeOverlays).
#include <memory>
#include <vector>

class QImage;
class TGeovant;

class TMapOverlay {
public:
    explicit TMapOverlay(TGeovant& map) : Map(map) {}
    virtual ~TMapOverlay() = default;
    TMapOverlay(const TMapOverlay&) = delete;
    TMapOverlay& operator=(const TMapOverlay&) = delete;

    virtual void Paint(QImage& screen) = 0;

protected:
    TGeovant& Map;
};

using TOverlayList = std::vector<std::unique_ptr<TMapOverlay>>;

// The overlays of a map in the order they are drawn.
TOverlayList MakeOverlays(TGeovant& map);
