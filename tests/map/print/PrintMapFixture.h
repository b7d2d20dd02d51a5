#pragma once
// The raster layer and render tests' pixels and tiles, on the small maps of
// the drawing tests.
#include "map/print/HugeBitmap.h"
#include "tests/map/MapDrawFixture.h"

#include <QImage>

#include <memory>
#include <vector>

namespace printfixture {

using namespace mapdraw;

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
