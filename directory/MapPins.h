#pragma once
// The pins the program puts on a city map: note objects of type code 50 with
// an icon of the program's own icon library, standing at the centre of the
// object they mark, their text the numbers they stand for, each followed by
// ";". TBase keeps the pin lists (MapPins.cpp holds its pin routines).
#include <QString>

enum class TPinKind : int {
    Offer = 3,     // a real-estate offer
    StopType2 = 4, // a stop of a route of transport type 2
    StopType3 = 5, // of transport type 3
    StopType1 = 6, // of transport type 1 or 4
};

// The icon library every note of the program names.
inline constexpr const char* PinLibrary = "mirv-tl";
// The type code of every pin note.
inline constexpr int PinTypeCode = 50;

// The icon and the plane of a pin of that kind.
QString PinIcon(TPinKind kind);
int PinPlane(TPinKind kind);
