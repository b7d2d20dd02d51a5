#pragma once
// The map tool bar at the top right of the window: the map tools (drag, lens,
// measure), the mini map, 3D, the zoom buttons, the search on the map, the
// print menu, options, the update centre and help; with the measurement
// result and the mini map windows it opens. Acts on the current city's map.
#include <QObject>
#include <QPoint>
#include <QRect>

#include <optional>
#include <vector>

class QAction;
class QMenu;
class QToolButton;
class QWidget;
class TFlowLayout;
class TfMeasureResult;
class TfMinimap;
class TForm1;
class TTown;
class TWorld;

class TMapToolBar : public QObject {
public:
    TMapToolBar(TForm1& window, TWorld& world);

    QWidget* ToolPanel = nullptr;
    QToolButton* sSBdragmap = nullptr;
    QToolButton* sSBlinse = nullptr;
    QToolButton* sSBmeasure = nullptr;
    QToolButton* sBMiniMap = nullptr;
    QToolButton* sB3d = nullptr;
    QToolButton* sbZoomIn = nullptr;
    QToolButton* sbZoomOut = nullptr;
    QToolButton* sSpeedButton32 = nullptr;
    QToolButton* sSpeedButton29 = nullptr;
    QToolButton* sSpeedButton37 = nullptr;
    QMenu* DDPrint = nullptr;
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N14 = nullptr;
    QToolButton* sbOptions = nullptr;
    QToolButton* sbUpdate = nullptr;
    QToolButton* sSpeedButton8 = nullptr;

    TfMeasureResult* fMeasureResult = nullptr;
    TfMinimap* fMinimap = nullptr;

    void sSBdragmapClick();
    void sSBlinseClick();
    // The measuring tool on, or off again when it is on.
    void sSBmeasureClick();
    void sSpeedButton32Click();
    void sBMiniMapClick();
    void sbUpdateClick();
    // The current city's map tool: 1 drag, 2 lens, 3 measure.
    void SetTool(int tool);
    // The map tool buttons as the city's tool setting says.
    void ShowTool(int tool);
    // The mini map shows this city's map, and no other map keeps it.
    void AttachMiniMap(TTown& town);
    // The city became the current one: its map tool, the mini map attached to
    // its map and shown or hidden as the city keeps it.
    void TownMadeCurrent(TTown& town);
    void SetZoomButtons(bool zoomIn, bool zoomOut);
    // The tool bar sized for its buttons, no wider than `room`: the buttons
    // that do not fit go on in a further row.
    void FitToolBar(int room);
    // The shown mini map and measurement window at their places again for
    // the window's size and place and the panels over the map.
    void ArrangeToolWindows();
    // A place the user moved the mini map to is kept (in the user's settings)
    // for its next showing.
    void KeepMovedMiniMap();
    // The edition that calls its map a plan.
    void UsePlanCaptions();
    // The panels and tool windows that stand over the map, the mini map left
    // out, in the window's coordinates.
    std::vector<QRect> PanelsOverMap() const;

private:
    // The measurement window at its place beside the mini map, shown.
    void showMeasureResult();
    void placeMeasureResult();
    // The mini map window at its place, or hidden; its button follows.
    void showMiniMap(bool show);
    // The mini map at its remembered place or at its first free corner.
    void placeMiniMap();
    QRect miniMapPlace() const;
    // The current city's zoom slider, in the window's coordinates; an empty
    // rectangle at the map's right edge when it has none.
    QRect sliderPlace() const;
    // The top of the tool windows beside the slider, under the tool bar.
    int toolWindowsTop() const;
    // The panels over the map the tool windows keep clear of: the tool bar,
    // the floating panel, the directory, the advertising panel, the list of
    // cities and the slider.
    std::vector<QRect> panelsUnderToolWindows() const;
    // A tool window's frame in the window's coordinates.
    QRect inWindow(const QWidget& toolWindow) const;
    // A tool window's frame: its own once shown, else its size with the frame
    // the main window has.
    QSize frameSize(const QWidget& toolWindow) const;
    // The current city keeps whether its mini map is shown.
    void rememberMiniMap(bool shown);

    TForm1& window_;
    TWorld& world_;
    TFlowLayout* toolLayout_ = nullptr;
    // Where the mini map was put last, on the screen.
    std::optional<QPoint> miniMapPlacedAt_;
};
