#pragma once
// The controls of the real-estate module: the offers page of the directory
// panel with its sort order, and the search tab of the tool panel (districts,
// rooms, price, section, agencies).
#include <QList>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace platform {
class RichStyleSheet;
class RichView;
} // namespace platform

class TRealEstateView {
public:
    // The sort order and rvNedvView go on the directory panel's page.
    TRealEstateView(QWidget& offersPage, const std::shared_ptr<platform::RichStyleSheet>& styles);

    QComboBox* scbNedvSort = nullptr;
    platform::RichView* rvNedvView = nullptr;

    QGroupBox* sGroupBoxArea = nullptr;
    QList<QCheckBox*> AreaBoxes; // sCheckBox1, 2, 6, 4, 5, 3, 7, 14, 15, 16 in district order
    QGroupBox* sGroupBoxRooms = nullptr;
    QList<QCheckBox*> RoomBoxes; // sCheckBox8..sCheckBox13
    QLineEdit* seNedvPriceBeg = nullptr;
    QLineEdit* seNedvPriceEnd = nullptr;
    QComboBox* scbNedvTypes = nullptr;
    QPushButton* sbNedvUpdate = nullptr;
    QPushButton* sbNedvFind = nullptr;
    QComboBox* scbAgent = nullptr;

    // The search controls go on the tool panel's page.
    void AddToolTab(QWidget& page);
};
