#pragma once
// How the window moves the current city's map view: bringing objects into view
// (a jump or an animated flight), making them blink, zooming with the wheel,
// the keys and the zoom buttons, the 3D switch, the zoom slider over each map,
// and the layers and the house-number font that follow the scale.
#include "map/control/MyImage.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>
#include <span>

class TForm1;
class TGeovant;
class TLineMashtab;
class TTown;
class TWorld;
struct TZYBMapBrush;
struct TZYBMapObjectMem;
struct TZYBMapPen;

// Where a map's view goes to show objects: its centre in map units and its scale.
struct TObjectsFit {
    float X = 0;
    float Y = 0;
    double Scale = 0;
};

class TMapViewController : public QObject {
public:
    TMapViewController(TForm1& window, TWorld& world);

    // Brings the objects (indexes of the map's list) into view by the city's
    // MapMove setting, inside `room` of the map (its own pixels; all of it when
    // empty); an empty list does nothing. Does not blink.
    void ViewMapObj(std::span<const int> ids, TGeovant& map, const QRect& room = {});
    // The view centre and scale that show the objects of the city's map inside
    // `room` (as above): their box centred there at `scale`, or for a negative
    // scale at the one at which it fills the room, at most ScaleFind. Worked
    // out on the city's hidden fly map; nothing is drawn.
    TObjectsFit FitObjects(std::span<const int> ids, TTown& town, const QRect& room, double scale);
    // The map's view set to the fit at once, drawn once: no scroll, which the
    // map's scroll lock would stop short of its edge.
    void JumpTo(TGeovant& map, const TObjectsFit& fit);
    // Makes the objects blink for about a second.
    void StartBlink(std::span<const int> ids, TGeovant& map);
    // Animated travel of the map's view centre to (X, Y) and of its scale to
    // `scale`; blocks until the last frame is drawn.
    void FlyTo(TGeovant& map, TLineMashtab* slider, float X, float Y, float scale);
    // Scale += delta on the current city's map, keeping the view centre.
    void ChangeScale1(int delta);
    // The house-number font follows the scale (scale / the city's Font setting).
    void UpdateHouseNumberFont(TGeovant& map, double scale);
    // Zoom about a pixel of the current city's map, so that the point under it
    // stays there; ZoomAtMouse keeps the scale within the city's range.
    void ZoomAtMouse(double factor, QPoint mouse);
    void ZoomToScaleAtMouse(double newScale, QPoint mouse);
    void sbZoomInClick();
    void sbZoomOutClick();
    void ActionMapZoomInExecute() { sbZoomInClick(); }
    void ActionMapZoomOutExecute() { sbZoomOutClick(); }
    void sB3dClick();
    void Geovant1MouseWheel(TGeovant& sender, int wheelDelta, QPoint mousePos, bool& handled);
    void Geovant1ChangeScale(TGeovant& sender);
    // The blink colours of an object (handed over with pen and brush already
    // inverted); ends the sender's blink once a second has passed.
    void Geovant1BlinkObject(TGeovant& sender, const TZYBMapObjectMem& object, TZYBMapPen& pen,
                             TZYBMapBrush& brush);
    // The zoom slider moved: its scale goes to the current city's map.
    void OnMashtabChangeMy(float scale);
    // A city's map is ready: it gets its zoom slider.
    void TownMapReady(TTown& town);
    // The handlers of the view: wheel, scale change, blink colours, and the
    // map tool bar's zoom and 3D buttons.
    void BindMapViewEvents(TGeovant& map);

    // True only while a flight runs.
    bool Flying = false;
    QElapsedTimer BlinkStart;
    // Called after each drawn frame of a flight.
    std::function<void(TGeovant&)> OnFlightFrame;

private:
    // Top left corner of a zoom slider in its map's pixels.
    QPoint scaleBarAnchor() const;

    TForm1& window_;
    TWorld& world_;
};
