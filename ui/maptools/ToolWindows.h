#pragma once
// The two small tool windows of the map: the measurement result shown while
// the measuring tool is on, and the mini map that holds the preview of the
// current city's map. Both are made with the main window and live as long.
// They stand over the main window as its own tool windows, which window
// managers keep above it, and under the windows opened over it later (the
// print preview, dialogs, message boxes): not in the layer above all windows.
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>
#include <span>

class QLabel;
class TSmallPreView;

class TfMeasureResult : public QWidget {
public:
    explicit TfMeasureResult(QWidget* owner);

    QLabel* lSumm = nullptr; // the whole length
    QLabel* lLast = nullptr; // the last segment

    // Asked when the user closes the window; the window closes afterwards.
    std::function<void()> OnCloseQuery;

protected:
    void closeEvent(QCloseEvent* e) override;
};

class TfMinimap : public QWidget {
public:
    explicit TfMinimap(QWidget* owner);

    TSmallPreView* SmallPreView = nullptr;

    // The window was closed by the user.
    std::function<void()> OnClose;

protected:
    void closeEvent(QCloseEvent* e) override;
};

// Of `places` (rectangles of one size, the first the one to prefer), the first
// that lies in `area` clear of `obstacles`; else, where a free part of the area
// holds the window with 5 pixels around it, the place in it nearest to the
// first of `places`; else the one of `places` in the area that covers least of
// the obstacles; when none lies in the area, the first moved inside it.
QRect LeastCoveringPlace(const QRect& area, std::span<const QRect> places, std::span<const QRect> obstacles);

// Where the mini map window goes, in the main window's coordinates, for a
// window of `size` over the map `area`: a remembered place moved inside the
// area; else, by LeastCoveringPlace among `obstacles` (the slider, the tool
// bar, the directory and the floating panels): `top` high beside the zoom
// slider 5 pixels from it, on the map's side of it (left of a slider at the
// map's right, right of one at its left), then the area's bottom right, bottom
// left, top left and top right corners.
QRect MiniMapPlace(const QRect& area, const QSize& size, const QRect& slider, int top, std::span<const QRect> obstacles,
                   std::optional<QPoint> remembered);

// Where the measurement window goes beside the mini map's place `miniMap`, by
// LeastCoveringPlace among `obstacles` (which hold the mini map): left of it,
// right of it, under it, over it, then the area's corners as for the mini map.
QRect MeasureResultPlace(const QRect& area, const QSize& size, const QRect& miniMap, std::span<const QRect> obstacles);
