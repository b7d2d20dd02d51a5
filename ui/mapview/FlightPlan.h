#pragma once
// The steps of an animated flight of a map's view: zoom out about the old
// centre, travel at that scale, zoom in about the target. Computed without a
// map, so a flight can be checked as a plan.
#include <functional>
#include <vector>

struct TFlightStep {
    enum TPhase { ZoomOut, Travel, ZoomIn };
    TPhase Phase = ZoomOut;
    float X = 0; // the view centre after the step, map units
    float Y = 0;
    double Scale = 0;
    int PauseBefore = 0; // ms
    int PauseAfter = 0;  // ms
};

struct TFlightStart {
    double Scale = 0;        // the map's scale now
    float CentreX = 0;       // the view centre now
    float CentreY = 0;
    int ControlWidth = 0;    // pixels
    float SliderMinScale = 0;
};

// Slider positions (0 bottom .. 100 top) and back.
struct TFlightSlider {
    std::function<int(float)> ScaleToPosition;
    std::function<float(int)> PositionToScale;
};

inline constexpr int MaxTravelSteps = 30;

// The flight to (X, Y) at `scale`; the last step lands on the scale of the
// target's rounded slider position.
std::vector<TFlightStep> FlightPlan(const TFlightStart& start, const TFlightSlider& slider, float X, float Y,
                                    float scale);
