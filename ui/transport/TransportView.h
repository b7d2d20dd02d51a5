#pragma once
// The controls of the transport module: the routes page of the directory
// panel, the tool panel's page that searches the transport base (stops A and
// B, a route) and its page of the map's stops for a city without one.
#include <memory>

class QComboBox;
class QListWidget;
class QPushButton;
class QToolButton;
class QWidget;
class TPlaceholderEdit;

namespace platform {
class RichStyleSheet;
class RichView;
} // namespace platform

class TTransportView {
public:
    // rvTransp goes on the directory panel's page.
    TTransportView(QWidget& routesPage, const std::shared_ptr<platform::RichStyleSheet>& styles);

    platform::RichView* rvTransp = nullptr;

    QComboBox* scbStationA = nullptr;
    QComboBox* scbStationB = nullptr;
    QToolButton* sbStationA = nullptr;
    QToolButton* sbStationB = nullptr;
    QPushButton* sbFindMarshrut = nullptr;
    QComboBox* scbMarshrut = nullptr;
    QToolButton* sSpeedButton36 = nullptr;
    TPlaceholderEdit* seStationFind = nullptr;
    QListWidget* slbStations = nullptr;

    // The search controls go on the tool panel's transport page, the stop
    // list on its map-stops page.
    void AddToolTabs(QWidget& transportPage, QWidget& mapStopsPage);
    // The stop and route boxes get their hints.
    void SetHints();
};
