#pragma once
// The pictures of the program's own icon library "mirv-tl", which every city's
// "pict.lib" carries beside the city's own icons: the map pins of a result list
// and the organisations' logos. Also the logo pictures the directory keeps for
// its permanent logo layer.
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

// The library name the program's notes carry.
inline constexpr const char* TownLibraryName = "mirv-tl";
// The transparent colour of the icons (0x00BBGGRR cyan) and of the logo
// pictures of the directory (0x00BBGGRR magenta).
inline constexpr unsigned TownIconTransparent = 0x00FFFF00;
inline constexpr unsigned LogoPictureTransparent = 0x00FF00FF;

// "F-1" (a plain pin), "!-1" (the organisation has an article), "I-1" (it has a
// note), each also with "-B" appended for the selected pin.
QStringList pinPictureNames();
// A 32 x 32 pin whose tip is the picture's centre, where a note is anchored;
// a null image for a name that is no pin.
QImage drawPinPicture(const QString& name);

// The brand of an organisation's title: the name in «», else the whole title.
QString logoBrand(const QString& title);
// A 32 x 32 round emblem with the brand's initials, for a logo note "logo_" + id.
QImage drawLogoIcon(const QString& brand, int hue);
// A plate with the brand written on it, on the magenta transparent colour, for
// a logo picture of the map.
QImage drawLogoPlate(const QString& brand, int hue, int width, int height);
