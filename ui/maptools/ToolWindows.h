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

// Where the mini map window goes, in the main window's coordinates, for a
// window of `size` over the map `area`: a remembered place moved inside the
// area; else the first of these that lies in the area clear of `obstacles`
// (the slider, the tool bar, the floating panels): under the tool bar with its
// right edge 5 pixels left of `besideX`, then the area's bottom right, bottom
// left and top left corners; when none is clear, the first.
QRect MiniMapPlace(const QRect& area, const QSize& size, int besideX, int top, std::span<const QRect> obstacles,
                   std::optional<QPoint> remembered);
