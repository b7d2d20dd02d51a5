#pragma once
// The balloon over a clicked map object: what the object is, its address, its
// floors and its settlement. One balloon at a time, for the current city; the
// map handlers hide it on every press, release, wheel turn and view move.
#include "ui/balloon/ZApiBalloon.h"

#include <memory>

class TGeovant;
class TTown;
class QWidget;

class TObjectInfoBalloon {
public:
    // The balloons are tooltips of `owner`'s window.
    explicit TObjectInfoBalloon(QWidget& owner);

    // The balloon of the object in the map's edit buffer, its stem at (x, y),
    // pixels of the map; an object without a street gets none. The colour is
    // the city's balloon colour.
    void ShowObjectInfo(int x, int y, TGeovant& map, const TTown& town);
    // Hides the balloon when it shows.
    void HideBalloon();
    // The balloon shown last; null before the first.
    TzAPIBalloon* Balloon() const { return FBalloon.get(); }

private:
    QWidget& FOwner;
    std::unique_ptr<TzAPIBalloon> FBalloon;
};
