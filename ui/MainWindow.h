#pragma once
// The main window of the directory program: the shell that owns one object per
// feature and lays out the floating panels over the city maps. Each feature
// holds its controls (their form names as members and as object names) and
// its handlers; the window hands what the city model asks of it to the
// feature concerned. A new feature adds its folder and one member here.
#include "directory/CityWindow.h"
#include "platform/RichStyles.h"
#include "ui/balloon/ObjectInfoBalloon.h"
#include "ui/banners/Banners.h"
#include "ui/bookmarks/BookmarksTab.h"
#include "ui/cards/ResultCardsView.h"
#include "ui/coupons/DiscontForm.h"
#include "ui/comments/CardComments.h"
#include "ui/articles/Articles.h"
#include "ui/directorypanel/DirectoryPanel.h"
#include "ui/events/EventsGuide.h"
#include "ui/findonmap/FindForm.h"
#include "ui/mapevents/MapEventHandlers.h"
#include "ui/mapmarks/MapMarks.h"
#include "ui/maptools/MapToolBar.h"
#include "ui/maptools/ToolPanel.h"
#include "ui/mapview/MapViewController.h"
#include "ui/options/OptionsForm.h"
#include "ui/print/PrintForm.h"
#include "ui/realestate/RealEstateView.h"
#include "ui/rubrics/RubricsTab.h"
#include "ui/search/SearchPanel.h"
#include "ui/splash/CitySplash.h"
#include "ui/towns/TownListPanel.h"
#include "ui/towns/TownTabs.h"
#include "ui/transport/TransportView.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <span>

class TDataModule1;
class TGeovant;
class TSkinManager;
class TWorld;

// What the window asks of the city model; any of them may be unset.
struct TMainWindowHooks {
    // Opens a city in full or brings it forward (the city menu, the city list).
    std::function<bool(const QString& name, bool hideCloseButton)> LoadTown;
    // The city of that tab page lets go of its map and records before the page goes.
    std::function<void(int tabIndex)> CloseTownTab;
    // A city tab became the shown one.
    std::function<void(int tabIndex)> TabShow;
    // Writes Options.xml and the per-city settings when the window closes.
    std::function<void()> SaveSettings;
    // The tool-panel tab the current city last had open (-1 none).
    std::function<int()> ToolTab;
};

class TForm1 : public QMainWindow, public TCityWindow {
    Q_OBJECT
public:
    explicit TForm1(TWorld& world, QWidget* parent = nullptr);
    ~TForm1() override;

    TMainWindowHooks Hooks;
    // Makes this the window of its TWorld's cities and binds the city hooks to it,
    // and what the data module of that world asks of the windows; the program
    // entry and the tests wire a window the same way.
    void BindWorld();
    // What the data module's handlers ask of the window: the progress bar, the
    // article of a single result, the map marks of a list, the rubric and the
    // bookmark list boxes. Unbound again when the window goes.
    void BindDataModule(TDataModule1& dm);
    // The skin manager the options dialog lists and switches skins with.
    void BindSkinManager(TSkinManager& skins);
    // The program's message loop: it returns once this window has closed,
    // whatever other windows are or were up, and at once when the window
    // closed before it began (while the first city opened). Ended by SIGTERM
    // (platform::endEventLoopsOnTerm), it closes the window as the user does.
    int RunMessageLoop();

    // The shared style sheet of rvFull, rvNedvView, rvTransp, rvTown and the print views.
    std::shared_ptr<platform::RichStyleSheet> RVStyle1;

    // ---- the features ----
    std::unique_ptr<TTownTabs> Towns;              // the city tabs and the city menu
    std::unique_ptr<TDirectoryPanel> Directory;    // the directory panel, its pages and the module menu
    std::unique_ptr<TResultCardsView> Cards;       // the result cards and their links
    std::unique_ptr<TRealEstateView> RealEstate;   // the real-estate page and tab
    std::unique_ptr<TTransportView> Transport;     // the transport page and tabs
    std::unique_ptr<TToolPanel> Tools;             // the floating tool panel and its side buttons
    std::unique_ptr<TSearchPanel> Search;          // the search tab and its drop-down lists
    std::unique_ptr<TRubricsTab> Rubrics;          // the rubric tab
    std::unique_ptr<TBookmarksTab> MapBookmarks;   // the bookmark tab
    std::unique_ptr<TMapToolBar> MapTools;         // the map tool bar, the measurement and mini map windows
    std::unique_ptr<TBanners> Banners;             // the banner and the advertising panel
    std::unique_ptr<TTownListPanel> TownList;      // the region base's list of cities
    std::unique_ptr<TMapViewController> MapView;   // moving, zooming and blinking the current map
    std::unique_ptr<TMapEventHandlers> MapEvents;  // the handlers of every city map's input
    std::unique_ptr<TCitySplash> Splash;           // the splash of an opening city
    std::unique_ptr<TfPrint> Print;                // directory printing and its preview
    std::unique_ptr<TEventsGuide> Events;          // the events guide and the TV programme
    std::unique_ptr<TObjectInfoBalloon> Balloon;   // the balloon over a clicked map object
    std::unique_ptr<TMapMarks> MapMarks;           // the logos and the pins of the results on the map
    std::unique_ptr<TfOptions> OptionsForm;        // the options dialog and the panel layouts
    std::unique_ptr<TfFindForm> FindForm;          // the find-on-map dialog
    std::unique_ptr<TfDiscont> Discounts;          // the discounts window and the discount rubric
    std::unique_ptr<TCardComments> Comments;       // the comment dialog and the card menu's comment items
    std::unique_ptr<TArticles> Articles;           // articles, the help file and the export of the results

    // ---- what every feature shows through ----
    // The objects (indexes of the map's list) into view by the city's MapMove
    // setting, inside `room` of the map (its own pixels; all of it when empty).
    void ViewMapObj(std::span<const int> ids, TGeovant& map, const QRect& room = {});
    // The objects blink for about a second.
    void StartBlink(std::span<const int> ids, TGeovant& map);
    // rvFull rebuilt from the current city's results in that mode.
    void ShowResults(int mode);

    // Shown maximised on its screen, as the program starts.
    void ShowOnScreen();
    // The hints, the edition's captions, the city menu and the tab layout.
    void FormCreate();
    // Places the floating panels for the window's size and the current
    // city's panel position (the last one laid out when it has none).
    void ArrangePanels();
    // The part of the window the city maps show in, inside its margins.
    QRect MapArea() const;

    // ---- what the city model asks of the window ----
    int PageCount() const override;
    int PageIndex(const QWidget* page) const override;
    QWidget* Page(int index) const override;
    QString PageCaption(int index) const override;
    QWidget* AddPage(const QString& caption, bool hideCloseButton) override;
    void SetPageCaption(QWidget* page, const QString& caption) override;
    QWidget* CurrentPage() const override;
    void SetCurrentPage(QWidget* page) override;
    void LayoutTabs(int tabCount) override;
    void SetTownsEnabled(bool enabled) override;
    void SetBannerTimer(bool running) override;
    void SetCaption(const QString& caption) override;
    void ShowTownPanel(bool show) override;
    void BindMapEvents(TGeovant& map) override;
    void TownMadeCurrent(TTown& town) override;
    void ShowTownResults(int mode) override;
    void ReopenNedvBase(TTown& town) override;
    void ShowModuleTabs(const TCityModules& modules) override;
    void ShowModuleMenu(const TCityModules& modules) override;
    void SetZoomButtons(bool zoomIn, bool zoomOut) override;
    void PlaceDirectoryPanel(int sprPosition) override;
    void HideToolPanel() override;
    void OpenSearchPanel() override;
    bool ToolPanelShown() const override;
    void ResetTransportPage(TTown& town) override;
    void ShowTownChooser() override;
    void ShowSplash(TTown& town, const TSplashTexts& texts) override;
    void SplashProgress(TTown& town, int position) override;
    void SplashLoaded(TTown& town) override;
    void TownMapReady(TTown& town) override;
    void NewerDataOnServer() override;
    void PanelAdsLoaded(TTown& town) override;
    void BannersLoaded(TTown& town) override;
    void ShowNextBanner() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TWorld& world_;
    TDataModule1* dataModule_ = nullptr;
};
