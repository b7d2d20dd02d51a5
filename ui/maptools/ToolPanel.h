#pragma once
// The floating tool panel over the map: its drag bar and close button, and its
// pages (rubrics, search, transport, bookmarks, real estate, the map's stops),
// which the features fill. The side buttons of the directory panel open it on
// their page, or close it when it shows that page already.
#include <QObject>
#include <QPoint>
#include <QRect>

#include <optional>

class QEvent;
class QTabWidget;
class QToolButton;
class QWidget;
class TForm1;
class TWorld;
struct TCityModules;

class TToolPanel : public QObject {
public:
    TToolPanel(TForm1& window, TWorld& world);

    QWidget* sToolPanel = nullptr;
    QWidget* sDragBar1 = nullptr;
    QToolButton* sSpeedButton28 = nullptr;
    QTabWidget* sPageControl1 = nullptr;
    QWidget* sTabSheet2 = nullptr; // "Поиск"
    QWidget* sTabSheet1 = nullptr; // "Рубрики"
    QWidget* TabTransp = nullptr;
    QWidget* TabTransp1 = nullptr;
    QWidget* Bookmarks = nullptr;
    QWidget* sTabSheet3 = nullptr; // "Недвижимость"

    // The side buttons, on the directory panel.
    QToolButton* ToolButton = nullptr;
    QToolButton* TopicButton = nullptr;
    QToolButton* TranspButton = nullptr;
    QToolButton* BookmarkBtn = nullptr;
    QToolButton* NedvBtn = nullptr;

    // Side buttons: each opens the panel on its tab, or closes it when the
    // panel shows that tab already.
    void ToolButtonClick();
    void TopicButtonClick();
    void BookmarkBtnClick();
    // The transport base's page, or the map's stops in a city without one.
    void TranspButtonClick();
    void NedvBtnClick();
    void sPageControl1Change(int index);
    // The panel's close button.
    void sSpeedButton28Click();

    void HideToolPanel();
    // The panel opens on its search tab, its side button down; the city
    // remembers the search tab.
    void OpenSearchPanel();
    bool ToolPanelShown() const;
    // "Скрыть" of the directory panel: the panel goes, every side button up.
    void HideWithPanel();
    // "Показать": the panel comes back on that tab when `showPanel` and it is
    // hidden; the tab's side button is pressed either way.
    void ShowWithPanel(int tab, bool showPanel);
    // The transport base's page, or the page of the map's stops.
    void ShowModuleTabs(const TCityModules& modules);
    // The side buttons and the page of real estate and transport.
    void ShowModuleButtons(const TCityModules& modules);
    // The edition that calls its map a plan.
    void UsePlanCaptions();
    // The panel moves with its drag bar, inside the window's map area (the
    // window's event filter).
    void DragBarEvent(QObject* watched, QEvent* e);
    // The window's size changed: the panel stands where the user put it (at
    // first `firstPlace`), moved into `mapArea` and below `avoid` (the map tool
    // bar) when it would cover it there; back at `firstPlace` when it would
    // cover the directory panel. It steps aside from `keepClear` (the region
    // base's list of cities, when it shows), as far as the map area allows.
    void KeepInside(const QRect& mapArea, const QRect& avoid, const QRect& directory, QPoint firstPlace,
                    const QRect& keepClear = {});

private:
    void pressToolButton(int tab);
    QToolButton* sideButtonOf(const QWidget* page) const;
    void syncSideButtons();
    // Opens the panel on the page at that height, or closes it when it shows
    // that page; true when the panel is open afterwards.
    bool toggleToolTab(QWidget* page, int height);
    void setToolTab(int tab);
    // The tab a city remembers for a page: 0 rubrics, 1 search, 2 either
    // transport page, 3 bookmarks, 4 real estate; -1 for none.
    int tabOfPage(const QWidget* page) const;
    QWidget* pageOfTab(int tab) const;
    // The map-stops page lists the current city's stops.
    void loadStopNames();

    TForm1& window_;
    TWorld& world_;
    QPoint dragGrab_; // where the drag bar was pressed
    std::optional<QPoint> place_; // where the user put the panel; none before the first layout
};
