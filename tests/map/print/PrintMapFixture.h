#pragma once
// Small maps for the raster layer and render tests: a 200 x 150 control at
// scale 100 with the window at the origin, objects put straight into its list.
#include "map/control/Geovant.h"
#include "map/print/HugeBitmap.h"

#include <QImage>

#include <memory>
#include <vector>

namespace printfixture {

inline constexpr TColor kBackground = 0x203040;

inline std::unique_ptr<TGeovant> makeMap(int w = 200, int h = 150)
{
    auto m = std::make_unique<TGeovant>();
    m->resize(w, h);
    m->SetBackgroundColor(kBackground);
    m->SetScale(100);
    m->SetXWind(0);
    m->SetYWind(0);
    return m;
}

inline TZYBMapObjectMem box(qint32 id, float x1, float y1, float x2, float y2, TColor fill, qint32 plane = 0)
{
    TZYBMapObjectMem o;
    o.ID = id;
    o.Kind = cPolygon;
    o.Plane = plane;
    o.TypeCode = id;
    o.Points = std::make_shared<TZybPoints>(TZybPoints{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
    o.Size = 4;
    o.Pen = {fill, 0, 1, 0};
    o.Brush = {fill, 0};
    return o;
}

inline TZYBMapObjectMem note(qint32 id, float x, float y)
{
    TZYBMapObjectMem o;
    o.ID = id;
    o.Kind = cZametka;
    o.TypeCode = id;
    o.Note = std::make_shared<TZYBMapZametka>(TZYBMapZametka{x, y, QStringLiteral("Default"), QString(), QString()});
    return o;
}

inline void load(TGeovant& m, std::vector<TZYBMapObjectMem> objects)
{
    for (TZYBMapObjectMem& o : objects) {
        m.CalcObjectFrame(o);
        m.Objects().push_back(std::move(o));
    }
    m.Index().Rebuild();
    m.NeedRedraw = true;
    m.Redraw();
}

// A colour of the 0x00BBGGRR kind as the pixel reads.
inline QRgb rgbOf(TColor c)
{
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

inline QRgb pixel(const QImage& img, int x, int y)
{
    return img.pixel(x, y) | 0xFF000000u;
}

// A tile of one colour on the left half and another on the right.
inline TZybHugeTile tile(float left, float top, float right, float bottom, QColor leftColour, QColor rightColour,
                         int pixels = 20)
{
    TZybHugeTile t;
    t.Left = left;
    t.Top = top;
    t.Right = right;
    t.Bottom = bottom;
    t.Bitmap = QImage(pixels, pixels, QImage::Format_RGB32);
    t.Bitmap.fill(leftColour);
    for (int y = 0; y < pixels; ++y)
        for (int x = pixels / 2; x < pixels; ++x)
            t.Bitmap.setPixel(x, y, rightColour.rgb());
    t.ScaleX = float(pixels / (double(right) - left));
    t.ScaleY = float(pixels / (double(bottom) - top));
    return t;
}

} // namespace printfixture
