#pragma once
// Small makers of the main window's controls: each sets the form name as the
// object name, and the caption and the hint where it has them.
#include <QString>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TPlaceholderEdit;

namespace platform {
class RichStyleSheet;
class RichView;
} // namespace platform

namespace formcontrols {

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, const QString& hint = {},
                        bool checkable = false);
QPushButton* pushButton(QWidget* parent, const char* name, const QString& text, const QString& hint = {});
QLabel* label(QWidget* parent, const QString& text, const char* name = nullptr);
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text, bool checked = false);
QAction* menuItem(QMenu* menu, const char* name, const QString& text, const QString& hint = {});
// The button opens the menu as it is pressed. A menu closed by a click
// elsewhere does not leave the button looking as if the mouse were still on it.
void dropDownMenu(QToolButton* button, QMenu* menu);
// A framed panel that paints its own background.
QFrame* panel(QWidget* parent, const char* name);
// A page appended to the tab control.
QWidget* page(QTabWidget* tabs, const char* name, const QString& caption);
// A search box in the form's font, the hint as its tool tip.
TPlaceholderEdit* searchBox(QWidget* parent, const char* name, const QString& hint);
// An editable combo box takes its text in a placeholder box.
QComboBox* comboBox(QWidget* parent, const char* name, bool editable);
QListWidget* listBox(QWidget* parent, const char* name);
// A rich-text view of the directory panel on the window's style sheet.
platform::RichView* resultView(QWidget* parent, const char* name,
                               const std::shared_ptr<platform::RichStyleSheet>& styles);

} // namespace formcontrols
