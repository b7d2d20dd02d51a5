#pragma once
// The raster layer: a large picture of the map area kept as tiles, each a
// picture placed on a rectangle of map units. A map that has the layer as its
// ScanMap draws the part that lies in its window under its objects or over
// them. One layer may serve several maps; it keeps the maps that use it and
// lets go of them when it goes.
#include "map/render/Canvas.h"
#include "map/Geometry.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

class TGeovant;

enum TLayerType : int { zybBack, zybFront };

struct TZybHugeTile {
    // Text kept with the tile (up to 255 characters); drawing does not read it.
    QString Text;
    // The tile's rectangle in map units.
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;
    QImage Bitmap;
    // Kept with the tile; drawing does not read it.
    QByteArray Block;
    // Tile pixels per map unit, across and down.
    float ScaleX = 1;
    float ScaleY = 1;
    // 1: drawn.
    uint8_t Enabled = 1;

    static constexpr int MaxTextLength = 255;
};

class TZybHugeBitmap {
public:
    TZybHugeBitmap();
    // Every map that uses the layer is left without one.
    ~TZybHugeBitmap();
    TZybHugeBitmap(const TZybHugeBitmap&) = delete;
    TZybHugeBitmap& operator=(const TZybHugeBitmap&) = delete;

    bool Enabled() const { return FEnabled; }
    // A change rebuilds and repaints every map that uses the layer.
    void SetEnabled(bool value);
    TLayerType LayerType = zybBack;
    // Opacity of the layer's picture in the smoothed drawing mode.
    uint8_t AlphaBlending() const { return FAlphaBlending; }
    void SetAlphaBlending(uint8_t value) { FAlphaBlending = value; }
    // Stored only.
    bool UseFile = false;

    // Called by the map's ScanMap setter; a map is listed once.
    void AddMap(TGeovant* map);
    void RemoveMap(TGeovant* map);
    std::vector<TGeovant*> Maps() const;

    // The text is cut to MaxTextLength characters.
    void AddTile(TZybHugeTile tile);
    void ClearTiles();
    const std::vector<TZybHugeTile>& Tiles() const { return FTiles; }

    // The layer's picture for the window X1..Y2 (map units) at k pixels per
    // map unit, `size` pixels large, starting as the background `brush`;
    // nullptr when there are no tiles or the layer is disabled. The picture
    // is kept until the window, the scale, the size, the brush or the tiles
    // change.
    const QImage* Compose(QSize size, const TBrush& brush, float X1, float Y1, float X2, float Y2, double k);
    // Counts the compositions that drew the tiles anew.
    int Compositions() const { return FCompositions; }

private:
    struct TComposed {
        TSingleRect Window;
        double K = 0;
        QSize Size;
        TColor BrushColor = 0;
        TBrushStyle BrushStyle = bsSolid;
        qint64 BrushBitmap = 0;
        bool Enabled = false;
        bool operator==(const TComposed&) const = default;
    };

    bool FEnabled = false;
    uint8_t FAlphaBlending = 255;
    std::vector<QPointer<TGeovant>> FMaps;
    std::vector<TZybHugeTile> FTiles;
    QImage FPicture;
    TComposed FComposed;
    bool FDirty = true;
    int FCompositions = 0;
};
