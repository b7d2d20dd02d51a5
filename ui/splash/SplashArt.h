#pragma once
// The splash window's own pictures, drawn when it is made: the product logo
// and the window's frame. The frame is a rounded panel on the key colour; what
// is of the key colour is not part of the window, so the corners let the
// desktop show through.
#include <QBitmap>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

// The transparent key colour of the splash (fuchsia).
inline constexpr QRgb SplashKeyColour = 0xFFFF00FF;

// The logo of the program named `programName`: a map pin over a street grid,
// the name beside it.
QPixmap DrawSplashLogo(const QString& programName, QSize size);

// The background of a splash of `size`: a rounded, bordered panel, the key
// colour outside its corners.
QImage DrawSplashFrame(QSize size);

// The window's shape: every pixel of `picture` not of the key colour.
QBitmap ShapeOutsideKeyColour(const QImage& picture);
