#pragma once
// Small makers of the main window's controls: each sets the form name as the
// object name, the caption and the hint.
#include <QString>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;

namespace mainwindow {

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, const QString& hint = {},
                        bool checkable = false);
QPushButton* pushButton(QWidget* parent, const char* name, const QString& text, const QString& hint = {});
QLabel* label(QWidget* parent, const QString& text, const char* name = nullptr);
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text, bool checked = false);
QAction* menuItem(QMenu* menu, const char* name, const QString& text, const QString& hint = {});

} // namespace mainwindow
