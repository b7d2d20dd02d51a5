#pragma once
// A city's result set and every list the user interface works on, and the
// loader of an organisation's details.
#include "directory/Records.h"

#include <QString>
#include <QStringList>

#include <unordered_map>
#include <utility>
#include <vector>

class TGeovant;

namespace platform {
class DbConnection;
}

// Where the details of an organisation come from.
struct TDetailsSource {
    platform::DbConnection* Info = nullptr; // the city's info.db; required
    platform::DbConnection* User = nullptr; // the city's user.db; null when there is none
    bool Discont = false;                   // the city's discount module is on
};

class TBase {
public:
    TBase() = default;
    TBase(const TBase&) = delete;
    TBase& operator=(const TBase&) = delete;

    TResults Results;
    // The organisations of Results and of the history's lists, each once.
    TMainRecords MainRecords;
    std::vector<TTopic> Topics;
    // Why the rubric list is empty when info.db gave none ("Рубрики не
    // читаются: …"); empty when the list was read.
    QString TopicsFailure;
    std::vector<TTopic> UserTopics;
    std::vector<TTopic> FilteredTopics;
    std::vector<TStreet> Streets;
    std::vector<TStreet> FilteredStreets;
    QStringList StopNames;
    QStringList FilteredStopNames;
    std::vector<TMapBookmark> Bookmarks;
    std::vector<TNedv> NedvOffers;
    std::vector<TNedvArea> NedvAreas;
    std::vector<TNedvType> NedvTypes;
    std::vector<TNedvAgent> NedvAgents;
    // (map object index, organisation id)
    std::vector<std::pair<TMapObjectIndex, int>> FixedLogos;
    std::vector<std::pair<TMapObjectIndex, int>> ResultLogos;
    QString LogoIds;
    int PinCount = 0;
    int TransportMode = -1;
    int NedvState = -1;
    int ResultMode = -1;
    std::vector<TMapObjectIndex> PinTargets;
    std::vector<TMapObjectIndex> PinNotes;
    // Where each target stands in PinTargets: a list of thousands of results
    // finds the pin of a building at once.
    std::unordered_map<int, std::size_t> PinTargetPositions;
    int BannerCount = 0;
    int BannerIndex = -1;
    std::vector<TBanner> Banners;
    std::vector<TBanner> PanelAds;
    QString ResultCaption;
    QString TransportText;
    QString NedvText;
    std::vector<int> AreaIds;
    QStringList TempFiles;
    bool NedvBusy = false;
    std::vector<int> CommentedIds; // -1 in place of a deleted comment
    TWorkTimes WorkTimes;

    bool IsCommented(int id) const;
    // Whether one of `ids` is among AreaIds.
    bool InAreaFilter(const std::vector<int>& ids) const;

    // Reads the city's working hours (table worktime) into WorkTimes.
    void LoadWorkTimes(platform::DbConnection& info);

    // Loads rubric names, web site, e-mail, discount, comment and the addresses
    // with their telephones and working hours into `main`, once: a card whose
    // details are in is left as it is. The discount and the comment are
    // optional and never stop the rest. False when the rubrics or addresses
    // could not be read; `main` then keeps no partial details and a later
    // call tries again.
    bool LoadMainDetails(int id, TMain& main, const TDetailsSource& source) const;

    // Reopens the data module's organisation query with the one organisation
    // `id`; its after-open handler rebuilds Results. False, nothing run, when
    // that query does not feed this base. A database error, or a verdict on
    // info.db that lets no list be read from it, throws DbError.
    bool SelectMain(int id);
};
