#pragma once
// The updater's pictures, drawn here: the three frames of the tray icon, which
// turn while a check or an install run works, and the install button's picture
// of each edition.
#include <QIcon>

inline constexpr int TrayFrameCount = 3;

QIcon TrayImage(int Frame);
// 0 the product, 1 "КвилоБУР", 2 "вексаЛОТА".
QIcon MenuImage(int Edition);
// The picture index of an edition's install button.
int MenuImageIndex(const QString& ProgramName);
