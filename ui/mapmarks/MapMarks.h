#pragma once
// What the window puts on the current city's map besides the map itself: the
// permanent logo layer once a map is loaded, and the pins and result logos of
// the result list shown, renewed with every list. A click on a pin lists the
// organisations standing there; the selected pin keeps its look while its
// list is shown.
#include "directory/Records.h"

#include <QObject>
#include <QString>

#include <functional>

class TForm1;
class TGeovant;
class TTown;
class TWorld;

class TMapMarks : public QObject {
public:
    TMapMarks(TForm1& window, TWorld& world);

    // Lists the real-estate offers of a real-estate pin (its ids); unset, such
    // a pin does nothing.
    std::function<void(const QString& ids)> ShowNedvByIds;

    // OnAfterLoad of every city map: the logo layer of the city the map
    // belongs to (Error#17 when the logo tables do not read).
    void Geovant1AfterLoad(TGeovant& sender);
    // The map layer of the city's results anew: the old logos and pins go,
    // the pins and logos of the current results come; the map is redrawn.
    void RenewResultLayer(TTown& town);
    // The logos and pins of the city leave its map (before a user-rubric list).
    void RemoveResultMarks(TTown& town);
    // A click on the current map's object `index`: true when it is a pin,
    // which is then selected and lists what stands there.
    bool PinClick(int index);
    // After a click: the result logos are put again, last on the map.
    void RefreshResultLogos(TTown& town);
    // The suspended action ClearLogo: the logos and pins are hidden.
    void ClearLogoExecute();
    // The city's tab closes: the list of its pin chosen last is let go.
    void ForgetTown(const TTown& town);

private:
    TForm1& window_;
    TWorld& world_;
    // The pin chosen last and the list it gave: the pins put for that list
    // show it selected again.
    const TTown* selectedTown_ = nullptr;
    int selectedTarget_ = -1;
    TResults selectedList_;
};
