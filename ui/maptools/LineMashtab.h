#pragma once
// The vertical zoom slider over a city map: a "+" button, a track with a thumb
// and a "−" button. The thumb's height stands for the map's scale through a
// piecewise linear mapping over a few scale stops. Slider positions run from 0
// at the bottom of the track (smallest scale) to 100 at its top (largest).
//
// The slider belongs to its map (a QObject child); its pieces are labels
// parented to the map and drawn over it.
#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>
#include <vector>

class TGeovant;
struct TOptions;

// The scale stops and their positions for a scale range: the first stop is the
// minimum, then the fixed stops inside the range, the last replaced by the
// maximum. Positions follow the stop count; a range giving a count without a
// layout of its own gets evenly spread positions.
struct TScaleStops {
    std::vector<int> Positions;
    std::vector<float> Scales;

    // 0 (bottom, smallest scale) .. 100 (top, largest scale), rounded half to
    // even; a scale outside the stops maps to the nearest end.
    int ScaleToPosition(float scale) const;
    float PositionToScale(int position) const;
};
TScaleStops MakeScaleStops(double minScale, double maxScale);

class TLineMashtab : public QObject {
public:
    static constexpr int PieceCount = 17;
    static constexpr int TrackPiece = 0;
    static constexpr int MinusPiece = 14;
    static constexpr int PlusPiece = 15;
    static constexpr int ThumbPiece = 16;

    // anchorX, anchorY: top left corner of the slider in the map's pixels.
    TLineMashtab(TGeovant& map, int anchorX, int anchorY);
    ~TLineMashtab() override;

    void SetScales(const TOptions& options);
    void LoadImages();
    void Arrange();

    // Puts the thumb at the place of a scale; never calls OnChange.
    void ShowScale(float scale);
    // Moves the thumb by DY pixels within its range, then calls OnChange.
    void MoveThumb(int DY);
    int ScaleToPosition(float scale) const { return FStops.ScaleToPosition(scale); }
    float PositionToScale(int position) const { return FStops.PositionToScale(position); }
    float ThumbScale() const;

    const std::vector<int>& Positions() const { return FStops.Positions; }
    const std::vector<float>& Scales() const { return FStops.Scales; }

    float StartScale = 0;
    float MaxScale = 0;
    float MinScale = 0;
    int AnchorX = 0;
    int AnchorY = 0;
    int ThumbTop = 0;
    int ThumbBottom = 0;
    int TrackMouseY = 0;
    bool Dragging = false;
    QTimer RepeatTimer;
    int RepeatDirection = 0; // -1 up ("+"), +1 down ("−")

    std::function<void(float scale)> OnChange;

    QLabel* Piece(int index) const { return FParts[size_t(index)]; }
    int ThumbY() const;
    TGeovant* Map() const { return FMap; }

    // The button pictures by state: Tag bit 1 hover, bit 2 pressed.
    void SetButtonState(int piece, int bit, bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void repeatTick();

    QPointer<TGeovant> FMap;
    TScaleStops FStops;
    std::array<QPointer<QLabel>, PieceCount> FParts{};
    std::array<QPixmap, 10> FPictures;
    std::array<int, PieceCount> FTags{};
};

// The slider's pictures, drawn here: 0 track, 1-3 "−" normal/hover/pressed,
// 4-6 "+", 7-9 thumb.
QPixmap LineMashtabPicture(int index);
