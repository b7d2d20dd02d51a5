#pragma once
// The transport of the main window: the routes page of the directory panel
// (rvTransp), the tool panel's page that searches the transport base (stops A
// and B, a route by name) and its page of the map's stops for a city without
// one, the timetable, and what a click on a stop of the map or on a route row
// or link of the view does. Everything acts on the current city.
#include <QComboBox>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QListWidget;
class QPushButton;
class QToolButton;
class QWidget;
class TForm1;
class TGeovant;
class TPlaceholderEdit;
class TTown;
class TTransport;
class TWorld;
struct TMarshrut;
struct TStations;

namespace platform {
class DbError;
class RichView;
struct RichHit;
} // namespace platform

// A stop or route box: tells when its list closes, however it closed; its
// list is as high as the rows it lets the user see.
class TTransportComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnCloseUp;
    void showPopup() override;
    void hidePopup() override;
};

class TTransportView : public QObject {
public:
    // rvTransp goes on the directory panel's transport page.
    TTransportView(TForm1& window, TWorld& world);

    platform::RichView* rvTransp = nullptr;

    TTransportComboBox* scbStationA = nullptr;
    TTransportComboBox* scbStationB = nullptr;
    QToolButton* sbStationA = nullptr;
    QToolButton* sbStationB = nullptr;
    QPushButton* sbFindMarshrut = nullptr;
    TTransportComboBox* scbMarshrut = nullptr;
    QToolButton* sSpeedButton36 = nullptr;
    TPlaceholderEdit* seStationFind = nullptr;
    QListWidget* slbStations = nullptr;

    // The search controls go on the tool panel's transport page, the stop
    // list on its map-stops page; the handlers of the window's transport
    // controls (the menu's timetable, the navigation tabs, the card links and
    // rows) are bound.
    void AddToolTabs(QWidget& transportPage, QWidget& mapStopsPage);
    // The stop and route boxes get their hints.
    void SetHints();

    // ---- the view ----
    // Draws rvTransp in mode 8, 9, 10 or 11 (TransportPage.h).
    void ShowTransport(int mode);
    // Flips the open state of the route with that id; null when there is none.
    TMarshrut* ChExpandedMarsh(int routeId);
    // A left click on a row of a route table: the route opens or closes.
    void RouteRowClick(int routeId);
    // The stop and "Показать маршрут" links of the view.
    void TransportLink(const platform::RichHit& hit);
    void stsTranspShow();
    void stsSpravShow();

    // ---- the transport base's page ----
    // Fills the stop box's list with the stops whose name contains `text`.
    void FilterStations(const QString& text, QComboBox& box);
    void scbStationKeyUp(TTransportComboBox& box, QKeyEvent& key);
    void scbStationCloseUp(TTransportComboBox& box);
    // The show buttons: Tag 1 chooses stop A, 2 stop B, by the box's text.
    void sbStationClick(QToolButton& button);
    // `stop` becomes stop A or B: its routes are listed, its platforms shown.
    void ChooseStop(TStations& stop, bool sideA);
    void sbFindMarshrutClick();
    void scbMarshrutKeyUp(QKeyEvent& key);
    void sSpeedButton36Click();

    // ---- the map-stops page ----
    // The current city's stop names from its map, once; the list shows them
    // unless it holds them already.
    void LoadStopNames();
    void FilterStopNames(const QString& text);
    void seStationFindKeyUp(QKeyEvent& key);
    void slbStationsClick();

    // ---- elsewhere in the window ----
    // A click on the map at object `clicked`, at pixel (x, y): a stop
    // platform of the city's transport lists its routes, shows its balloon
    // and blinks. True when it was one.
    bool StopClick(int clicked, int x, int y);
    // The timetable of the menu: the city's help file is opened.
    void N13Click();
    // The keyword box of the search page gets its hint back.
    void sSpeedButton13Click();
    // The three boxes are emptied and show their hints; the stop list of
    // another city gives way to that of `town`, which opens or becomes current.
    void ResetTransportPage(TTown& town);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TTown* town() const;
    // The city's transport to list from; null when it has none.
    TTransport* transport() const;
    // The same for an action of the user: a city whose transp.db gave none
    // says why in the view, and in a message the first time after its opening.
    TTransport* usable();
    // A statement of transp.db failed: the message says what was not found
    // and why, and the view says it in place of a short or empty list.
    // Damage leaves the city without transport for this opening.
    void failed(TTown& town, const QString& what, const platform::DbError& e);
    // The box's text, never its hint.
    static QString boxText(const QComboBox& box);
    // Opens the box's list with eight empty items (first in the stop boxes,
    // last in the route box) kept out of sight, and puts its text and caret
    // back.
    void dropDown(QComboBox& box, bool emptyFirst, const QString& text);
    void restoreText(QComboBox& box, const QString& text);
    // The city's stop names from its map, once; the list shows them unless it
    // holds them already.
    void loadStopNames(TTown& town);
    // The map objects of the platforms, shown and blinking.
    void showPlatforms(const std::vector<int>& indexes);
    // The route search between the chosen stops.
    void findPassage(TStations& a, TStations& b);
    void showRouteList(const QString& heading);
    // The pins and logos leave the current map, which is drawn again.
    void clearMapMarks();
    static void redraw(TGeovant& map);

    TForm1& window_;
    TWorld& world_;
    // The city whose stop names slbStations lists; null when none.
    const TTown* stopListTown_ = nullptr;
};
