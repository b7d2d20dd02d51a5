#pragma once
// The city tabs: one page per open city, its map on it, every tab of the same
// width, and the "Открыть" button right of the last tab with the city menu.
#include <QObject>
#include <QPoint>
#include <QString>

class QAction;
class QEvent;
class QMenu;
class QTabWidget;
class QToolButton;
class QWidget;
class TForm1;
class TWorld;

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

class TTownTabs : public QObject {
public:
    TTownTabs(TForm1& window, TWorld& world);

    QTabWidget* spcTowns = nullptr;
    QToolButton* AddTab = nullptr;
    QMenu* TownMenu = nullptr;

    // A new tab page, placed last; its container takes the city's map.
    int AddTownPage(const QString& caption, bool hideCloseButton);
    QWidget* TownPage(int index) const;
    // Removes the tab page of that index (the page and what it holds are freed).
    void FreeTab(int index);
    void LayoutTabs(int tabCount);
    int TabWidth() const { return tabWidth_; }
    QPoint TabMousePos() const { return tabMousePos_; }

    int PageCount() const;
    int PageIndex(const QWidget* page) const; // -1 when not a tab page
    QString PageCaption(int index) const;
    // The caption as its tab draws it: shortened for the tab's width in the
    // font it is drawn in (bold on the current tab).
    QString ShownCaption(int index) const;
    void SetPageCaption(QWidget* page, const QString& caption);
    QWidget* CurrentPage() const;
    void SetCurrentPage(QWidget* page);

    // The city menu: region bases ("область", as written) first, each followed
    // by a separator, then every other city, each in discovery order.
    void FillTownMenu();
    void TownLoad1Click(QAction* item);
    void spcTownsCloseBtnClick(int index);
    // Keeps the mouse position over the tab bar (the window's event filter).
    void TabBarEvent(QObject* watched, QEvent* e);

private:
    TForm1& window_;
    TWorld& world_;
    int tabWidth_ = 150;
    QPoint tabMousePos_;
};
