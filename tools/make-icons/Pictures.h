#pragma once
// The pictures of the built-in icon library, drawn in code: a coloured badge
// whose colour tells the kind of place, with a white symbol on it, on the
// library's transparent colour.
#include <QImage>
#include <QString>

inline constexpr int IconPictureCount = 62;
inline constexpr int IconPictureSize = 32;
// The transparent colour of every built-in icon, as the stream stores it
// (0x00BBGGRR): cyan.
inline constexpr unsigned IconPictureTransparent = 0x00FFFF00;

// What the icon stands for, in Russian; the library names its icons by number.
QString iconPictureTitle(int index);
QImage drawIconPicture(int index);
