/*
 * Keeps the raster layer's tiles and the maps that draw it, and composes the part of the layer
 * inside one map window into a single cached picture. Maps are held as QPointer, so a destroyed
 * map drops out of Maps(), which hands back live maps only, as a fresh vector. AddTile and
 * ClearTiles mark the picture dirty. Compose redraws only when the picture is dirty or its key
 * (window, scale, size, brush, enabled state) differs from the last call; otherwise it returns the
 * same picture. SetEnabled makes every live map redraw.
 */
#include "map/print/HugeBitmap.h"

#include "map/control/Geovant.h"

#include <QPainter>

#include <algorithm>

TZybHugeBitmap::TZybHugeBitmap() = default;

// The loop walks the snapshot that Maps() returns, so maps taking themselves out through
// SetScanMap do not disturb it.
TZybHugeBitmap::~TZybHugeBitmap()
{
    // Clearing a map's ScanMap removes it from the list being walked.
    for (TGeovant* map : Maps())
        map->SetScanMap(nullptr);
}

void TZybHugeBitmap::SetEnabled(bool value)
{
    // An unchanged value returns early, so no map is redrawn for nothing.
    if (value == FEnabled)
        return;
    FEnabled = value;
    for (TGeovant* map : Maps()) {
        map->NeedRedraw = true;
        map->Redraw();
        map->update();
    }
}

void TZybHugeBitmap::AddMap(TGeovant* map)
{
    // Null maps and maps already listed are ignored, which keeps each map in the list once.
    if (map && std::find(FMaps.begin(), FMaps.end(), map) == FMaps.end())
        FMaps.emplace_back(map);
}

void TZybHugeBitmap::RemoveMap(TGeovant* map)
{
    // Also drops entries whose map has been destroyed, since a QPointer reads null once its object
    // is gone.
    std::erase_if(FMaps, [map](const QPointer<TGeovant>& m) { return m.isNull() || m == map; });
}

// A copy of the raw pointers of live maps; it stays usable while the list itself changes during a
// walk.
std::vector<TGeovant*> TZybHugeBitmap::Maps() const
{
    std::vector<TGeovant*> maps;
    for (const QPointer<TGeovant>& m : FMaps)
        if (m)
            maps.push_back(m.data());
    return maps;
}

void TZybHugeBitmap::AddTile(TZybHugeTile tile)
{
    tile.Text.truncate(TZybHugeTile::MaxTextLength);
    FTiles.push_back(std::move(tile));
    // Marks the cached picture stale, so the next Compose redraws even with an unchanged key.
    FDirty = true;
}

void TZybHugeBitmap::ClearTiles()
{
    FTiles.clear();
    FDirty = true;
}

const QImage* TZybHugeBitmap::Compose(QSize size, const TBrush& brush, float X1, float Y1, float X2, float Y2,
                                      double k)
{
    if (FTiles.empty() || !FEnabled || size.isEmpty())
        return nullptr;
    // The scale and the size belong to the key as well: a print at another
    // scale, or a map of another size, must not get the window's picture.
    const TComposed wanted{{X1, Y1, X2, Y2}, k, size, brush.Color, brush.Style, brush.Bitmap.cacheKey(), FEnabled};
    // Cache hit: nothing changed since the last composition, so the same image is returned without
    // drawing.
    if (!FDirty && wanted == FComposed && !FPicture.isNull())
        return &FPicture;
    FDirty = false;
    FComposed = wanted;
    ++FCompositions;

    // The image is reallocated only on a size change; otherwise the old buffer is painted over.
    if (FPicture.size() != size)
        FPicture = QImage(size, QImage::Format_RGB32);
    if (FPicture.isNull())
        return nullptr;
    {
        TCanvas canvas(&FPicture);
        canvas.Brush = brush;
        canvas.FillRect({0, 0, size.width(), size.height()});
    }
    QPainter p(&FPicture);
    // Source mode makes tile pixels replace the background, alpha included, instead of blending
    // with it.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const TSingleRect window{X1, Y1, X2, Y2};
    for (const TZybHugeTile& t : FTiles) {
        if (t.Enabled != 1 || t.Bitmap.isNull() ||
            !SegmentMayCrossRect(window, TSinglePoint{t.Left, t.Top}, TSinglePoint{t.Right, t.Bottom}))
            continue;
        // Each tile is clipped to the window widened by 5 map units on every side; a tile 0..100
        // in window 40..60 draws only 35..65.
        const double left = std::max(double(t.Left), double(X1) - 5);
        const double top = std::max(double(t.Top), double(Y1) - 5);
        const double right = std::min(double(t.Right), double(X2) + 5);
        const double bottom = std::min(double(t.Bottom), double(Y2) + 5);
        if (right <= left || bottom <= top)
            continue;
        // Fractional rectangles, so that neighbouring tiles meet without seams.
        const QRectF source(QPointF((left - t.Left) * t.ScaleX, (top - t.Top) * t.ScaleY),
                            QPointF((right - t.Left) * t.ScaleX, (bottom - t.Top) * t.ScaleY));
        const QRectF target(QPointF((left - X1) * k, (top - Y1) * k), QPointF((right - X1) * k, (bottom - Y1) * k));
        p.drawImage(target, t.Bitmap, source);
    }
    return &FPicture;
}
