#pragma once
// Rules that the renderer and the object painter share.
#include "map/MapColor.h"
#include "map/MapObject.h"

#include <array>

// Drawn in two passes: the casing (or outline) first, the inner line (or fill)
// after every object of its plane. -1 marks a pixel line and has every bit
// set, bit 1 included.
inline bool IsTwoPass(const TZYBMapObjectMem& o)
{
    return o.Pen.Flags == -1 || (o.Pen.Flags & 2) != 0;
}

// The frame test: out of the rectangle only when both diagonals of the frame
// lie wholly beyond one side.
inline bool FrameInClip(const std::array<TZybMapPoint, 4>& f, const TSingleRect& c)
{
    const auto code = [&](const TZybMapPoint& p) {
        unsigned v = p.X < c.X1 ? 1u : p.X > c.X2 ? 4u : 0u;
        v |= p.Y < c.Y1 ? 2u : p.Y > c.Y2 ? 8u : 0u;
        return v;
    };
    // Both diagonals are always tested: no branch to guess wrong.
    return !(int((code(f[0]) & code(f[2])) != 0u) & int((code(f[1]) & code(f[3])) != 0u));
}

// A blinking object in the blink phase shows its pen and brush colours inverted.
inline void InvertForBlink(TZYBMapObjectMem& copy)
{
    copy.Pen.Color = InvertedColor(copy.Pen.Color);
    copy.Brush.Color = InvertedColor(copy.Brush.Color);
}
