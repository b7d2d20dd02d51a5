#pragma once
// What opening and switching cities asks of the main window. The city model
// drives the window through this interface only; the window implements it.
#include <QString>

class QWidget;
class TGeovant;
class TTown;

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
    // The city became the current one: opened just now, or `selected` (brought
    // forward from another city). The window follows it with its tool panel,
    // its map tool and the mini map.
    virtual void TownMadeCurrent(TTown& /*town*/, bool /*selected*/) {}
    // A city's map is loaded and set up: the window adds what it shows over it.
    virtual void TownMapReady(TTown&) {}
};
