#pragma once
// The pins of a result list on the city map: one note on every map object of
// every organisation of the list, put through the map's edit buffer, whose
// icon tells whether an organisation standing there has an article or a
// note. A pin can be selected to list the organisations standing there. Other
// lists (real-estate offers, stops) pin through the same lists of the base.
#include "directory/Records.h"
#include "directory/search/SearchRun.h"

#include <QString>

class TBase;
class TDataModule1;
class TGeovant;
class TTown;

inline constexpr int PinType = 50;
// Planes of a pin: plain, with an article, with a note; 3 higher while it is
// selected. Real-estate pins stand on PinNedvPlane.
inline constexpr int PinPlane = 50;
inline constexpr int PinArticlePlane = 51;
inline constexpr int PinNotePlane = 52;
inline constexpr int PinSelectedRise = 3;
inline constexpr int PinNedvPlane = 56;

// The icon of a pin on `plane` (50..55): "F-1", "!-1" or "I-1", with "-B" on
// the planes of a selected pin.
QString PinIcon(int plane);

// A pin on every map object of every result that passes the area filter.
void PinResults(TBase& base, TGeovant& map);
// The pins of the other lists: a real-estate offer, and a stop of a route by
// its kind of transport.
enum class TPinKind : int {
    Offer = 3,     // "NDV" on PinNedvPlane
    StopType2 = 4, // "37" on PinStopPlane
    StopType3 = 5, // "36"
    StopType1 = 6, // "38", also for transport type 4
};
inline constexpr int PinStopPlane = 57;
// A pin of `kind` on object `objectIndex` whose text is `number` + ";", or
// the number added to the pin already there (which then takes an offer's
// look for an offer); an index that names no object gets none.
void PinObject(TBase& base, TGeovant& map, int objectIndex, int number, TPinKind kind);
// Deletes every pin, newest first, and empties the pin lists. The result
// logos, which are newer than the pins, go first.
void ClearPins(TBase& base, TGeovant& map);
// Whether the object at `index` is one of the base's pins.
bool IsPinNote(const TBase& base, int index);

// What a click on a pin asks for.
struct TPinClick {
    enum Kind { Nothing, Offers, Organisations } What = Nothing;
    QString Ids;      // the pin's text: ids, each followed by ";"
    int Target = -1;  // the object the pin stands on
};
// A click on the pin note `noteIndex`: the selected pins go back to their
// plain icons, this one becomes selected (a real-estate pin is not), and the
// ids it lists are handed back.
TPinClick SelectPin(TBase& base, TGeovant& map, int noteIndex);
// The pin standing on `target` gets the selected look again (after the pins
// were put anew); nothing when there is none.
void MarkPinSelected(TBase& base, TGeovant& map, int target);
// The organisations whose ids a pin lists, by title, under the caption
// "Выборка по карте (" + their number + ")"; a text without ids lists none.
// NotRun when `town` is not the city info.db is connected to.
TSearchRun ShowPinResults(TDataModule1& dm, TTown& town, const QString& ids);
