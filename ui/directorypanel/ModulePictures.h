#pragma once
// The pictures of the module menu button, drawn by the program: one per
// module the menu opens, in the order of the full list the button's own list
// is cut from.
#include <QIcon>
#include <QList>

// Index of each picture in ModulePictures().
enum TModulePicture { DiscountPicture = 0, TimetablePicture = 1, EventsPicture = 2, TVPicture = 3 };

// Discounts (a "%" badge), the transport timetable (a bus), the events guide
// (a ticket) and the TV programme (a television set).
QList<QIcon> ModulePictures();
