#pragma once
// Text balloons anchored to map points, drawn over the map at the end of
// every paint. The map itself adds none: an application fills the list
// (Add) and sets the colours and font.
#include "map/render/Canvas.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class TGeovant;

struct TZybMapHintMemory {
    float X = 0; // the anchor, map units
    float Y = 0;
    qint32 Tag = 0; // the application's
    qint32 Offset = 0; // pixels from the anchor down to the box's bottom edge
    std::array<quint8, 2> Flags{}; // the application's
    std::unique_ptr<QObject> Data; // freed with the balloon
    QString Text; // lines separated by carriage returns

    // Computed by Layout, in pixels of the window.
    TPoint Anchor;
    TRect Box; // Left, Top, Right, Bottom
    QSize Radius;
    QStringList Lines;
    std::vector<QSize> Sizes;
};

class TZybHint {
public:
    explicit TZybHint(TGeovant& map);

    TColor BackgroundColor = clWhite;
    TColor BorderColor = clBlack;
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& value) { FFont = value; }
    // Stored for the application; the balloons do not draw them.
    const QImage& CloseGlyph() const { return FCloseGlyph; }
    const QImage& LockGlyph() const { return FLockGlyph; }
    void SetCloseGlyph(const QImage& value) { FCloseGlyph = value.copy(); }
    void SetLockGlyph(const QImage& value) { FLockGlyph = value.copy(); }

    int Count() const { return int(FBalloons.size()); }
    const TZybMapHintMemory& Balloon(int Index) const { return FBalloons.at(size_t(Index)); }
    // Appends a balloon; returns its index.
    int Add(TZybMapHintMemory balloon);
    void Clear() { FBalloons.clear(); }
    // Nothing for an index not in the list.
    void Delete(int Index);

    // Splits the text into lines (at carriage returns, a line feed after one
    // belonging to the same break) and computes the box in pixels: its left
    // 15 pixels left of the anchor, its bottom Offset below it, as wide as
    // the widest line and as high as all lines together.
    void Layout(TCanvas& canvas, TZybMapHintMemory& balloon);
    // Lays out and draws one balloon: the triangle from the anchor to the
    // box, the rounded box, the triangle again without a border where the
    // two meet, then the lines.
    void DrawBalloon(TCanvas& canvas, TZybMapHintMemory& balloon);
    void DrawAll(TCanvas& canvas);

private:
    TGeovant& FMap;
    TFont FFont;
    QImage FCloseGlyph;
    QImage FLockGlyph;
    std::vector<TZybMapHintMemory> FBalloons;
};
