#pragma once
// The find-on-map dialog "Поиск объекта на карте": a street of the current
// city's map (all its buildings shown and blinking), a house of that street,
// or a settlement (all its objects), from the map's own dictionaries and
// addresses, without the directory.
#include <QDialog>
#include <QStringList>

#include <span>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TForm1;
class TGeovant;
class TPlaceholderEdit;
class TWorld;

class TfFindForm : public QDialog {
public:
    TfFindForm(TForm1& window, TWorld& world);

    QLabel* sLabel3 = nullptr;
    TPlaceholderEdit* sComboEdit1 = nullptr; // the settlement box
    QToolButton* sComboEdit1Button = nullptr;
    QListWidget* sLTownBox = nullptr;        // shown under the settlement box while typing
    QLabel* sLabel1 = nullptr;
    QLineEdit* sEditFilter = nullptr;
    QListWidget* sListBox1 = nullptr;        // the streets
    QLabel* sLabel2 = nullptr;
    QLineEdit* sEditHouse = nullptr;
    QListWidget* sListHouses = nullptr;      // the houses of the chosen street
    QPushButton* sBitBtn1 = nullptr;         // "Показать улицу"
    QPushButton* sBitBtn2 = nullptr;         // "Показать дом"
    QPushButton* bCancel = nullptr;          // "Закрыть"
    QCheckBox* sCheckShow = nullptr;         // hidden, checked: the live display

    // The map's streets without the stops, the chosen street's houses, the
    // map's settlements.
    QStringList AllStreets;
    QStringList StreetHouses;
    QStringList AllTowns;
    // The objects standing on the chosen street, in list order.
    std::vector<int> StreetObjects;
    QString LastTownText;

    void FormShow();
    void FilterStreets();
    void LoadHouses(const QString& street);
    void FilterHouses();
    void FiltrTown(const QString& text, QListWidget& list);
    void ShowTownObjects(const QString& townName);
    void sListBox1Click();
    void sListHousesClick();
    void sComboEdit1ButtonClick();

    // The main window's "Поиск объектов на карте": the dialog beside the
    // map's centre, where what it shows comes into view.
    void sSpeedButton29Click();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TGeovant* currentMap() const;
    // The part of the current map, in its pixels, in which the objects show
    // largest beside the dialog and the panels over the map; empty for all of it.
    QRect mapRoom(std::span<const int> objects) const;
    // Inside the main window, clear of the centre of the current map.
    void placeBesideMapCentre();
    // Enter in a filter box: the list's first entry chosen as by a click.
    void chooseFirst(QLineEdit& box, QListWidget& list, void (TfFindForm::*click)());
    void placeTownBox();
    void townBoxKeyUp(int key, const QString& text);
    void townListChosen();

    TForm1& window_;
    TWorld& world_;
    // The street the house list was made for: a house is looked up there even
    // after the street filter changed.
    QString housesStreet_;
    // The chosen row of the list a mouse press went to, before the press.
    int rowAtPress_ = -1;
};
