/*
 * Builds the map tool panel and its print menu, and keeps the tool choice, the measuring window
 * and the mini map window in step with the current city. Codes 1–3 (drag, magnifier, measure) form
 * an exclusive button group. SetTool sets the current map's instrument and stores the choice in
 * the city's options, while ShowTool only reflects a stored choice on the buttons. Both tool
 * windows float over the map and are placed from the map area, the zoom slider's pieces and the
 * other panels. A mini map the user moved keeps that place in world_.MiniMapPlace.
 */
#include "ui/maptools/MapToolBar.h"

#include "directory/ErrorMessages.h"
#include "directory/ServerRequests.h"
#include "directory/Town.h"
#include "directory/World.h"
#include "map/control/Geovant.h"
#include "map/control/MiniPreview.h"
#include "ui/MainWindow.h"
#include "ui/maptools/LineMashtab.h"
#include "ui/maptools/ToolWindows.h"
#include "ui/widgets/FlowLayout.h"
#include "ui/widgets/FormControls.h"

#include <QAction>
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

using namespace formcontrols;

TMapToolBar::TMapToolBar(TForm1& window, TWorld& world) : window_(window), world_(world)
{
    ToolPanel = panel(&window, "ToolPanel");
    toolLayout_ = new TFlowLayout(ToolPanel, 1, 1);
    toolLayout_->setContentsMargins(2, 2, 2, 2);
    sSBdragmap = toolButton(ToolPanel, "sSBdragmap", QStringLiteral("Основной"), QStringLiteral("Инструмент: Основной"), true);
    // The Tag values match the codes SetTool and ShowTool take.
    sSBdragmap->setProperty("Tag", 1);
    sSBdragmap->setChecked(true);
    sSBlinse = toolButton(ToolPanel, "sSBlinse", QStringLiteral("Лупа"), QStringLiteral("Инструмент: Лупа"), true);
    sSBlinse->setProperty("Tag", 2);
    sSBmeasure = toolButton(ToolPanel, "sSBmeasure", QStringLiteral("Линейка"),
                            QStringLiteral("Инструмент: измерение расстояний"), true);
    sSBmeasure->setProperty("Tag", 3);
    auto* tools = new QButtonGroup(ToolPanel);
    tools->setExclusive(true);
    for (QToolButton* b : {sSBdragmap, sSBlinse, sSBmeasure})
        tools->addButton(b);
    sBMiniMap = toolButton(ToolPanel, "sBMiniMap", QStringLiteral("Общий вид"), QStringLiteral("Общий вид"), true);
    sB3d = toolButton(ToolPanel, "sB3d", QStringLiteral("3D"), QStringLiteral("Псевдо3D"), true);
    sbZoomIn = toolButton(ToolPanel, "sbZoomIn", QStringLiteral("+"));
    sbZoomOut = toolButton(ToolPanel, "sbZoomOut", QStringLiteral("−"));
    sSpeedButton32 = toolButton(ToolPanel, "sSpeedButton32", QStringLiteral("▭"));
    sSpeedButton29 = toolButton(ToolPanel, "sSpeedButton29", QStringLiteral("Найти"), QStringLiteral("Поиск объектов на карте"));
    sSpeedButton37 = toolButton(ToolPanel, "sSpeedButton37", QStringLiteral("Печать"));
    sbOptions = toolButton(ToolPanel, "sbOptions", QStringLiteral("Настройки"), QStringLiteral("Настройки"));
    sbUpdate = toolButton(ToolPanel, "sbUpdate", QStringLiteral("Обновить"), QStringLiteral("Запустить центр обновлений"));
    sSpeedButton8 = toolButton(ToolPanel, "sSpeedButton8", QStringLiteral("?"), QStringLiteral("Помощь"));
    for (QToolButton* b : {sSBdragmap, sSBlinse, sSBmeasure, sBMiniMap, sB3d, sbZoomIn, sbZoomOut, sSpeedButton32,
                           sSpeedButton29, sSpeedButton37, sbOptions, sbUpdate, sSpeedButton8})
        toolLayout_->addWidget(b);
    // These buttons are built and connected but start hidden.
    for (QToolButton* b : {sbZoomIn, sbZoomOut, sSpeedButton32})
        b->hide();
    ToolPanel->adjustSize();

    DDPrint = new QMenu(&window);
    DDPrint->setObjectName(QStringLiteral("DDPrint"));
    DDPrint->setToolTipsVisible(true);
    N2 = menuItem(DDPrint, "N2", QStringLiteral("Печать фрагмента &карты"));
    N3 = menuItem(DDPrint, "N3", QStringLiteral("Печать &справочника"),
                  QStringLiteral("Печатаются только развернутые карточки справочника"));
    N14 = menuItem(DDPrint, "N14", QStringLiteral("Печать карты и справочника"));
    dropDownMenu(sSpeedButton37, DDPrint);

    fMeasureResult = new TfMeasureResult(&window);
    fMinimap = new TfMinimap(&window);
    // Closing the measuring window acts like pressing the measure button again. While that tool is
    // down and the window still shows, this returns to the drag tool.
    fMeasureResult->OnCloseQuery = [this] { sSBmeasureClick(); };
    // On close the mini map keeps a place the user dragged it to, its button comes up, and the
    // city records it as hidden.
    fMinimap->OnClose = [this] {
        KeepMovedMiniMap();
        if (sBMiniMap->isChecked())
            sBMiniMap->setChecked(false);
        rememberMiniMap(false);
    };
    connect(sSBdragmap, &QToolButton::clicked, this, &TMapToolBar::sSBdragmapClick);
    connect(sSBlinse, &QToolButton::clicked, this, &TMapToolBar::sSBlinseClick);
    connect(sSBmeasure, &QToolButton::clicked, this, &TMapToolBar::sSBmeasureClick);
    connect(sSpeedButton32, &QToolButton::clicked, this, &TMapToolBar::sSpeedButton32Click);
    connect(sBMiniMap, &QToolButton::clicked, this, &TMapToolBar::sBMiniMapClick);
    connect(sbUpdate, &QToolButton::clicked, this, &TMapToolBar::sbUpdateClick);
}

void TMapToolBar::SetTool(int tool)
{
    TTown* town = world_.CurrentTown();
    if (!town)
        return;
    // Any tool change hides the measuring window; the measure tool shows it again below.
    if (!fMeasureResult->isHidden())
        fMeasureResult->hide();
    TGeovant* map = town->Map;
    switch (tool) {
    case 1:
        if (map)
            map->SetInstrument(iDragMap);
        break;
    case 2:
        if (map)
            map->SetInstrument(iLinza);
        break;
    case 3:
        showMeasureResult();
        if (map)
            map->SetInstrument(iMeasure);
        break;
    default:
        // An unknown code changes nothing, not even the stored choice.
        return;
    }
    // The choice is stored even when the city has no map yet.
    if (town->Options)
        town->Options->Tool = quint8(tool);
}

void TMapToolBar::sSBdragmapClick()
{
    SetTool(1);
}

void TMapToolBar::sSBlinseClick()
{
    SetTool(2);
}

void TMapToolBar::sSBmeasureClick()
{
    // Each press starts the readings from zero.
    fMeasureResult->lLast->setText(QStringLiteral("0 м."));
    fMeasureResult->lSumm->setText(QStringLiteral("0 м."));
    if (sSBmeasure->isChecked() && !fMeasureResult->isHidden()) {
        // The group keeps one tool down: pressing the drag tool releases the measure.
        sSBdragmap->setChecked(true);
        SetTool(1);
    } else {
        sSBmeasure->setChecked(true);
        SetTool(3);
    }
}

void TMapToolBar::sSpeedButton32Click()
{
    // The rectangle instrument is set on the map but not stored as the city's tool.
    if (TTown* town = world_.CurrentTown(); town && town->Map)
        town->Map->SetInstrument(iRegionRect);
}

void TMapToolBar::FitToolBar(int room)
{
    // The flow layout wraps the buttons into the given width, and the panel then takes its new
    // size.
    toolLayout_->SetRoom(room);
    ToolPanel->adjustSize();
}

// Only the buttons and the measuring window follow; the map's instrument is not set here. Code 1
// and any unknown code show the drag tool.
void TMapToolBar::ShowTool(int tool)
{
    switch (tool) {
    case 2:
        sSBlinse->setChecked(true);
        fMeasureResult->hide();
        break;
    case 3:
        sSBmeasure->setChecked(true);
        showMeasureResult();
        break;
    default:
        sSBdragmap->setChecked(true);
        fMeasureResult->hide();
        break;
    }
}

void TMapToolBar::showMeasureResult()
{
    placeMeasureResult();
    fMeasureResult->show();
}

void TMapToolBar::placeMeasureResult()
{
    // Beside the mini map, where it stands or would stand when shown.
    const QRect miniMap = fMinimap->isVisible() ? inWindow(*fMinimap) : miniMapPlace();
    std::vector<QRect> obstacles = panelsUnderToolWindows();
    obstacles.push_back(miniMap);
    // The place comes in window coordinates and is turned into screen coordinates for the move.
    const QRect place = MeasureResultPlace(window_.MapArea(), frameSize(*fMeasureResult), miniMap, obstacles);
    fMeasureResult->move(window_.mapToGlobal(place.topLeft()));
}

QRect TMapToolBar::sliderPlace() const
{
    QRect slider;
    if (const TTown* town = world_.CurrentTown(); town && town->ScaleBar)
        for (int i = 0; i < TLineMashtab::PieceCount; ++i)
            if (const QLabel* piece = town->ScaleBar->Piece(i); piece && piece->isVisibleTo(&window_))
                slider |= QRect(piece->mapTo(&window_, QPoint(0, 0)), piece->size());
    // Without a slider the mini map keeps to the map's right edge.
    return slider.isEmpty() ? QRect(window_.MapArea().right() + 1, toolWindowsTop(), 0, 0) : slider;
}

int TMapToolBar::toolWindowsTop() const
{
    // Tool windows start 30 pixels below the tool panel.
    return ToolPanel->y() + ToolPanel->height() + 30;
}

std::vector<QRect> TMapToolBar::panelsUnderToolWindows() const
{
    std::vector<const QWidget*> widgets{ToolPanel, window_.Tools->sToolPanel, window_.Directory->sBannerPanel,
                                        window_.Banners->sRecBtnPanel, window_.TownList->sTownPanel};
    if (const TTown* town = world_.CurrentTown(); town && town->ScaleBar)
        for (int i = 0; i < TLineMashtab::PieceCount; ++i)
            widgets.push_back(town->ScaleBar->Piece(i));
    std::vector<QRect> out;
    // Hidden panels and missing slider pieces are left out.
    for (const QWidget* w : widgets)
        if (w && w->isVisibleTo(&window_))
            out.emplace_back(w->mapTo(&window_, QPoint(0, 0)), w->size());
    return out;
}

std::vector<QRect> TMapToolBar::PanelsOverMap() const
{
    std::vector<QRect> out = panelsUnderToolWindows();
    // The measuring window counts as covering the map only while it shows.
    if (!fMeasureResult->isHidden())
        out.push_back(inWindow(*fMeasureResult));
    return out;
}

QRect TMapToolBar::inWindow(const QWidget& toolWindow) const
{
    // The frame geometry is on screen; it is turned into window coordinates.
    return {window_.mapFromGlobal(toolWindow.frameGeometry().topLeft()), toolWindow.frameGeometry().size()};
}

// Before a tool window has shown, its frame equals its client size. In that case the main window's
// frame margins stand in: a 200×100 window inside a main window whose frame adds 2×30 is taken as
// 202×130.
QSize TMapToolBar::frameSize(const QWidget& toolWindow) const
{
    const QSize own = toolWindow.frameGeometry().size();
    if (own != toolWindow.size())
        return own;
    return toolWindow.size() + window_.frameGeometry().size() - window_.geometry().size();
}

void TMapToolBar::KeepMovedMiniMap()
{
    if (!fMinimap->isVisible() || !miniMapPlacedAt_)
        return;
    const QPoint now = fMinimap->pos();
    // The window manager may shift a window by a few pixels on its own.
    if ((now - *miniMapPlacedAt_).manhattanLength() > 4)
        world_.MiniMapPlace = window_.mapFromGlobal(now);
}

QRect TMapToolBar::miniMapPlace() const
{
    return MiniMapPlace(window_.MapArea(), frameSize(*fMinimap), sliderPlace(), toolWindowsTop(),
                        panelsUnderToolWindows(), world_.MiniMapPlace);
}

void TMapToolBar::placeMiniMap()
{
    fMinimap->move(window_.mapToGlobal(miniMapPlace().topLeft()));
    // The place it was put is remembered so a later user move can be told apart.
    miniMapPlacedAt_ = fMinimap->pos();
}

void TMapToolBar::ArrangeToolWindows()
{
    if (fMinimap->isVisible()) {
        // A user move is kept before re-placing, or the new place would overwrite it.
        KeepMovedMiniMap();
        placeMiniMap();
    }
    // The measuring window is placed last because its place depends on the mini map's.
    if (fMeasureResult->isVisible())
        placeMeasureResult();
}

void TMapToolBar::showMiniMap(bool show)
{
    sBMiniMap->setChecked(show);
    // Done before hiding, since KeepMovedMiniMap ignores a hidden window.
    KeepMovedMiniMap();
    if (!show) {
        fMinimap->hide();
        return;
    }
    // Placed before it shows, so that it never flashes at its old place.
    placeMiniMap();
    fMinimap->show();
    // The measuring window sits beside the mini map, so it moves along with it.
    if (fMeasureResult->isVisible())
        placeMeasureResult();
}

void TMapToolBar::rememberMiniMap(bool shown)
{
    if (TTown* town = world_.CurrentTown(); town && town->Options)
        town->Options->MiniMap = shown;
}

void TMapToolBar::sBMiniMapClick()
{
    // The button has already changed its state: up means the window goes.
    showMiniMap(sBMiniMap->isChecked());
    rememberMiniMap(sBMiniMap->isChecked());
}

void TMapToolBar::AttachMiniMap(TTown& town)
{
    // A failure here is reported under error 23. Every city's map first lets go of the preview, so
    // only the current one draws into it. The preview is drawn only when attaching succeeds.
    RunStep(23, [&] {
        for (const auto& other : world_.Towns)
            if (other->Map)
                SetSmallView(*other->Map, nullptr);
        if (town.Map && SetSmallView(*town.Map, fMinimap->SmallPreView))
            DrawSmallView(*town.Map);
    });
}

void TMapToolBar::sbUpdateClick()
{
    RunUpdater();
}

void TMapToolBar::TownMadeCurrent(TTown& town)
{
    AttachMiniMap(town);
    // A city that has just opened shows its own tool too, so that the
    // previous city's tool button does not stay down; the mini map is shown
    // as the city had it.
    ShowTool(town.Options ? town.Options->Tool : 1);
    // A city without options gets the drag tool and a hidden mini map.
    showMiniMap(town.Options && town.Options->MiniMap);
}

void TMapToolBar::SetZoomButtons(bool zoomIn, bool zoomOut)
{
    sbZoomIn->setEnabled(zoomIn);
    sbZoomOut->setEnabled(zoomOut);
}

void TMapToolBar::UsePlanCaptions()
{
    // Wording used when the map is a plan diagram; nothing here restores the map captions.
    N2->setText(QStringLiteral("Печать фрагмента &план-схемы"));
    N14->setText(QStringLiteral("Печать план-схемы &и справочника"));
    sSpeedButton29->setToolTip(QStringLiteral("Поиск объектов на план-схеме"));
}
