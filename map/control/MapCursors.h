#pragma once
// The application's cursor table as the map uses it: cursor numbers are ints that
// the map and its owner exchange (OnCursorChange). The map's own cursors 1000..1020,
// the pan sign "ScrollM" and the placeholder for a picture that cannot be drawn are
// drawn here in code. Needs a running QGuiApplication.
#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QString>

class TZybMapCursors {
public:
    // The map's own cursors, in registration order.
    enum : int {
        ZybLeft = 1000,     // scroll zones 1000..1007
        ZybUp,
        ZybRight,
        ZybDown,
        ZybLeftUp,
        ZybRightUp,
        ZybRightDown,
        ZybLeftDown,
        Linza,              // lens instrument
        Rotate,             // rotation handle of the selected object
        MovePixel,          // vertex handle of the selected object
        ZybScrLeft,         // middle-button pan 1011..1018
        ZybScrUp,
        ZybScrRight,
        ZybScrDown,
        ZybScrLeftUp,
        ZybScrRightUp,
        ZybScrRightDown,
        ZybScrLeftDown,
        EyeDropper,         // colour picking
        ZybHand,            // hand (drag) instrument
    };
    static constexpr int First = ZybLeft;
    static constexpr int Last = ZybHand;

    // The platform's standard cursor numbers the map uses.
    enum : int {
        crDefault = 0,
        crArrow = -2,
        crCross = -3,
        crSizeNESW = -6,
        crSizeNS = -7,
        crSizeNWSE = -8,
        crSizeWE = -9,
        crHourGlass = -11,
        crHandPoint = -21,
        crSizeAll = -22,
    };

    static bool IsMapCursor(int id) { return id >= First && id <= Last; }
    // The resource name of a map cursor ("ZYBLEFT" ... "ZYBHAND"); empty for other ids.
    static QString Name(int id);
    // The cursor of a number: the map's own, a standard one, or the arrow for an
    // unknown number.
    static QCursor Cursor(int id);
    // A map cursor's 32 x 32 picture and hot spot (a null image and (0, 0) for
    // other ids).
    static QImage Picture(int id);
    static QPoint HotSpot(int id);

    // "ScrollM": the sign drawn at the point where a middle-button pan started
    // (32 x 32, transparent around it).
    static QImage ScrollSign();
    // The 32 x 32 placeholder drawn for a picture that cannot be drawn: red, a
    // white outer and a black inner frame, "Error!" in yellow.
    static QImage ErrorPicture();
};
