#pragma once
// The real-estate module of the main window: the offers page of the directory
// panel with its sort order, the search page of the tool panel (districts,
// rooms, price, section, agencies), and what they do for the current city:
// opening its base, searching, sorting, drawing the offers, opening an offer
// by a click, the agency links and the offer pins on the map.
#include <QList>
#include <QObject>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TBase;
class TForm1;
class TGeovant;
class TTown;
class TWorld;
struct TNedvStatement;

namespace platform {
class RichView;
struct RichHit;
} // namespace platform

class TRealEstateView : public QObject {
public:
    // The sort order and rvNedvView go on the directory panel's page.
    TRealEstateView(TForm1& window, TWorld& world);

    QComboBox* scbNedvSort = nullptr;
    platform::RichView* rvNedvView = nullptr;

    QGroupBox* sGroupBoxArea = nullptr;
    QList<QCheckBox*> AreaBoxes; // sCheckBox1, 2, 6, 4, 5, 3, 7, 14, 15, 16 in district order
    QList<int> AreaTags;         // the district value each box stands for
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

    // Connects the current city's ndv.db once its verdict is whole (waited
    // for), loads its types, districts and agencies and prepares the search
    // page; the outcome is the heading of the offers view. A base that fails
    // lists nothing and says why, in a message the first time.
    void OpenNedvBase();
    // The city of the window became current again: its base is opened anew
    // when it was open, or when the search page shows.
    void ReopenNedvBase(TTown& town);
    // Every offer; the offers of one agency.
    void ShowAllNedv();
    void ShowAgentNedv(const QString& agentName);
    // Draws the offers view: 0 the offers, 1 nothing found, 2 the agencies.
    // A request while the view is being drawn is ignored.
    void ShowNedv(int mode);
    // Only the offers a pin's text lists (a click on an offer pin).
    void ShowNedvByIds(const QString& idsText);

    void sbNedvFindClick();
    // "Обновление": a newer base from the module update, when there is one.
    void sbNedvUpdateClick();
    void scbNedvSortChange(int index);
    void stsNedvShow();
    // A left click on an offer's summary (the cards pass table 800 on): the
    // offer opens or closes.
    void SelectOfferCell(const platform::RichHit& hit);
    // The agency links and "show all" of the view.
    void NedvLink(const platform::RichHit& hit);

private:
    TTown* town() const; // the current city, when it has its records
    // OpenNedvBase without the message: what it would say, empty when the
    // base opened (or is missing, which the heading says).
    QString openBase(TTown& town);
    void drawNedv(TBase& base, int mode, bool keepScroll);
    // The offers' pins in place of the pins before, and the map drawn again.
    void pinOffers(TBase& base, TGeovant& map);
    // Runs the offers query for the city, connecting its base first when the
    // data module's connection feeds another one. The number of offers; -1,
    // a message that the base is missing or does not open and the view as it
    // was, when the base did not answer.
    int queryOffers(TTown& town, const TNedvStatement& statement);
    // The offers found: sorted by the chosen order and drawn under the
    // heading; none: the line of an empty result without a heading.
    void showFound(TBase& base, int count, const QString& heading);

    TForm1& window_;
    TWorld& world_;
};
