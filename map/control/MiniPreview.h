#pragma once
// The mini preview: a small companion control that shows the whole map of one
// TGeovant with a frame around the part the map's window shows. Dragging in it
// moves the map. The preview renders the picture with a map renderer of its own
// (the map's view is never touched for it) and follows the map's view by
// watching the map repaint, which every change of scale or window origin does.
//
// A preview is linked to at most one map and a map to at most one preview; the
// link lives in the preview, so that either side may be destroyed first.
#include "map/MapObject.h"
#include "map/control/MyImage.h"

#include <QImage>
#include <QPointer>
#include <QSize>

#include <functional>

class TGeovant;

class TSmallPreView : public TMyImage {
public:
    explicit TSmallPreView(QWidget* parent = nullptr);
    ~TSmallPreView() override;
    TSmallPreView(const TSmallPreView&) = delete;
    TSmallPreView& operator=(const TSmallPreView&) = delete;

    TGeovant* Map() const;

    // Greater than 0: replaces the map's ObjectView option (objects no bigger
    // than this many pixels are left out) while the preview renders.
    int ObjectView() const { return FObjectView; }
    // Ignored when negative or unchanged; otherwise stored and rendered anew.
    void SetObjectView(int value);
    // The frame's inner line and the cross-hair.
    TColor Color() const { return FColor; }
    void SetColor(TColor value);

    // Asked for every object drawn into the preview; Visible starts true.
    std::function<void(const TZYBMapObjectMem& object, bool& visible)> OnFilteredObject;

    // The preview's scale in the map's sense (100 = one map unit per pixel) and
    // the map point at its top left, for the map's extent centred in `size`.
    // False when the extent is empty.
    struct TPlacement {
        double Scale = 0;
        double X0 = 0;
        double Y0 = 0;
    };
    static bool Place(double minX, double minY, double maxX, double maxY, QSize size, TPlacement& out);

    // The last rendered picture and the size it was rendered at.
    const QImage& Rendered() const { return FRendered; }
    QSize RenderedSize() const { return FRenderedSize; }

protected:
    void Paint(QPainter& window) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend bool SetSmallView(TGeovant& map, TSmallPreView* preview);
    friend void DrawSmallView(TGeovant& map);
    friend void UpdateSmallViewFrame(TGeovant& map);
    void Link(TGeovant* map);
    void Render(TGeovant& map);
    void DrawFrame(TGeovant& map);
    // The view the frame was last drawn for.
    struct TFrameView {
        float XWind = 0;
        float YWind = 0;
        double Scale = 0;
        QSize Size;
        bool operator==(const TFrameView&) const = default;
    };
    static TFrameView ViewOf(const TGeovant& map);

    QPointer<TGeovant> FMap;
    QImage FRendered;
    QSize FRenderedSize;
    TFrameView FFramed;
    double FExtent[4] = {0, 0, 0, 0};
    bool FRendering = false;
    bool FDragging = false;
    int FObjectView = 0;
    TColor FColor = 0xFFFFFF;
};

// The preview linked to the map, or nullptr.
TSmallPreView* SmallView(const TGeovant& map);
// Links the map and the preview both ways; nullptr unlinks the map's preview.
// A preview already linked to another map is refused with an error message and
// both links stay as they were. Linking does not render: DrawSmallView does.
bool SetSmallView(TGeovant& map, TSmallPreView* preview);
// Renders the whole map into its preview's picture, then draws the frame.
void DrawSmallView(TGeovant& map);
// The rendered picture with the frame of the map's window on it.
void UpdateSmallViewFrame(TGeovant& map);
// Centres the map, at its scale, on the map point under preview pixel (X, Y).
void MoveToSmallViewPoint(TGeovant& map, int X, int Y);
