#pragma once
// The in-memory directory records of a city: organisations with their details,
// addresses, telephones, discounts, rubrics, streets, bookmarks, banners and the
// real-estate records. Plain values; result lists hold their cards, and the
// cards their organisations, through shared pointers.
#include "directory/WorkTime.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// A building of the city map named by its index in the map's object list. A
// type of its own, so that it never mixes with the object ids that transport
// stops and real-estate offers carry.
struct TMapObjectIndex {
    int Value = -1; // -1: no object

    constexpr TMapObjectIndex() = default;
    constexpr explicit TMapObjectIndex(int value) : Value(value) {}
    constexpr bool isValid() const { return Value >= 0; }
    friend constexpr bool operator==(TMapObjectIndex, TMapObjectIndex) = default;
};

struct TPhone {
    QString Number;  // formatted for display (FormatPhone)
    QString Kind;    // one letter: "т" telephone, "ф" fax, "м" mobile, "i" ...
    QString Comment;
};

struct TAdr {
    int Id = 0;
    QString AdrPre;  // text before the street
    QString AdrPost; // text after the house number
    QString Street;  // street name
    QString Number;  // house number; empty when there is no street name
    TMapObjectIndex IdMap;
    std::vector<TPhone> Phones;
    bool Shown = false;
    std::shared_ptr<const TWorkTime> WorkTime; // null: no working hours known
};

struct TDiscont {
    int Id = -1; // -1 when the stored id is 0
    int IdMain = 0;
    QString Disc; // the discount itself
    QString Text; // its description
};

struct TMain {
    int Id = 0;
    QString Title;
    QString Header;                         // shown under the title
    std::optional<QByteArray> HeaderPicture; // the header picture's bytes; none when null
    QString FileName;                       // the article file
    QString Memo;                           // empty when shorter than 3 characters
    QString WWW;                            // details
    QString Mail;                           // details
    QString IdsText;                        // ids each ended by ";"; consumed by ParseIds
    std::vector<int> Ids;
    QStringList TopicNames;                 // details
    std::vector<TAdr> Addresses;            // details
    QString Comment;                        // details
    std::vector<int> UserTopics;
    bool Commented = false;
    std::optional<TDiscont> Discont;        // details
    // Set once the details are in. Kept apart from TopicNames, which stays
    // empty for an organisation without rubrics.
    bool DetailsLoaded = false;

    // Splits IdsText into Ids: one slot per ";", a piece that is not a number
    // gives 0; IdsText is left empty.
    void ParseIds();
};

using TMainPtr = std::shared_ptr<TMain>;

// One card of a result list: the organisation, the same record in every list
// of the city that shows it (so that its details, loaded once, show in all of
// them), and what belongs to this list alone: a card opened in one list is
// closed in the next search's. A list and its history snapshot share their
// cards.
struct TResult {
    TMainPtr Main; // never null
    bool Expanded = false;
    bool Expandable = false; // a collapsed card shows its title line
    bool InArea = true;      // passes the area filter its list was read with
    int Color = 0;           // the card's colour code
};

using TResultPtr = std::shared_ptr<TResult>;
using TResults = std::vector<TResultPtr>;

// A card of `main` with the flags of a new list.
TResultPtr MakeResult(TMainPtr main);

// The organisations that the result lists of a city hold, by id: a list read
// anew takes the record of an organisation that another list holds already,
// so each is kept once, whatever number of lists show it. A record lives
// as long as a list holds it.
class TMainRecords {
public:
    // The record of `id` that a list holds; null when none does.
    TMainPtr Find(int id) const;
    // `main` becomes the record of its id.
    void Add(const TMainPtr& main);
    // Forgets the records no list holds any more.
    void Prune();
    // The records it remembers, those no list holds included until Prune.
    std::size_t Count() const { return records_.size(); }

private:
    std::unordered_map<int, std::weak_ptr<TMain>> records_;
};

struct TTopic {
    int Id = 0;
    QString Name;
    int IdIcon = 0; // user rubrics only
};

struct THouse {
    QString Number;
};

struct TStreet {
    int Id = 0;
    QString Name;
    std::vector<THouse> Houses;
    std::vector<THouse> FilteredHouses; // the houses the house box's text picks
};

struct TMapBookmark {
    int Id = 0;
    QString Name;
    double Scale = 0;
    double XWind = 0;
    double YWind = 0;
};

struct TBanner {
    int Id = 0;     // ad-panel row id
    int IdMain = 0; // the organisation it opens
    QImage Picture;
};

struct TNedvType {
    int Id = 0;
    QString NameA;
    int ValueA = 0;
};

struct TNedvArea {
    int Id = 0;
    QString NameA;
    int ValueA = 0;
};

struct TNedvAgent {
    int Id = 0;
    QString Name;
    int Count = 0;
    std::optional<QByteArray> Picture; // PNG bytes
};

struct TNedv {
    int Id = 0;
    double DateAdd = 0; // days since 1899-12-30; 0 or less: none
    bool Expanded = false;
    int Komnat = 0;
    QString Adress;
    QString Etazh;
    QString S;
    QString Pl;
    QString Su;
    QString Bl;
    QString T;
    QString Comment;
    QString IdAgent;
    QString Tel;
    QString Source;
    double Price = 0;
    int Area = 0;
    int Types = 0;
    TMapObjectIndex IdMap;
    int IdMap2 = -1; // the map object's id, not its index; -1 none
    bool Visible = true;
};

// A telephone as the cards show it. For the kinds "м", "т", "ф" and "i" the
// trimmed number is grouped by its length and two blanks follow; any other
// kind keeps the trimmed number as it is.
QString FormatPhone(const QString& number, const QString& kind);
