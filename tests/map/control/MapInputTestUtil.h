#pragma once
// A shown map control and the input helpers of its tests: the map's events
// recorded by name, a polygon with its frame, the pointer put on a pixel; and
// a map that is not shown.
#include "map/control/Geovant.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Log = std::vector<std::string>;

inline std::unique_ptr<TGeovant> shownMap(double scale = 100, int w = 400, int h = 300)
{
    auto m = std::make_unique<TGeovant>();
    m->resize(w, h);
    m->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m.get()));
    m->SetScale(scale);
    m->SetXWind(0);
    m->SetYWind(0);
    return m;
}

// A map that is not shown, at scale 100 from the origin: one map unit a pixel.
inline std::unique_ptr<TGeovant> hiddenMap(int w = 400, int h = 300)
{
    auto m = std::make_unique<TGeovant>();
    m->resize(w, h);
    m->SetScale(100);
    m->SetXWind(0);
    m->SetYWind(0);
    return m;
}

inline TZYBMapObjectMem rect(TGeovant& m, float x1, float y1, float x2, float y2, int plane = 0, int typeCode = 100)
{
    TZYBMapObjectMem o;
    o.Kind = cPolygon;
    o.Plane = plane;
    o.TypeCode = typeCode;
    o.Points = std::make_shared<TZybPoints>(TZybPoints{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
    o.Size = 4;
    m.CalcObjectFrame(o);
    return o;
}

// Records the map's events by name, in order.
inline void logEvents(TGeovant& m, Log& log)
{
    m.OnMouseDown = [&log](TGeovant&, Qt::MouseButton b, TShiftState, int x, int y) {
        log.push_back("down " + std::to_string(int(b)) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    m.OnMouseMove = [&log](TGeovant&, TShiftState, int x, int y) {
        log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    };
    m.OnMouseUp = [&log](TGeovant&, Qt::MouseButton b, TShiftState, int x, int y) {
        log.push_back("up " + std::to_string(int(b)) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    m.OnBeforeScroll = [&log](TGeovant&) { log.push_back("before scroll"); };
    m.OnAfterScroll = [&log](TGeovant&) { log.push_back("after scroll"); };
}

// Puts the pointer on p. A move to where the last test event left the pointer
// would not be sent, so the pointer comes from a neighbouring pixel.
inline void hover(TGeovant& m, QPoint p)
{
    QTest::mouseMove(&m, p + QPoint(1, 1));
    QTest::mouseMove(&m, p);
}
