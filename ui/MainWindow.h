#pragma once
// The main window of the directory program: the city tabs with their maps, the
// floating tool panel (search, rubrics, transport, bookmarks, real estate), the
// directory panel with the result views, the map tool bar, the advertising
// panel, the drop-down lists of the search boxes, the popup menus, the timers
// and the style sheet shared by its rich-text views. Controls carry their form
// names as members and as object names.
#include "directory/CityWindow.h"
#include "map/control/MyImage.h"
#include "platform/RichStyles.h"
#include "ui/SearchLists.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <span>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QToolButton;
class QUrl;
class TPlaceholderEdit;
class TfAfisha;
class TfMeasureResult;
class TfMinimap;
class TGeovant;
class TLineMashtab;
struct TMain;
class TTown;
struct TZYBMapBrush;
struct TZYBMapObjectMem;
struct TZYBMapPen;
class TWorld;

namespace platform {
class RichView;
struct RichHit;
}

// The geometry of the city tabs: every tab gets the same width, the "Открыть"
// button stands right of the last tab.
struct TTabLayout {
    int TabWidth = 150;
    int AddTabLeft = 10;
    bool operator==(const TTabLayout&) const = default;
};
// tabControlWidth W, addTabWidth A, currentTabWidth T, tabCount N.
TTabLayout LayoutTabsGeometry(int tabControlWidth, int addTabWidth, int currentTabWidth, int tabCount);

// Caption of a city in the city menu: name + " (" + month name + " " + year + ")".
QString TownMenuCaption(const QString& name, int year, int month);
// "Январь".."Декабрь" for 1..12; empty for anything else.
QString MonthName(int month);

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

// Where the card links hand on what other parts of the window act on. A link
// whose hook is unset does nothing.
struct TCardLinkHooks {
    // A rubric link: shows the rubric whose name equals the link text.
    std::function<void(const QString& name)> FindTopicByName;
    // A user-rubric link: shows the user rubric of that id.
    std::function<void(int id)> ShowUserTopic;
    // Opens the organisation's article (the article link, and opening a card).
    std::function<void(TTown&, TMain&)> ShowArticle;
    // The discount link: the discount window for the organisation.
    std::function<void(TTown&, TMain&)> ShowDiscont;
    // Links of the transport view (stops, routes) and the coverage-zone link.
    std::function<void(const platform::RichHit&)> TransportLink;
    // Links of the real-estate view (agencies, all offers).
    std::function<void(const platform::RichHit&)> NedvLink;
    // Before the card menu opens: the organisation id of the card, -1 outside one.
    std::function<void(int id)> PrepareCardMenu;
};

class TForm1 : public QMainWindow, public TCityWindow {
    Q_OBJECT
public:
    explicit TForm1(TWorld& world, QWidget* parent = nullptr);
    ~TForm1() override;

    TMainWindowHooks Hooks;
    TCardLinkHooks CardLinks;
    // The one clock of the cards and the working hours; tests put their own.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };
    // Makes this the window of its TWorld's cities and binds the city hooks to it;
    // the program entry and the tests wire a window the same way.
    void BindWorld();

    // The shared style sheet of rvFull, rvNedvView, rvTransp, rvTown and the print views.
    std::shared_ptr<platform::RichStyleSheet> RVStyle1;

    // ---- city tabs (the maps live on the tab pages) ----
    QTabWidget* spcTowns = nullptr;
    QToolButton* AddTab = nullptr;
    QMenu* TownMenu = nullptr;
    // A new tab page, placed last; its container takes the city's map.
    int AddTownPage(const QString& caption, bool hideCloseButton);
    QWidget* TownPage(int index) const;
    // Removes the tab page of that index (the page and what it holds are freed).
    void FreeTab(int index);
    void LayoutTabs(int tabCount) override;
    int TabWidth() const { return tabWidth_; }
    QPoint TabMousePos() const { return tabMousePos_; }

    // ---- what the city model asks of the window ----
    int PageCount() const override;
    int PageIndex(const QWidget* page) const override;
    QWidget* Page(int index) const override { return TownPage(index); }
    QString PageCaption(int index) const override;
    QWidget* AddPage(const QString& caption, bool hideCloseButton) override;
    void SetPageCaption(QWidget* page, const QString& caption) override;
    QWidget* CurrentPage() const override;
    void SetCurrentPage(QWidget* page) override;
    void SetTownsEnabled(bool enabled) override;
    void SetBannerTimer(bool running) override;
    void SetCaption(const QString& caption) override;
    void ShowTownPanel(bool show) override;
    void BindMapEvents(TGeovant& map) override;
    void ShowModuleTabs(const TCityModules& modules) override;
    void ShowModuleMenu(const TCityModules& modules) override;
    void SetZoomButtons(bool zoomIn, bool zoomOut) override;
    void HideToolPanel() override;
    void OpenSearchPanel() override;
    bool ToolPanelShown() const override;
    void ShowSplash(TTown& town, const TSplashTexts& texts) override;
    void SplashProgress(TTown& town, int position) override;
    void SplashLoaded(TTown& town) override;

    // A map's loading progress (percent) goes to the splash of the city whose
    // map it is; a failure is diagnostic 18.
    void Geovant1Progress(TGeovant& sender, int position);

    // ---- showing map objects (always on the current city's map) ----
    // Brings the objects (indexes of the map's list) into view by the city's
    // MapMove setting; an empty list does nothing. Does not blink.
    void ViewMapObj(std::span<const int> ids, TGeovant& map);
    // Makes the objects blink for about a second.
    void StartBlink(std::span<const int> ids, TGeovant& map);
    // Animated travel of the map's view centre to (X, Y) and of its scale to
    // `scale`; blocks until the last frame is drawn.
    void FlyTo(TGeovant& map, TLineMashtab* slider, float X, float Y, float scale);
    // Scale += delta on the current city's map, keeping the view centre.
    void ChangeScale1(int delta);
    // The house-number font follows the scale (scale / the city's Font setting).
    void UpdateHouseNumberFont(TGeovant& map, double scale);
    // Zoom about a pixel of the current city's map, so that the point under it
    // stays there; ZoomAtMouse keeps the scale within the city's range.
    void ZoomAtMouse(double factor, QPoint mouse);
    void ZoomToScaleAtMouse(double newScale, QPoint mouse);
    void sbZoomInClick();
    void sbZoomOutClick();
    void ActionMapZoomInExecute() { sbZoomInClick(); }
    void ActionMapZoomOutExecute() { sbZoomOutClick(); }
    void sB3dClick();
    void Geovant1MouseWheel(TGeovant& sender, int wheelDelta, QPoint mousePos, bool& handled);
    void Geovant1ChangeScale(TGeovant& sender);
    // The blink colours of an object (handed over with pen and brush already
    // inverted); ends the sender's blink once a second has passed.
    void Geovant1BlinkObject(TGeovant& sender, const TZYBMapObjectMem& object, TZYBMapPen& pen,
                             TZYBMapBrush& brush);
    // The zoom slider moved: its scale goes to the current city's map.
    void OnMashtabChangeMy(float scale);
    void TownMapReady(TTown& town) override;
    // True only while a flight runs.
    bool Flying = false;
    QElapsedTimer BlinkStart;
    // Called after each drawn frame of a flight.
    std::function<void(TGeovant&)> OnFlightFrame;

    // ---- the handlers of every city map (they act on the current city) ----
    int ClickedIndex = -1; // object of the last handled click; -1 none
    int MouseX = 0;        // last mouse position over a map, in its pixels
    int MouseY = 0;
    bool Scrolling = false; // between a map's before- and after-scroll
    // The window's origin at the last press with the drag tool: a release
    // after the map moved on both axes is a drag, not a click.
    double DragStartX = 0;
    double DragStartY = 0;
    void Geovant1MouseDown(TGeovant& sender, Qt::MouseButton button, TShiftState shift, int x, int y);
    void Geovant1MouseUp(TGeovant& sender, Qt::MouseButton button, TShiftState shift, int x, int y);
    void Geovant1MouseMove(TGeovant& sender, TShiftState shift, int x, int y);
    void Geovant1MouseLeave(TGeovant& sender);
    void Geovant1BeforeScroll(TGeovant& sender);
    void Geovant1AfterScroll(TGeovant& sender);
    void Geovant1KeyDown(TGeovant& sender, int& key, TShiftState shift);
    void Geovant1CursorChange(int& cursor, bool& active);
    void Geovant1Measure(TGeovant& sender, double length, double lastSegment, QString& text);
    // Lists the organisations of the clicked building, or blinks the clicked
    // street's houses, from the current map's edit buffer.
    void HouseClickGeovant();
    // Collects the house numbers of a street from the map into the current
    // city's street at streetIndex; their number, or -1 when there are none
    // or streetIndex is -1 (then nothing is stored).
    int FindAllHousesGeovant(const QString& street, int streetIndex, TGeovant& map);
    // The chosen line of the street or house drop-down list shown on the map.
    void StreetClick();
    void HouseClick();
    // "1 234.5 м": whole kilometres, metres and one truncated decimal.
    static QString FormatDistance(double metres);
    // Asks a Yes/No question owned by the window; unset, a message box asks.
    std::function<bool(const QString& text, const QString& title)> AskQuestion;

    // ---- city list panel ----
    QWidget* sTownPanel = nullptr;
    platform::RichView* rvTown = nullptr;
    QPushButton* btn1 = nullptr;
    // Fills rvTown with the cities other than the current one.
    void ShowTownList();

    // ---- floating tool panel ----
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

    // search tab
    TPlaceholderEdit* sEMegaFind = nullptr;
    TPlaceholderEdit* sETitle = nullptr;
    TPlaceholderEdit* sEPhone = nullptr;
    TPlaceholderEdit* sETopic = nullptr;
    TPlaceholderEdit* sEStreet = nullptr;
    TPlaceholderEdit* sENumber = nullptr;
    TPlaceholderEdit* sEWWW = nullptr;
    TPlaceholderEdit* sEEmail = nullptr;
    QToolButton* sSpeedButton13 = nullptr; // icon left of the keyword box
    QToolButton* sSpeedButton20 = nullptr; // clear buttons, one per box
    QToolButton* sSpeedButton19 = nullptr;
    QToolButton* sSpeedButton18 = nullptr;
    QToolButton* sSpeedButton16 = nullptr;
    QToolButton* sSpeedButton21 = nullptr;
    QToolButton* sSpeedButton14 = nullptr;
    QToolButton* sSpeedButton15 = nullptr;
    QPushButton* sBClear = nullptr;
    QPushButton* sBFind = nullptr;
    QCheckBox* scbFindInArea = nullptr;
    QProgressBar* sProgressBar1 = nullptr;
    QToolButton* sSpeedButton4 = nullptr;
    // The eight search boxes in the order keyword, name, telephone, rubric,
    // street, house, web address, e-mail.
    QList<TPlaceholderEdit*> SearchBoxes() const;

    // rubric tab
    TPlaceholderEdit* sEdit1 = nullptr;
    QListWidget* sListBox1 = nullptr;
    QRadioButton* sRadioButton1 = nullptr; // "Общие рубрики"
    QRadioButton* sRadioButton2 = nullptr; // "Ваши рубрики"
    QListWidget* sListBox2 = nullptr;
    QToolButton* sSpeedButton23 = nullptr;
    QToolButton* sSpeedButton24 = nullptr;
    QToolButton* sSpeedButton25 = nullptr;

    // transport tabs
    QComboBox* scbStationA = nullptr;
    QComboBox* scbStationB = nullptr;
    QToolButton* sbStationA = nullptr;
    QToolButton* sbStationB = nullptr;
    QPushButton* sbFindMarshrut = nullptr;
    QComboBox* scbMarshrut = nullptr;
    QToolButton* sSpeedButton36 = nullptr;
    TPlaceholderEdit* seStationFind = nullptr;
    QListWidget* slbStations = nullptr;

    // bookmark tab
    QListWidget* lbMapBookmark = nullptr;
    QToolButton* sSpeedButton1 = nullptr;
    QToolButton* sSpeedButton2 = nullptr;
    QToolButton* sSpeedButton17 = nullptr;

    // real-estate tab
    QGroupBox* sGroupBoxArea = nullptr;
    QList<QCheckBox*> AreaBoxes; // sCheckBox1, 2, 6, 4, 5, 3, 7, 14, 15, 16 in district order
    QGroupBox* sGroupBoxRooms = nullptr;
    QList<QCheckBox*> RoomBoxes; // sCheckBox8..sCheckBox13
    QLineEdit* seNedvPriceBeg = nullptr;
    QLineEdit* seNedvPriceEnd = nullptr;
    QComboBox* scbNedvTypes = nullptr;
    QPushButton* sbNedvUpdate = nullptr;
    QPushButton* sbNedvFind = nullptr;
    QComboBox* scbAgent = nullptr;

    // ---- drop-down lists of the search boxes (children of the window, raised) ----
    QListWidget* sLTopicBox = nullptr;
    QListWidget* sLStreetBox = nullptr;
    QListWidget* sLNumberBox = nullptr;

    // ---- directory panel ----
    QWidget* sBannerPanel = nullptr;
    QLabel* BannerImage = nullptr;
    QToolButton* ToolButton = nullptr;
    QToolButton* TopicButton = nullptr;
    QToolButton* BookmarkBtn = nullptr;
    QToolButton* TranspButton = nullptr;
    QToolButton* NedvBtn = nullptr;
    QToolButton* sbMenu = nullptr;
    QMenu* DDaddition = nullptr;
    QAction* N12 = nullptr;
    QAction* N13 = nullptr;
    QAction* nDiscont = nullptr;
    QAction* nTV = nullptr;
    QTabWidget* spcNavigate = nullptr;
    QWidget* stsSprav = nullptr;
    QWidget* stsNedv = nullptr;
    QWidget* stsTransp = nullptr;
    platform::RichView* rvFull = nullptr;
    platform::RichView* rvNedvView = nullptr;
    QComboBox* scbNedvSort = nullptr;
    platform::RichView* rvTransp = nullptr;
    QWidget* sSpravBtnPanel = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* sBHistoryBack = nullptr;
    QToolButton* sBHistoryNext = nullptr;
    QPushButton* sSpeedButton5 = nullptr; // "Показать"
    QPushButton* sSpeedButton6 = nullptr; // "Скрыть"

    // ---- map tool bar ----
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

    // ---- advertising panel ----
    QWidget* sRecBtnPanel = nullptr;
    QLabel* ImPanel = nullptr;
    QLabel* imPanel2 = nullptr;

    // ---- context menu of the result views ----
    QMenu* PopupMenu1 = nullptr;
    QAction* N6 = nullptr;  // "Копировать выделенное"
    QAction* N7 = nullptr;  // "Копировать всю карточку"
    QAction* N4 = nullptr;
    QAction* N5 = nullptr;
    QAction* N8 = nullptr;
    QAction* N11 = nullptr; // "Д&обавить рубрику"
    QAction* N16 = nullptr; // "И&зменить рубрику"
    QAction* N15 = nullptr;
    QAction* N9 = nullptr;
    QAction* N10 = nullptr;

    // ---- actions and timers ----
    QObject* ActionList1 = nullptr;
    QAction* ClearLogo = nullptr;
    QAction* StreetCompare = nullptr;
    QTimer* BannerTimer = nullptr;
    QTimer* MenuTimer = nullptr;

    // ---- handlers of the window and of the city list ----
    void FormCreate();
    void TownLoad1Click(QAction* item);
    void rvTownJump(const platform::RichHit& hit);
    void btn1Click();
    void spcTownsCloseBtnClick(int index);
    void sSpeedButton6Click();
    void sSpeedButton5Click();

    // ---- the search panel ----
    // "Найти": runs the current city's search and lists what it found.
    void sBFindClick();
    // "Очистить": every box empty, its city's texts with it; then every box
    // shows its placeholder again.
    void sBClearClick();
    // Boxes showing their placeholder are emptied, and with them their texts
    // of the current city, so that no placeholder is ever searched for.
    void ClearPlaceholders();
    // Every empty box shows its placeholder again.
    void RestorePlaceholders();
    // The boxes get the current city's stored texts.
    void RestoreSearchFields();

    // ---- the result cards ----
    // Rebuilds rvFull from the current city's results: mode 1 the cards, the
    // others the message of an empty list. A new list starts at the top.
    void ShowResults(int mode);
    void ShowTownResults(int mode) override { ShowResults(mode); }
    // A left click on a cell of a result view: a card's head toggles the card.
    void SelectCell(const platform::RichHit& hit);
    // A right click on a result view: the card menu for the card under it.
    void SelectCellRight(const platform::RichHit& hit, const QPoint& globalPos);
    // Flips the card of the result whose id, in decimal, is `idText`; the
    // record, or null when there is none.
    TMain* ChExpanded(const QString& idText);
    // "Развернуть все карточки" and "Свернуть все карточки".
    void SpeedButton1Click();
    void SpeedButton2Click();
    // The history buttons: the previous or next result list.
    void sBHistoryBackClick();
    void sBHistoryNextClick();
    // A link of rvFull, rvNedvView or rvTransp was clicked.
    void rvFullJump(const platform::RichHit& hit);
    // The edition servers the web links and the catalogue go through.
    QStringList DataServers;
    // Caption of the article link of a card whose article is a PDF report;
    // empty for the cards' own caption.
    QString PdfReportCaption;

    // Places the floating panels for the window's size.
    void ArrangePanels();

    // ---- the events guide ----
    TfAfisha* fAfisha = nullptr;
    // "Афиша города": the guide of the current city, modally.
    void N12Click();
    // "Телепрограмма": the current city's TV programme.
    void nTVClick();

    // ---- the tool panel's tabs, the map tools, the mini map, the hints ----
    TfMeasureResult* fMeasureResult = nullptr;
    TfMinimap* fMinimap = nullptr;
    // The pictures sbMenu cycles through; none unless given.
    QList<QIcon> sAlphaImageList4;
    // Side buttons: each opens the panel on its tab, or closes it when the
    // panel shows that tab already.
    void ToolButtonClick();
    void TopicButtonClick();
    void BookmarkBtnClick();
    void sPageControl1Change(int index);
    // The panel's close button.
    void sSpeedButton28Click();
    void sSBdragmapClick();
    void sSBlinseClick();
    // The measuring tool on, or off again when it is on.
    void sSBmeasureClick();
    void sSpeedButton32Click();
    void sBMiniMapClick();
    void sbUpdateClick();
    // Every search box holding the user's text shows its placeholder again.
    void sSpeedButton4Click();
    void MenuTimerTimer();
    // The current city's map tool: 1 drag, 2 lens, 3 measure.
    void SetTool(int tool);
    // The map tool buttons as the city's tool setting says.
    void ShowTool(int tool);
    // The mini map shows this city's map, and no other map keeps it.
    void AttachMiniMap(TTown& town);
    void TownMadeCurrent(TTown& town) override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void pressToolButton(int tab);
    void buildToolHandlers();
    QToolButton* sideButtonOf(const QWidget* page) const;
    void syncSideButtons();
    // Opens the panel on the page, or closes it when it shows that page;
    // true when the panel is open afterwards.
    bool toggleToolTab(QWidget* page);
    void setToolTab(int tab);
    int menuImage_ = 0;
    void buildTownTabs();
    void buildTownPanel();
    void buildToolPanel();
    void buildSearchTab();
    void buildTopicTab();
    void buildTransportTabs();
    void buildBookmarkTab();
    void buildNedvTab();
    void buildDropDowns();
    void buildSearchActions();
    void buildSearchListEvents();
    QListWidget* dropDown(TDropKind kind) const;
    void showDropDown(TDropKind kind);
    // Keys and focus changes of the rubric, street and house boxes and lists.
    void searchListEvent(QObject* watched, QEvent* e);

    TSearchLists searchLists_;
    void buildDirectoryPanel();
    void buildResultEvents();
    // ShowResults keeping the scroll position: a card toggled, the hours shown.
    void showResults(int mode, bool keepScroll);
    // Opens the web page or mail address; nothing else leaves the program.
    void openLink(const QUrl& url);
    void buildMapToolBar();
    void buildAdPanel();
    void buildMenus();
    void buildEventsGuide();
    void buildTimers();
    // The handlers of the view: wheel, scale change, blink colours.
    void BindMapViewEvents(TGeovant& map);
    // The street and house drop-down lists' choices reach the map.
    void buildPickerEvents();
    void showStreetOnMap(const QString& street);
    // The organisation of the clicked logo (97 a result logo, 98 and 99 fixed ones).
    void showLogoOrganisation(TTown& town, int typeCode);

    TWorld& world_;
    int tabWidth_ = 150;
    QPoint tabMousePos_;
    QPoint dragGrab_; // where the drag bar was pressed
    bool panelHidden_ = false; // sBannerPanel's Tag
    int rememberedHeight_ = 0; // the Tag of "Скрыть"
};
