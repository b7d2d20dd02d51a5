#pragma once
// The handlers of every city map's events (bound to each city's map when it
// opens); they always act on the current city. A click on a building lists
// its organisations, on a street blinks its houses, on a logo shows its
// organisation, on another city's label of the region map offers to open it;
// the arrow and zoom keys move the view; the measuring tool reports its length.
#include "map/control/MyImage.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class TForm1;
class TGeovant;
class TTown;
class TWorld;

class TMapEventHandlers : public QObject {
public:
    TMapEventHandlers(TForm1& window, TWorld& world);

    int ClickedIndex = -1; // object of the last handled click; -1 none
    int MouseX = 0;        // last mouse position over a map, in its pixels
    int MouseY = 0;
    bool Scrolling = false; // between a map's before- and after-scroll
    // The window's origin at the last press with the drag tool: a release
    // after the map moved on both axes is a drag, not a click.
    double DragStartX = 0;
    double DragStartY = 0;
    // Asks a Yes/No question owned by the window; unset, a message box asks.
    std::function<bool(const QString& text, const QString& title)> AskQuestion;

    // Map and street maintenance; the list is suspended, so nothing runs them.
    QObject* ActionList1 = nullptr;
    QAction* ClearLogo = nullptr;
    QAction* StreetCompare = nullptr;

    // A city's new map gets these handlers, those of the view and its load progress.
    void BindMapEvents(TGeovant& map);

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
    // "1 234.5 м": whole kilometres, metres and one truncated decimal.
    static QString FormatDistance(double metres);

private:
    // The organisation of the clicked logo (97 a result logo, 98 and 99 fixed ones).
    void showLogoOrganisation(TTown& town, int typeCode);

    TForm1& window_;
    TWorld& world_;
};
