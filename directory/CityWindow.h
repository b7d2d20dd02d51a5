#pragma once
// What opening and switching cities asks of the main window. The city model
// drives the window through this interface only; the window implements it.
#include <QString>

class QWidget;
class TGeovant;
class TTown;

// Which of a city's modules the window shows: the tabs of the directory panel
// and the tool panel, the side buttons and the entries of the module menu.
struct TCityModules {
    bool Nedv = false;     // real estate
    bool Transp = false;   // transport
    int TranspVariant = 0; // 1 the map's stops, 2 the transport base
    bool Afisha = false;   // events guide
    bool Rasp = false;     // transport timetable
    bool Discont = false;  // discounts
    bool TVShow = false;   // TV programme
    bool View3D = false;
};

// What the splash of an opening city shows besides its pictures and tips.
struct TSplashTexts {
    QString TownName;
    QString DataDate;
    QString PhoneCode;
    QString PhoneS;
    QString PhoneM;
    QString WWW;
    QString Email;
};

class TCityWindow {
public:
    virtual ~TCityWindow() = default;

    // ---- the city tabs ----
    virtual int PageCount() const = 0;
    virtual int PageIndex(const QWidget* page) const = 0; // -1 when not a tab page
    virtual QWidget* Page(int index) const = 0;
    virtual QString PageCaption(int index) const = 0;
    // A new tab page, placed last; the city's map goes into its layout.
    virtual QWidget* AddPage(const QString& caption, bool hideCloseButton) = 0;
    virtual void SetPageCaption(QWidget* page, const QString& caption) = 0;
    virtual QWidget* CurrentPage() const = 0;
    virtual void SetCurrentPage(QWidget* page) = 0;
    virtual void LayoutTabs(int tabCount) = 0;
    virtual void SetTownsEnabled(bool enabled) = 0;

    // ---- the rest of the window ----
    virtual void SetBannerTimer(bool running) = 0;
    // The main window's caption; on this desktop it is also the task-bar title.
    virtual void SetCaption(const QString& caption) = 0;
    // The region base's list of the other cities: shown (and filled) or hidden.
    virtual void ShowTownPanel(bool show) = 0;
    // A city's new map gets the window's handlers of its mouse, key, scale,
    // blink and load events.
    virtual void BindMapEvents(TGeovant& map) = 0;
    // The city became the current one, opened just now or brought forward:
    // the window shows its map tool and attaches the mini map to its map.
    virtual void TownMadeCurrent(TTown& town) = 0;
    // The current city's results shown again, in the result mode given.
    virtual void ShowTownResults(int mode) = 0;
    // The city became current again: its real-estate base, when it has one
    // open, is opened anew for it.
    virtual void ReopenNedvBase(TTown& town) = 0;

    // ---- a city's modules ----
    // The directory panel's real-estate and transport tabs with the tab width
    // for them, and the tool panel's transport pages by the variant.
    virtual void ShowModuleTabs(const TCityModules& modules) = 0;
    // The module menu's entries, the button that opens it, the side buttons of
    // real estate and transport, and the 3D button.
    virtual void ShowModuleMenu(const TCityModules& modules) = 0;
    virtual void SetZoomButtons(bool zoomIn, bool zoomOut) = 0;
    // The directory panel, the tool bars, the city list and the zoom slider
    // laid out for the city's panel position (0 left, 1 right; other values
    // leave the layout as it is).
    virtual void PlaceDirectoryPanel(int sprPosition) = 0;
    virtual void HideToolPanel() = 0;
    // The tool panel opens on its search tab, its side button down.
    virtual void OpenSearchPanel() = 0;
    virtual bool ToolPanelShown() const = 0;
    // The stop and route boxes of the transport page are emptied and show
    // their hints; its list of the map's stops follows the current city.
    virtual void ResetTransportPage(TTown&) {}

    // No city of the load list opened: the window is made usable and offers
    // the list of the cities to open one.
    virtual void ShowTownChooser() {}

    // ---- the splash of an opening city ----
    // Shows a new splash for `town` (freeing the one it had) and disables the
    // window until the splash ends. Throws when the splash cannot be made.
    virtual void ShowSplash(TTown& town, const TSplashTexts& texts) = 0;
    // The city's loading progress on its splash, -10..105; no splash, nothing.
    virtual void SplashProgress(TTown& town, int position) = 0;
    // Loading is over: the splash waits for "Далее". Without a splash the
    // window is enabled at once.
    virtual void SplashLoaded(TTown& town) = 0;
    // A city's map is loaded and set up: the window adds what it shows over it.
    virtual void TownMapReady(TTown& town) = 0;
    // The server has newer data for an opening city: the window has the
    // updater started by itself (a window that shows nothing starts none).
    virtual void NewerDataOnServer() {}

    // ---- the advertising pictures ----
    // The city's panel pictures are read (or failed): the window shows them.
    virtual void PanelAdsLoaded(TTown& town) { (void)town; }
    // The city's banners are read (or failed): the rotation starts at once.
    virtual void BannersLoaded(TTown& town) { (void)town; }
    // The city was brought forward again: the banner after the one it had on show.
    virtual void ShowNextBanner() {}
};
