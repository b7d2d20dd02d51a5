#pragma once
// The search tab of the tool panel: the eight search boxes with their clear
// buttons, "Найти" and "Очистить", the drop-down lists of the rubric, street
// and house boxes, and the street and house pickers, which show their choice
// on the map. The boxes are shared by all cities; each city keeps its texts.
#include "ui/search/SearchLists.h"

#include <QList>
#include <QObject>

#include <array>

class QCheckBox;
class QEvent;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;
class TForm1;
struct TDataModuleEvents;
class TPlaceholderEdit;
class TWorld;

class TSearchPanel : public QObject {
public:
    // The controls go on the tool panel's search page.
    TSearchPanel(TForm1& window, TWorld& world);

    TPlaceholderEdit* sEMegaFind = nullptr;
    TPlaceholderEdit* sETitle = nullptr;
    TPlaceholderEdit* sEPhone = nullptr;
    TPlaceholderEdit* sETopic = nullptr;
    TPlaceholderEdit* sEStreet = nullptr;
    TPlaceholderEdit* sENumber = nullptr;
    TPlaceholderEdit* sEWWW = nullptr;
    TPlaceholderEdit* sEEmail = nullptr;
    QToolButton* sSpeedButton13 = nullptr; // icon left of the keyword box
    QToolButton* sSpeedButton20 = nullptr; // clear buttons, one per box
    QToolButton* sSpeedButton19 = nullptr;
    QToolButton* sSpeedButton18 = nullptr;
    QToolButton* sSpeedButton16 = nullptr;
    QToolButton* sSpeedButton21 = nullptr;
    QToolButton* sSpeedButton14 = nullptr;
    QToolButton* sSpeedButton15 = nullptr;
    QPushButton* sBClear = nullptr;
    QPushButton* sBFind = nullptr;
    QCheckBox* scbFindInArea = nullptr;
    QProgressBar* sProgressBar1 = nullptr;
    QToolButton* sSpeedButton4 = nullptr;

    // ---- drop-down lists of the search boxes (children of the window, raised) ----
    QListWidget* sLTopicBox = nullptr;
    QListWidget* sLStreetBox = nullptr;
    QListWidget* sLNumberBox = nullptr;

    // The eight search boxes in the order keyword, name, telephone, rubric,
    // street, house, web address, e-mail.
    QList<TPlaceholderEdit*> SearchBoxes() const;
    // The drop-down lists, and the handlers of the boxes, the buttons and the lists.
    void AddDropDowns();
    // The eight boxes get their hints.
    void SetHints();

    // "Найти": runs the current city's search and lists what it found.
    void sBFindClick();
    // "Очистить": every box empty, its city's texts with it; then every box
    // shows its placeholder again.
    void sBClearClick();
    // Boxes showing their placeholder are emptied, and with them their texts
    // of the current city, so that no placeholder is ever searched for.
    void ClearPlaceholders();
    // Every empty box shows its placeholder again.
    void RestorePlaceholders();
    // The boxes get the current city's stored texts.
    void RestoreSearchFields();
    // Every search box holding the user's text shows its placeholder again.
    void sSpeedButton4Click();
    // The chosen line of the street or house drop-down list shown on the map.
    void StreetClick();
    void HouseClick();
    // Keys and focus changes of the rubric, street and house boxes and lists
    // (the window's event filter).
    void ListEvent(QObject* watched, QEvent* e);
    // The data module's list building shows its progress on sProgressBar1.
    void BindProgress(TDataModuleEvents& events);
    // What the drop-down lists ask of the panel.
    const TSearchListEvents& ListEvents() const { return searchLists_.Events; }

private:
    QListWidget* dropDown(TDropKind kind) const;
    TPlaceholderEdit* boxOf(TSearchBox box) const;
    void showDropDown(TDropKind kind);
    void buildSearchActions();
    void buildSearchListEvents();
    // The street and house drop-down lists' choices reach the map.
    void buildPickerEvents();
    void showStreetOnMap(const QString& street);

    TForm1& window_;
    TWorld& world_;
    TSearchLists searchLists_;
    // The key last pressed in each list and the line that was current then.
    struct TPressedRow {
        int Key = 0;
        int Row = -1;
    };
    std::array<TPressedRow, 3> pressedRows_{};
};
